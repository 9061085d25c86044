// The receive folder dialog: texts per mode, the length limits when a folder
// is chosen and on OK, and the checks of the folder's content.
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>

#include "app/services/dialogs/all_down.h"
#include "app/services/dialogs/open_file_dlg.h"
#include "dialog_test_support.h"

using namespace tidewell::app;
using tidewell::test::ButtonOf;
using tidewell::test::FolderScript;
using tidewell::test::LogCapture;
using tidewell::test::LogRecord;
using tidewell::test::MessageScript;
using tidewell::test::PathOfBytes;
using tidewell::test::WriteFile;

namespace {

// kError is the caption the error boxes are expected to carry. kTooLong is the text shared by the
// length refusals, both when a folder is chosen and on OK.
const QString kError = QStringLiteral("Error");
const QString kTooLong =
    QStringLiteral("The specified folder name (full path) is too long. Please specify a shorter folder name.");

// Reads the first QLineEdit found among the dialog's children, which these tests take as the shown
// folder.
QString ShownFolder(CAllDown& dialog) { return dialog.findChild<QLineEdit*>()->text(); }

// Clicks the dialog's OK button (whatever its text) and tells whether it closed.
bool ClickOk(CAllDown& dialog, const QString& okText) {
  // The dialog is shown first, so that after the click, "not visible" means OK closed it. ButtonOf
  // returns nullptr when no button carries okText.
  dialog.show();
  QTest::mouseClick(ButtonOf(dialog, okText), Qt::LeftButton);
  return !dialog.isVisible();
}

// Creates the whole folder chain so the path exists at exactly the requested length. For example,
// base "/tmp/abc" (8 bytes) with 163 gives "/tmp/abc/" followed by 154 x's.
std::string MakeFolderOfBytes(const QString& base, int bytes) {
  const std::string path = PathOfBytes(base.toStdString(), static_cast<size_t>(bytes));
  QDir().mkpath(QString::fromStdString(path));
  return path;
}

}  // namespace

class ReceiveFolderDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Mode 0 is receive, 3 and 4 are backup, and 5 is restore, which uses &Upload. Any other mode,
  // such as 2, gets the receive title with a plain OK button.
  void textsPerMode_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("ok");
    QTest::addColumn<QString>("browserLine");
    QTest::newRow("receive") << 0 << "Select received folder" << "&Download"
                             << "Select the folder for storing the received files.";
    QTest::newRow("quick backup") << 3 << "Select folder for backup/restore" << "&Download"
                                  << "Please select the folder that will store the backup data from the handset.";
    QTest::newRow("quick backup for Outlook")
        << 4 << "Select folder for backup/restore" << "&Download"
        << "Please select the folder that will store the backup data from the handset.";
    QTest::newRow("quick restore") << 5 << "Select folder for backup/restore" << "&Upload"
                                   << "Please select the folder where the backup data from the handset is stored.";
    QTest::newRow("another mode") << 2 << "Select received folder" << "OK"
                                  << "Select the folder for storing the received files.";
  }
  void textsPerMode() {
    QFETCH(int, mode);
    QFETCH(QString, title);
    QFETCH(QString, ok);
    QFETCH(QString, browserLine);
    AppState state;
    FolderScript browser;
    // The folder given to the constructor is expected both in the edit field and as the browser's
    // start folder.
    CAllDown dialog(state, WK_CONTACTS, mode, "/home/ann");
    QCOMPARE(dialog.windowTitle(), title);
    QVERIFY(ButtonOf(dialog, ok));
    QVERIFY(ButtonOf(dialog, "&Select..."));
    QCOMPARE(ShownFolder(dialog), QStringLiteral("/home/ann"));
    // FolderScript answers with its default answer here; only the request's caption, instruction
    // and start folder are checked.
    QTest::mouseClick(ButtonOf(dialog, "&Select..."), Qt::LeftButton);
    QCOMPARE(browser.requests.size(), size_t{1});
    QCOMPARE(browser.requests[0].caption, QStringLiteral("Browse folders"));
    QCOMPARE(browser.requests[0].instruction, browserLine);
    QCOMPARE(browser.requests[0].startFolder, QStringLiteral("/home/ann"));
  }

  // For plain receive the limits match MaxReceiveFolderBytes: Calendar 163, Any Files 245, and My
  // Image 235, so 236 is refused. Backup modes allow 154 bytes whatever the kind, and restore has
  // no limit at all.
  void chosenFolderLength_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<bool>("taken");
    QTest::newRow("Calendar 163 bytes") << int(WK_CALENDAR) << 0 << 163 << true;
    QTest::newRow("Calendar 164 bytes") << int(WK_CALENDAR) << 0 << 164 << false;
    QTest::newRow("Any Files 245 bytes") << int(WK_ANY_FILES) << 0 << 245 << true;
    QTest::newRow("Any Files 246 bytes") << int(WK_ANY_FILES) << 0 << 246 << false;
    QTest::newRow("My Image 236 bytes") << int(WK_MY_IMAGE) << 0 << 236 << false;
    QTest::newRow("backup 154 bytes") << int(WK_ANY_FILES) << 3 << 154 << true;
    QTest::newRow("backup for Outlook 155 bytes") << int(WK_ANY_FILES) << 4 << 155 << false;
    QTest::newRow("restore has no limit") << int(WK_CALENDAR) << 5 << 400 << true;
  }
  void chosenFolderLength() {
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(int, bytes);
    QFETCH(bool, taken);
    AppState state;
    MessageScript messages;
    FolderScript browser;
    // The chosen path is never created, so this test exercises only the length check in
    // OnSelectButton.
    const std::string chosen = PathOfBytes("/data", static_cast<size_t>(bytes));
    browser.Choose(chosen);
    CAllDown dialog(state, kind, mode, "/before");
    // The slot is called directly, without a click. A refused choice keeps "/before" in both
    // GetFolder and the edit field and shows exactly one Error box.
    dialog.OnSelectButton();
    QCOMPARE(dialog.GetFolder(), taken ? chosen : std::string("/before"));
    QCOMPARE(ShownFolder(dialog), QString::fromStdString(dialog.GetFolder()));
    QCOMPARE(messages.shown.size(), size_t{taken ? 0u : 1u});
    if (!taken) {
      QCOMPARE(messages.shown[0].text, kTooLong);
      QCOMPARE(messages.shown[0].caption, kError);
    }
  }

  // The first call uses FolderScript's untouched default answer, which must change nothing and
  // show no message. Status Failed must then show the resource message and still keep "/before".
  void browserFailureAndCancel() {
    AppState state;
    MessageScript messages;
    FolderScript browser;
    CAllDown dialog(state, WK_IMAGE, 0, "/before");
    dialog.OnSelectButton();
    QVERIFY(messages.shown.empty());
    QCOMPARE(dialog.GetFolder(), std::string("/before"));
    browser.answer.status = FolderStatus::Failed;
    dialog.OnSelectButton();
    QCOMPARE(messages.shown.size(), size_t{1});
    QCOMPARE(messages.shown[0].text,
             QStringLiteral("The application does not have sufficient system resources to operate properly. Please "
                            "close unnecessary applications, then try again."));
    QCOMPARE(dialog.GetFolder(), std::string("/before"));
  }

  // MakeFolderOfBytes creates each folder, so only length decides the outcome on OK. 163 bytes
  // closes the dialog as Accepted, while 164 bytes keeps it open with the too-long box.
  void receiveOkLimitOnCalendar() {
    QTemporaryDir base;
    AppState state;
    MessageScript messages;
    {
      CAllDown dialog(state, WK_CALENDAR, 0, MakeFolderOfBytes(base.path(), 163));
      QVERIFY2(ClickOk(dialog, "&Download"), "163 bytes pass");
      QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
    CAllDown dialog(state, WK_CALENDAR, 0, MakeFolderOfBytes(base.path(), 164));
    QVERIFY2(!ClickOk(dialog, "&Download"), "164 bytes stay");
    QCOMPARE(messages.shown.size(), size_t{1});
    QCOMPARE(messages.shown[0].text, kTooLong);
  }

  // Each row scripts one reply to the same-kind warning. My Image is checked against image files
  // and My Video against video files, as the row names state.
  void sameKindAlreadyThereAsks_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("present");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("images, OK accepts") << int(WK_IMAGE) << "a.jpg" << int(MessageAnswer::Ok) << true;
    QTest::newRow("images, Cancel stays") << int(WK_IMAGE) << "a.jpg" << int(MessageAnswer::Cancel) << false;
    QTest::newRow("My Image checked as Image") << int(WK_MY_IMAGE) << "b.png" << int(MessageAnswer::Cancel) << false;
    QTest::newRow("My Video checked as Video") << int(WK_MY_VIDEO) << "c.mp4" << int(MessageAnswer::Cancel) << false;
  }
  void sameKindAlreadyThereAsks() {
    QFETCH(int, kind);
    QFETCH(QString, present);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QTemporaryDir folder;
    WriteFile((folder.path() + "/" + present).toStdString(), "data");
    AppState state;
    MessageScript messages;
    messages.answers.push_back(static_cast<MessageAnswer>(answer));
    CAllDown dialog(state, kind, 0, folder.path().toStdString());
    QCOMPARE(ClickOk(dialog, "&Download"), closed);
    QCOMPARE(messages.shown.size(), size_t{1});
    QCOMPARE(messages.shown[0].text,
             QStringLiteral("A file of the same type is already present in the specified folder. If the file name is "
                            "also the same, then the name of the file received from the handset will be changed "
                            "automatically. Proceed?"));
    QCOMPARE(messages.shown[0].caption, QStringLiteral("Warning"));
    QVERIFY(messages.shown[0].icon == MessageIcon::Warning);
    QVERIFY(messages.shown[0].buttons == MessageButtons::OkCancel);
  }

  // A .jpg in the folder does not count as the same kind for Voice, so OK closes the dialog
  // without asking.
  void folderOfAnotherKindPassesSilently() {
    QTemporaryDir folder;
    WriteFile((folder.path() + "/a.jpg").toStdString(), "data");
    AppState state;
    MessageScript messages;
    CAllDown dialog(state, WK_VOICE, 0, folder.path().toStdString());
    QVERIFY(ClickOk(dialog, "&Download"));
    QVERIFY(messages.shown.empty());
  }

  // The expected text comes from strerror(ENOENT), so it matches the C library's wording in
  // whatever locale the test runs.
  void deletedFolderShowsTheSystemsText() {
    QTemporaryDir base;
    const QString gone = base.path() + "/gone";
    AppState state;
    MessageScript messages;
    CAllDown dialog(state, WK_IMAGE, 0, gone.toStdString());
    QVERIFY(!ClickOk(dialog, "&Download"));
    QCOMPARE(messages.shown.size(), size_t{1});
    QCOMPARE(messages.shown[0].text, QString::fromLocal8Bit(std::strerror(ENOENT)));
    QCOMPARE(messages.shown[0].caption, kError);
  }

  // A byte count of 0 uses the temporary folder itself; otherwise a folder of that length is
  // created. A Phonebook subfolder makes backup refuse the folder, while restore accepts it, and
  // restore also ignores the 154-byte limit.
  void quickBackupChecks_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("subFolder");
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty folder") << 3 << "" << 0 << "";
    QTest::newRow("holds Phonebook")
        << 3 << "Phonebook" << 0
        << "The selected folder contains folders already used for backing up handset data. Please select a "
           "different folder.";
    QTest::newRow("for Outlook, holds Phonebook")
        << 4 << "Phonebook" << 0
        << "The selected folder contains folders already used for backing up handset data. Please select a "
           "different folder.";
    QTest::newRow("154 bytes") << 3 << "" << 154 << "";
    QTest::newRow("155 bytes") << 3 << "" << 155 << kTooLong;
    QTest::newRow("restore: a backup folder") << 5 << "Phonebook" << 0 << "";
    QTest::newRow("restore: no length limit") << 5 << "" << 220 << "";
  }
  void quickBackupChecks() {
    QFETCH(int, mode);
    QFETCH(QString, subFolder);
    QFETCH(int, bytes);
    QFETCH(QString, message);
    QTemporaryDir base;
    const std::string folder = bytes == 0 ? base.path().toStdString() : MakeFolderOfBytes(base.path(), bytes);
    if (!subFolder.isEmpty()) QVERIFY(QDir(QString::fromStdString(folder)).mkdir(subFolder));
    AppState state;
    MessageScript messages;
    CAllDown dialog(state, WK_CONTACTS, mode, folder);
    const QString ok = mode == 5 ? QStringLiteral("&Upload") : QStringLiteral("&Download");
    // The dialog must close exactly when no message is expected, so a refusal both keeps it open
    // and shows one Error box.
    QCOMPARE(ClickOk(dialog, ok), message.isEmpty());
    if (message.isEmpty()) {
      QVERIFY(messages.shown.empty());
    } else {
      QCOMPARE(messages.shown.size(), size_t{1});
      QCOMPARE(messages.shown[0].text, message);
      QCOMPARE(messages.shown[0].caption, kError);
    }
  }

  void logLines() {
    QTemporaryDir logFolder, base;
    // LogCapture is created before any dialog. The expected records must then appear in the listed
    // order, with other records allowed between them.
    LogCapture log(logFolder.path().toStdString());
    QVERIFY(log.initialized);
    AppState state;
    MessageScript messages;
    FolderScript browser;
    const QString tooLong = QString::fromStdString(PathOfBytes("/data", 164));
    {
      // The same 164-byte Calendar path serves as the start folder and as the browser's choice.
      // Both OnSelectButton and OnOK therefore log the limit of 163 and the too-long error.
      CAllDown dialog(state, WK_CALENDAR, 0, tooLong.toStdString());
      browser.Choose(tooLong.toStdString());
      dialog.OnSelectButton();
      ClickOk(dialog, "&Download");
      // An empty folder passed to FolderCheckUI is expected to log the internal-error text
      // followed by UI_ERR_PARAM.
      dialog.FolderCheckUI(WK_CALENDAR, "");
    }
    // A quick backup into an empty folder is expected to log its limit of 154 and then its success
    // record.
    CAllDown backup(state, WK_CONTACTS, 3, base.path().toStdString());
    ClickOk(backup, "&Download");
    const QString missing = log.Missing({
        LogRecord("Debug", "CAllDown", "OnSelectButton", "Start"),
        LogRecord("Debug", "CAllDown", "OnSelectButton", "Before _SelectDirectory()"),
        LogRecord("Debug", "CAllDown", "OnSelectButton", "Before OverLenCheck(), max size is 163"),
        LogRecord("Error", "CAllDown", "OnSelectButton", kTooLong + ":" + tooLong),
        LogRecord("Debug", "CAllDown", "OnOK", "path=" + tooLong),
        LogRecord("Debug", "CAllDown", "OnOK", "Max size for selecting folder is 163"),
        LogRecord("Error", "CAllDown", "OnOK", kTooLong + ":" + tooLong),
        LogRecord("Error", "CAllDown", "_FolderCheckUI", "Internal error. Restart system, then try again.:UI_ERR_PARAM"),
        LogRecord("Debug", "CAllDown", "OnOK", "Max size for selecting folder is 154"),
        LogRecord("Debug", "CAllDown", "OnOK", "QUICK_PROCESS_BACKUP ok"),
    });
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
  }

  // The real folder browser: OK is refused in a network folder.
  void folderBrowserRefusesNetworkFolders() {
    // XDG_RUNTIME_DIR points at a temporary folder holding a gvfs smb-share path, so the share
    // counts as a network folder. The local "received" folder is the allowed target.
    QTemporaryDir runtime, local;
    const QString share = runtime.path() + "/gvfs/smb-share:server=nas,share=photos";
    QVERIFY(QDir().mkpath(share + "/2026"));
    QVERIFY(QDir(local.path()).mkdir("received"));
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    CFolderBrowser browser(nullptr, "Browse folders", "Select the folder for storing the received files.",
                           local.path());
    browser.show();
    QPushButton* choose = browser.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
    QVERIFY(choose);
    // QTRY_VERIFY keeps processing events and re-checks until the condition holds or it times out,
    // because the Open button's state follows each directory change.
    QTRY_VERIFY(choose->isEnabled());
    QVERIFY(browser.IsChoiceAllowed());

    browser.setDirectory(share);
    QTRY_VERIFY(!choose->isEnabled());
    QVERIFY(!browser.IsChoiceAllowed());
    // accept() inside the share must leave the browser open, which confirms the refusal goes
    // beyond greying out the button.
    browser.accept();
    QVERIFY2(browser.isVisible(), "a network folder cannot be confirmed");

    browser.setDirectory(local.path() + "/received");
    QTRY_VERIFY(choose->isEnabled());
    browser.accept();
    QVERIFY(!browser.isVisible());
    // After an allowed accept(), selectedFiles must hold the local folder as its first entry.
    QCOMPARE(browser.selectedFiles().value(0), local.path() + "/received");
  }

  // An empty folder makes FolderCheckUI return FOLDER_INTERNAL_ERROR and show its message. After
  // that, OK still closes the dialog, but as Rejected rather than Accepted.
  void internalErrorClosesAsCancelled() {
    AppState state;
    MessageScript messages;
    CAllDown dialog(state, WK_IMAGE, 0, "");
    QCOMPARE(dialog.FolderCheckUI(WK_IMAGE, ""), int(FOLDER_INTERNAL_ERROR));
    QCOMPARE(messages.shown.at(0).text, QStringLiteral("Internal error. Restart system, then try again."));
    QVERIFY(ClickOk(dialog, "&Download"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
  }
};

QTEST_MAIN(ReceiveFolderDialogTest)
#include "receive_folder_dialog_test.moc"
