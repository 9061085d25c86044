// What the user sees at the end of a transfer, with a stand-in service that
// returns a chosen result: the message of every kind of result, the thread
// that ends without a result, the silent service and the user's cancel.
#include <QPushButton>
#include <QtTest>
#include <cerrno>

#include "app/services/default_path.h"
#include "app/services/dialogs/all_down.h"
#include "app/services/dialogs/operation_dlg.h"
#include "app/services/dialogs/progress_dlg.h"
#include "app/services/dialogs/sel_up.h"
#include "app/services/dialogs/two_stage_progress_dlg.h"
#include "app/workflows/operation_commands.h"
#include "app/workflows/operation_timers.h"
#include "platform/transfer_codes.h"
#include "tests/app/gui_test_support.h"
#include "tests/support/file_bytes.h"

using namespace tidewell;
using namespace tidewell::app;
using namespace tidewell::app::testing;
using tidewell::test::WriteBytes;

namespace {

// String-table id of the "receive all" choice, as in the other GUI tests.
constexpr int kReceiveAllChoice = 253;
// The expected captions; the caption also decides which icon each message must carry.
const QString kError = QStringLiteral("Error");
const QString kInformation = QStringLiteral("Information");

// Presses the kind's button and answers the operation and folder dialogs; returns
// when the workflow has ended.
void ReceiveAll(CBriskDlg& window, int button, const fs::path& folder) {
  window.SetOperationPath(folder.string());
  ModalScript script;
  script.When<COperationDlg>([](COperationDlg* dialog) { ChooseOperation(dialog, kReceiveAllChoice); });
  script.When<CAllDown>([](CAllDown* dialog) { dialog->OnOK(); });
  window.GetButton(button)->click();
  QVERIFY(script.Done());
}

}  // namespace

class ResultsTest : public QObject {
  Q_OBJECT

 private slots:
  // Clears the transfer time-out override after each test, including the 200 ms set by
  // aSilentServiceIsAbandonedAtTheTimeout.
  void cleanup() { SetTransferTimeoutForTesting(std::chrono::milliseconds(0)); }

  // Each row gives the kind's button, the service result, the error number, the expected text and
  // the caption.
  void everyResultShowsItsMessage_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("received") << IDC_CALENDAR << int(RS_NORMAL) << 0 << QTextOf(508) << kInformation;
    QTest::newRow("nothing on the handset") << IDC_VOICE << int(RS_ERR_NOSELECTDATA) << 0 << QTextOf(860)
                                            << kInformation;
    QTest::newRow("interrupted") << IDC_AUDIO << int(RS_ERR_ABORT) << 0
                                 << QStringLiteral("The operation was interrupted.") << kInformation;
    QTest::newRow("no handset") << IDC_CONTACTS << int(RS_ERR_PORT) << 0
                                << QStringLiteral("Handset cannot be detected. Please check the connection.")
                                << kError;
    // The same RS_ERR_DBFULL picks its text by kind and error: calendar gives 813 with error 0 and
    // 814 with 5, contacts 811, to-do 816 with 2, and image 817.
    QTest::newRow("calendar full, nothing saved") << IDC_CALENDAR << int(RS_ERR_DBFULL) << 0 << QTextOf(813)
                                                  << kError;
    QTest::newRow("calendar full, cancelled") << IDC_CALENDAR << int(RS_ERR_DBFULL) << 5 << QTextOf(814) << kError;
    QTest::newRow("contacts full") << IDC_CONTACTS << int(RS_ERR_DBFULL) << 0 << QTextOf(811) << kError;
    QTest::newRow("todo full") << IDC_TODO << int(RS_ERR_DBFULL) << 2 << QTextOf(816) << kError;
    QTest::newRow("media full") << IDC_IMAGE << int(RS_ERR_DBFULL) << 0 << QTextOf(817) << kError;
    // With a file error, a nonzero error number appends ":" and the system's text for it; with 0
    // the bare message is shown.
    QTest::newRow("disk full") << IDC_IMAGE << int(RS_ERR_FILEIO) << ENOSPC
                               << QStringLiteral("File processing failed.:No space left on device") << kError;
    QTest::newRow("file error without number") << IDC_IMAGE << int(RS_ERR_FILEIO) << 0
                                               << QStringLiteral("File processing failed.") << kError;
    QTest::newRow("conversion failed") << IDC_CONTACTS << int(RS_ERR_ANALYSIS) << 0 << QTextOf(861) << kError;
    QTest::newRow("timed out") << IDC_CONTACTS << int(RS_ERR_TIMEOUT) << 0 << QTextOf(820) << kError;
    // A result of -29 is outside the message table: the expected text is empty, but the caption is
    // still Error.
    QTest::newRow("outside the table") << IDC_CONTACTS << -29 << 0 << QString() << kError;
    QTest::newRow("service raised") << IDC_CONTACTS << int(UI_ERR_LPGETFUNC_OBEX) << 0 << QTextOf(834) << kError;
  }

  // For every row the service is called exactly once and exactly one message is shown. Afterwards
  // both progress dialogs are gone, and the check-thread and time-out timers are stopped.
  void everyResultShowsItsMessage() {
    QFETCH(int, button);
    QFETCH(int, result);
    QFETCH(int, error);
    QFETCH(QString, text);
    QFETCH(QString, caption);
    PrivateSession session;
    AppState state;
    FakeService::Install(state, result, error);
    WindowUnderTest window(state);
    MessageRecorder messages;
    ReceiveAll(window.Window(), button, session.NewFolder("in"));
    QCOMPARE(FakeService::Calls(), 1);
    QCOMPARE(messages.Shown().size(), size_t{1});
    QCOMPARE(messages.Shown()[0].text, text);
    QCOMPARE(messages.Shown()[0].caption, caption);
    QCOMPARE(messages.Shown()[0].icon, caption == kError ? MessageIcon::Error : MessageIcon::Information);
    QVERIFY(window->GetProgress() == nullptr && window->GetProgress2() == nullptr);
    QVERIFY(!window->IsTimerActive(TIMER_CHECK_THREAD));
    QVERIFY(!window->IsTimerActive(TIMER_TRANSFER_TIMEOUT));
  }

  // When the settings folder is a plain file, the workflow must stop with the "Data save failed"
  // message before calling the service and without starting the check timer.
  void aFolderThatCannotBeRememberedStopsBeforeAnyTransfer() {
    PrivateSession session;
    AppState state;
    FakeService::Install(state, RS_NORMAL, 0);
    WindowUnderTest window(state);
    MessageRecorder messages;
    const fs::path folder = session.NewFolder("in");
    window->SetOperationPath(folder.string());
    // The settings folder is taken by a plain file: nothing can be written.
    fs::remove_all(session.Root() / "config" / "ZEV");
    WriteBytes(session.Root() / "config" / "ZEV", "not a folder");
    ModalScript script;
    script.When<COperationDlg>([](COperationDlg* dialog) { ChooseOperation(dialog, kReceiveAllChoice); });
    script.When<CAllDown>([](CAllDown* dialog) { dialog->OnOK(); });
    window->GetButton(IDC_AUDIO)->click();
    QVERIFY(script.Done());
    QCOMPARE(FakeService::Calls(), 0);
    QCOMPARE(messages.Shown().size(), size_t{1});
    QCOMPARE(messages.Shown()[0].text, QStringLiteral("Data save failed. restart system, then try again."));
    QCOMPARE(messages.Shown()[0].caption, kError);
    QVERIFY(!window->IsTimerActive(TIMER_CHECK_THREAD));
  }

  // Choice 252 opens the send list. Rejecting it ends the workflow with no service call and no
  // message, and the operation path stays in the window and in the stored default path.
  void cancellingTheSendListKeepsTheOperationPath() {
    PrivateSession session;
    AppState state;
    FakeService::Install(state, RS_NORMAL, 0);
    WindowUnderTest window(state);
    MessageRecorder messages;
    const std::string folder = session.NewFolder("kept").string();
    window->SetOperationPath(folder);
    ModalScript script;
    script.When<COperationDlg>([](COperationDlg* dialog) { ChooseOperation(dialog, 252); });
    script.When<CSelUp>([](CSelUp* sendList) { sendList->reject(); });
    window->GetButton(IDC_VIDEO)->click();
    QVERIFY(script.Done());
    QCOMPARE(FakeService::Calls(), 0);
    QVERIFY(messages.Shown().empty());
    QCOMPARE(window->GetOperationPath(), folder);
    // The zero-filled buffer keeps data() a terminated string even when GetDefaultPath writes
    // fewer bytes than the buffer holds.
    std::array<char, kDefaultPathBufferSize> stored{};
    QVERIFY(GetDefaultPath(std::span<char, kDefaultPathBufferSize>(stored)));
    QCOMPARE(std::string(stored.data()), folder);
  }

  // With an empty title list, choice 254 leaves one "Unable to retrieve file list." error and no
  // ~filelist.tmp in the folder, and no transfer keeps running.
  void anUnreadableTitleListIsReportedOnceByTheSelectionDialog() {
    PrivateSession session;
    AppState state;
    FakeService::InstallEmptyList(state);
    WindowUnderTest window(state);
    MessageRecorder messages;
    const fs::path folder = session.NewFolder("in");
    window->SetOperationPath(folder.string());
    ModalScript script;
    script.When<COperationDlg>([](COperationDlg* dialog) { ChooseOperation(dialog, 254); });
    script.When<CAllDown>([](CAllDown* dialog) { dialog->OnOK(); });
    window->GetButton(IDC_VOICE)->click();
    QVERIFY(script.Done());
    QCOMPARE(messages.Shown().size(), size_t{1});
    QCOMPARE(messages.Shown()[0].text, QStringLiteral("Unable to retrieve file list."));
    QCOMPARE(messages.Shown()[0].caption, kError);
    QVERIFY(!fs::exists(folder / "~filelist.tmp"));
    QVERIFY(!window->IsTransferRunning());
  }

  // With RS_ERR_HANDLE the service thread ends without a result, and the check timer must report
  // it once as an undefined error.
  void aThreadThatPostsNoResultIsReportedByTheCheckTimer() {
    PrivateSession session;
    AppState state;
    FakeService::Install(state, RS_ERR_HANDLE, 0);
    WindowUnderTest window(state);
    MessageRecorder messages;
    ReceiveAll(window.Window(), IDC_CONTACTS, session.NewFolder("in"));
    QCOMPARE(messages.Shown().size(), size_t{1});
    QCOMPARE(messages.Shown()[0].text, QStringLiteral("An undefined error has occurred."));
    QCOMPARE(messages.Shown()[0].caption, kError);
  }

  // The blocking service never returns on its own. A 200 ms time-out, set before the window
  // exists, must show message 863, abort the call exactly once, and leave no call or transfer
  // running.
  void aSilentServiceIsAbandonedAtTheTimeout() {
    PrivateSession session;
    AppState state;
    FakeService::InstallBlocking(state);
    SetTransferTimeoutForTesting(std::chrono::milliseconds(200));
    WindowUnderTest window(state);
    MessageRecorder messages;
    ReceiveAll(window.Window(), IDC_IMAGE, session.NewFolder("in"));
    QCOMPARE(messages.Shown().size(), size_t{1});
    QCOMPARE(messages.Shown()[0].text, QTextOf(863));
    QCOMPARE(messages.Shown()[0].caption, kError);
    // The time-out aborted the call, and its late result never reached the window.
    QCOMPARE(FakeService::Aborts(), 1);
    QVERIFY(!FakeService::IsInCall());
    QVERIFY(!window->IsTransferRunning());
  }

  // The handler waits until the progress dialog is modal while the service is in its call, then
  // presses Cancel twice. A single abort and one Information message follow.
  void cancelInTheProgressDialogAbortsOnceAndReportsTheInterruption() {
    PrivateSession session;
    AppState state;
    FakeService::InstallBlocking(state);
    WindowUnderTest window(state);
    MessageRecorder messages;
    window->SetOperationPath(session.NewFolder("in").string());
    ModalScript script;
    script.When<COperationDlg>([](COperationDlg* dialog) { ChooseOperation(dialog, kReceiveAllChoice); });
    script.When<CAllDown>([](CAllDown* dialog) { dialog->OnOK(); });
    script.Then([](QWidget* modal) {
      auto* progress = qobject_cast<CProgressDlg*>(modal);
      if (progress == nullptr || !FakeService::IsInCall()) return false;
      progress->OnCancel();
      progress->OnCancel();  // the button is disabled after the first press
      return true;
    });
    window->GetButton(IDC_CALENDAR)->click();
    QVERIFY(script.Done());
    QCOMPARE(FakeService::Aborts(), 1);
    QCOMPARE(messages.Shown().size(), size_t{1});
    QCOMPARE(messages.Shown()[0].text, QStringLiteral("The operation was interrupted."));
    QCOMPARE(messages.Shown()[0].caption, kInformation);
  }
};

QTEST_MAIN(ResultsTest)
#include "results_test.moc"
