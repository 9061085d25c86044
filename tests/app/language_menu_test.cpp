// The Option menu's languages on the real main window: what is checked and
// greyed, the texts and locale that follow, and a choice that cannot be kept.
#include <QAction>
#include <QLabel>
#include <QtTest>

#include "app/services/default_path.h"
#include "app/workflows/language_setting.h"
#include "app/workflows/operation_commands.h"
#include "app/workflows/string_table.h"
#include "tests/app/gui_test_support.h"
#include "tests/support/file_bytes.h"

using namespace tidewell;
using namespace tidewell::app;
using namespace tidewell::app::testing;

namespace {

constexpr int kWindowTitleString = 101;
constexpr int kChineseCommand = 32806;
constexpr int kDanishCommand = 32805;

// Sets LC_ALL for the object's life.
class MessageLocale {
 public:
  // An LC_ALL that was set to an empty string is saved as empty and is therefore unset afterwards,
  // not restored.
  explicit MessageLocale(const char* name) {
    if (const char* old = std::getenv("LC_ALL")) saved_ = old;
    setenv("LC_ALL", name, 1);
  }
  ~MessageLocale() {
    if (saved_.empty()) {
      unsetenv("LC_ALL");
    } else {
      setenv("LC_ALL", saved_.c_str(), 1);
    }
  }

 private:
  std::string saved_;
};

// std::nullopt means the key could not be opened or the value could not be read; this keeps a
// missing value apart from a stored 0.
std::optional<uint32_t> StoredLanguage() {
  SettingsKey key;
  uint32_t value = 0;
  if (!key.OpenOrCreate(SettingsStore::CurrentUser(), kProgramSettingsKey).Ok() ||
      !key.ReadNumber("Language", value).Ok()) {
    return std::nullopt;
  }
  return value;
}

void StoreLanguage(uint32_t value) {
  SettingsKey key;
  // QVERIFY returns only from this helper. A failure is still recorded, but the calling test
  // continues.
  QVERIFY(key.OpenOrCreate(SettingsStore::CurrentUser(), kProgramSettingsKey).Ok());
  QVERIFY(key.WriteNumber("Language", value).Ok());
}

// The range is inclusive, so the last language command is checked too; the list comes out in
// ascending command order.
QList<int> CheckedCommands(CBriskDlg& window) {
  QList<int> checked;
  for (int command = ID_LANGUAGE_ENGLISH; command <= ID_LANGUAGE_LAST; ++command) {
    if (window.GetMenuCommand(command)->isChecked()) checked << command;
  }
  return checked;
}

}  // namespace

class LanguageMenuTest : public QObject {
  Q_OBJECT

 private slots:
  // Choosing a language can change the default QLocale, so it is reset to keep one test from
  // affecting the next.
  void cleanup() { QLocale::setDefault(QLocale::c()); }

  void danishChecksItsCommandAndKeepsTheEnglishLocale() {
    PrivateSession session;
    MessageLocale locale("en_US.UTF-8");
    AppState state;
    WindowUnderTest window(state);
    QCOMPARE(CheckedCommands(window.Window()), QList<int>{ID_LANGUAGE_ENGLISH});
    // Nothing was stored before the window started, and afterwards the value 0 is present, so
    // startup writes the language it picked.
    QCOMPARE(StoredLanguage(), std::optional<uint32_t>(0));  // nothing stored: English, written

    window->OnCommand(kDanishCommand);
    QCOMPARE(state.m_nLanguage, static_cast<int>(LANGUAGE_DANISH));
    QCOMPARE(StoredLanguage(), std::optional<uint32_t>(6));
    QCOMPARE(CheckedCommands(window.Window()), QList<int>{kDanishCommand});
    QCOMPARE(window->windowTitle(), QString::fromStdString(LoadString(7000 + kWindowTitleString)));
    QCOMPARE(window->GetMenuCommand(ID_FILE_EXIT)->text(), QString::fromStdString(LoadText(912, LANGUAGE_DANISH)));
    // The Danish choice leaves the default locale English, while the command two past English
    // below changes it to German.
    QCOMPARE(QLocale().language(), QLocale::English);

    window->OnCommand(ID_LANGUAGE_ENGLISH + 2);
    QCOMPARE(QLocale().language(), QLocale::German);
    QCOMPARE(CheckedCommands(window.Window()), QList<int>{ID_LANGUAGE_ENGLISH + 2});
  }

  void chineseOnlyOnAChineseSystem() {
    {
      // Each block has its own session and locale, so the second block starts with fresh settings
      // folders and its own LC_ALL.
      PrivateSession session;
      MessageLocale locale("de_DE.UTF-8");
      StoreLanguage(LANGUAGE_CHINESE);
      AppState state;
      WindowUnderTest window(state);
      // Under a German locale the stored Chinese choice is greyed out and not used: English is
      // checked instead.
      QVERIFY(!window->GetMenuCommand(kChineseCommand)->isEnabled());
      QCOMPARE(state.m_nLanguage, static_cast<int>(LANGUAGE_ENGLISH));
      QCOMPARE(CheckedCommands(window.Window()), QList<int>{ID_LANGUAGE_ENGLISH});
    }
    {
      PrivateSession session;
      MessageLocale locale("zh_TW.UTF-8");
      StoreLanguage(LANGUAGE_CHINESE);
      AppState state;
      WindowUnderTest window(state);
      QVERIFY(window->GetMenuCommand(kChineseCommand)->isEnabled());
      QCOMPARE(state.m_nLanguage, static_cast<int>(LANGUAGE_CHINESE));
      QCOMPARE(CheckedCommands(window.Window()), QList<int>{kChineseCommand});
      QCOMPARE(window->windowTitle(), QString::fromStdString(LoadString(6000 + kWindowTitleString)));
    }
  }

  void frenchAndItalianLabelsKeepTheirAlignment() {
    PrivateSession session;
    AppState state;
    WindowUnderTest window(state);
    auto vertical = [&window](int label) {
      // The lambda assumes a label with this object name exists and keeps only the vertical
      // alignment bits for the comparison.
      return window->findChild<QLabel*>(QStringLiteral("label%1").arg(label))->alignment() & Qt::AlignVertical_Mask;
    };
    QCOMPARE(vertical(1056), Qt::AlignVCenter);
    QCOMPARE(vertical(1062), Qt::AlignVCenter);
    QCOMPARE(vertical(1054), Qt::AlignTop);
    window->OnCommand(ID_LANGUAGE_ENGLISH + LANGUAGE_FRENCH);
    // French moves both labels to the top; Italian then moves one of them back to the centre.
    QCOMPARE(vertical(1056), Qt::AlignTop);
    QCOMPARE(vertical(1062), Qt::AlignTop);
    window->OnCommand(ID_LANGUAGE_ENGLISH + LANGUAGE_ITALIAN);
    QCOMPARE(vertical(1056), Qt::AlignVCenter);
    QCOMPARE(vertical(1062), Qt::AlignTop);
  }

  void aChoiceThatCannotBeStoredIsReportedAndNotKept() {
    PrivateSession session;
    MessageRecorder messages;
    AppState state;
    WindowUnderTest window(state);
    // The settings file cannot be replaced: its folder is a file now.
    const fs::path settings = session.Root() / "config" / "ZEV";
    // The folder and its contents are removed first so a plain file can take its name.
    fs::remove_all(settings);
    test::WriteBytes(settings, "not a folder");
    window->OnCommand(ID_LANGUAGE_ENGLISH + LANGUAGE_SWEDISH);
    // Exactly one message is expected, the English text, because the language change was never
    // kept.
    QCOMPARE(messages.Shown().size(), size_t{1});
    QCOMPARE(messages.Shown()[0].text, QString::fromStdString(LoadText(831, LANGUAGE_ENGLISH)));
    // The menu reads the stored language back: English stays in force.
    QCOMPARE(state.m_nLanguage, static_cast<int>(LANGUAGE_ENGLISH));
  }
};

QTEST_MAIN(LanguageMenuTest)
#include "language_menu_test.moc"
