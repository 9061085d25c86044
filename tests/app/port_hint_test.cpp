// The line under "handset not found" and "communications error" that says
// why, with a stand-in service and discovery pointed at fake /sys, /dev and
// /proc trees.
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>

#include "app/services/dialogs/all_down.h"
#include "app/services/dialogs/operation_dlg.h"
#include "app/workflows/language_setting.h"
#include "app/workflows/operation_commands.h"
#include "app/workflows/port_hint_probe.h"
#include "app/workflows/string_table.h"
#include "platform/transfer_codes.h"
#include "tests/app/gui_test_support.h"
#include "tests/service/fake_sysfs.h"
#include "tests/support/file_bytes.h"

using namespace tidewell;
using namespace tidewell::app;
using namespace tidewell::app::testing;

namespace {

// String-table id of the "receive all" radio label; ReceiveAllContacts finds the radio by this
// text in the dialog's language.
constexpr int kReceiveAllChoice = 253;
// Both layouts describe ttyACM0 on cdc_acm with ids 0a1b:2c3d and differ only in their fourth
// field; the message expected with this one prints the ids as "0a1b:2c3d".
const test::UsbTtyLayout kUnlistedAcm{"ttyACM0", "1-1", "02", "02", "0a1b", "2c3d", "cdc_acm", "Orrin", "Handset 7",
                                      false};
const test::UsbTtyLayout kObexPort{"ttyACM0", "1-1", "02", "0b", "0a1b", "2c3d", "cdc_acm", "Orrin", "Handset 7",
                                   false};

// Sets an environment variable for the object's life.
class ScopedVariable {
 public:
  // Any earlier value is saved so the destructor can put it back; setenv with overwrite 1 replaces
  // it for the object's life.
  ScopedVariable(const char* name, const fs::path& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old;
    setenv(name, value.c_str(), 1);
  }
  // Restores the saved value, or removes the variable if it was unset before, so the next test
  // sees the environment as it was.
  ~ScopedVariable() {
    if (saved_) {
      setenv(name_, saved_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }
  // Not copyable, so two objects can never both restore the same variable.
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  // Only the pointer is kept, so the name string must outlive the object.
  const char* name_;
  std::optional<std::string> saved_;
};

QString Text(int base, int language) { return QString::fromStdString(LoadText(base, language)); }

// Receives all of the contacts, answering the operation dialog in the
// window's language; returns when the workflow has ended.
void ReceiveAllContacts(CBriskDlg& window, const fs::path& folder, int language) {
  window.SetOperationPath(folder.string());
  ModalScript script;
  // The radio is matched by its visible text, so language must be the window's current language,
  // or no radio is checked and the dialog is accepted with whatever choice was already set.
  script.When<COperationDlg>([language](COperationDlg* dialog) {
    for (QRadioButton* radio : dialog->findChildren<QRadioButton*>()) {
      if (radio->text() == Text(kReceiveAllChoice, language)) radio->setChecked(true);
    }
    dialog->accept();
  });
  script.When<CAllDown>([](CAllDown* dialog) { dialog->OnOK(); });
  window.GetButton(IDC_CONTACTS)->click();
  QVERIFY(script.Done());
}

}  // namespace

class PortHintTest : public QObject {
  Q_OBJECT

 private slots:
  // Returns the default locale to C after each test, so a locale set during one test does not leak
  // into the next.
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  // Discovery sees one cdc_acm port that is not in the handset list, and the service reports
  // RS_ERR_PORT. The single message adds the port, its product name and ids, the remember command,
  // and the settings file path under the session root.
  void noHandsetNamesTheUnlistedPortAndHowToAddIt() {
    PrivateSession session;
    test::FakeSysfs sysfs(session.Root());
    sysfs.AddUsbTty(kUnlistedAcm);
    const ScopedVariable sysfsRoot(kSysfsRootVariable, sysfs.Root());
    // With the device root left at /dev, the message names /dev/ttyACM0 rather than a path inside
    // the fake tree.
    const ScopedVariable deviceRoot(kDeviceRootVariable, "/dev");  // the names the user knows
    AppState state;
    FakeService::Install(state, RS_ERR_PORT, 0);
    WindowUnderTest window(state);
    MessageRecorder messages;
    ReceiveAllContacts(window.Window(), session.NewFolder("in"), LANGUAGE_ENGLISH);
    QCOMPARE(messages.Shown().size(), size_t{1});
    // The expected settings path is built from the session root, so this text holds only for a
    // PrivateSession-based run.
    const QString settings = QString::fromStdString((session.Root() / "config" / "ZEV" / "registry.reg").string());
    QCOMPARE(messages.Shown()[0].text,
             QStringLiteral("Handset cannot be detected. Please check the connection.\n"
                            "These ports may be the handset but are not in the handset list: /dev/ttyACM0 (Orrin "
                            "Handset 7, 0a1b:2c3d).\nIf one of them is the handset, add it with \"tidewell-cli ports "
                            "--remember /dev/ttyACM0\", or add its USB ids to the handset list (UsbIds) in %1; then "
                            "try again.")
                 .arg(settings));
    QCOMPARE(messages.Shown()[0].caption, QStringLiteral("Error"));
  }

  // The service fails with RS_ERR_COM and EACCES. The expected German text is string 821, followed
  // by an explanation that names the fake device path and the udev rule; the caption is string
  // 703.
  void aPortThatWouldNotOpenIsExplainedInTheUsersLanguage() {
    PrivateSession session;
    test::FakeSysfs sysfs(session.Root());
    sysfs.AddUsbTty(kObexPort);
    // The device belongs to the user's own group: only a udev rule helps.
    const fs::path device = session.Root() / "dev" / "ttyACM0";
    // The device node is an empty regular file in the fake /dev; chown with uid -1 leaves the
    // owner as it is and sets the group to the test's effective group.
    test::WriteBytes(device, "");
    QCOMPARE(::chown(device.c_str(), static_cast<uid_t>(-1), ::getegid()), 0);
    // kProcRootVariable points the probe at this empty folder instead of the real /proc.
    fs::create_directories(session.Root() / "proc");
    const ScopedVariable sysfsRoot(kSysfsRootVariable, sysfs.Root());
    const ScopedVariable deviceRoot(kDeviceRootVariable, session.Root() / "dev");
    const ScopedVariable procRoot(kProcRootVariable, session.Root() / "proc");
    AppState state;
    FakeService::Install(state, RS_ERR_COM, EACCES);
    WindowUnderTest window(state);
    // The German language command is the English command id offset by LANGUAGE_GERMAN.
    window->OnCommand(ID_LANGUAGE_ENGLISH + LANGUAGE_GERMAN);
    MessageRecorder messages;
    ReceiveAllContacts(window.Window(), session.NewFolder("in"), LANGUAGE_GERMAN);
    QCOMPARE(messages.Shown().size(), size_t{1});
    QCOMPARE(messages.Shown()[0].text,
             Text(821, LANGUAGE_GERMAN) +
                 QStringLiteral("\nSie dürfen den Anschluss %1 des Telefons nicht öffnen: Seine Zugriffsrechte "
                                "erlauben Ihnen keinen Lese- und Schreibzugriff. Installieren Sie die mit Tidewell "
                                "gelieferte udev-Regel 70-tidewell-handset.rules, und schließen Sie das Telefon dann "
                                "erneut an.")
                     .arg(QString::fromStdString(device.string())));
    QCOMPARE(messages.Shown()[0].caption, Text(703, LANGUAGE_GERMAN));
  }
};

QTEST_MAIN(PortHintTest)
#include "port_hint_test.moc"
