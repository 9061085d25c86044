// The program's workflows as a user runs them: the real main window and
// dialogs, the real libFerrant.so and libWirelet.so, and the handset emulator
// registered as the session's virtual handset.
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>
#include <algorithm>

#include "app/service_binding.h"
#include "app/services/dialogs/all_down.h"
#include "app/services/dialogs/file_choosers.h"
#include "app/services/dialogs/operation_dlg.h"
#include "app/services/dialogs/progress_dlg.h"
#include "app/services/dialogs/sel_down.h"
#include "app/services/dialogs/sel_up.h"
#include "app/services/dialogs/two_stage_progress_dlg.h"
#include "app/workflows/operation_commands.h"
#include "app/workflows/operation_timers.h"
#include "tests/app/gui_test_support.h"
#include "tests/support/file_bytes.h"

using namespace tidewell;
using namespace tidewell::app;
using namespace tidewell::app::testing;
using tidewell::test::ReadBytes;
using tidewell::test::WriteBytes;

namespace {

// Passed to ChooseOperation to pick the operation. StartWorkflow treats only kSendChoice as having
// no folder dialog to confirm.
constexpr int kSendChoice = 252;
constexpr int kReceiveAllChoice = 253;
constexpr int kReceiveSelectedChoice = 254;
constexpr int kReceiveOutlookChoice = 255;
// Each GET answer waits this long, so a long transfer stays in progress for many seconds.
constexpr uint32_t kSlowGetMilliseconds = 500;

// Placed first in the phonebook below; the contacts test then expects files only for the cards
// that follow it.
const std::string kOwnerCard = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Owner;;;;\r\nFN:Owner\r\nEND:VCARD\r\n";
// One event and one to-do in a single calendar, so each button's test can check that only its own
// record type arrives.
const std::string kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n"
    "BEGIN:VEVENT\r\nSUMMARY:Meeting\r\nDTSTART:20040110T100000\r\nDTEND:20040110T120000\r\nEND:VEVENT\r\n"
    "BEGIN:VTODO\r\nSUMMARY:Task\r\nDUE:20040111T120000\r\nEND:VTODO\r\n"
    "END:VCALENDAR\r\n";

// Sorted, so comparisons do not depend on directory order.
std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// What the progress dialogs showed when the result arrived.
struct ProgressAtResult {
  QString caption;
  // The defaults -1 and true stay when no dialog was open at the message, so a check for 100 or
  // for a disabled cancel proves that the dialog was seen.
  int position = -1;
  bool cancelEnabled = true;
  int upper = -1;
  int lower = -1;
};

}  // namespace

class EndToEndTest : public QObject {
  Q_OBJECT

 private:
  // Records the progress dialogs as they stand when a message box appears, which is when the
  // workflow reports its result; afterMessage lets a test act at that moment.
  struct Run : EmulatedRun {
    ProgressAtResult progress;
    std::function<void()> afterMessage;

    Run() {
      // The window may show the single-bar dialog, the two-bar dialog or neither, and only the
      // ones present are read.
      messages.onShow = [this](const ShownMessage&) {
        CBriskDlg& main = Window();
        if (CProgressDlg* single = main.GetProgress()) {
          progress.caption = single->GetStatusText();
          progress.position = single->GetPos();
          progress.cancelEnabled = single->IsCancelEnabled();
        }
        if (CTwoStageProgressDlg* twoBars = main.GetProgress2()) {
          progress.upper = twoBars->GetUpperPos();
          progress.lower = twoBars->GetLowerPos();
        }
        if (afterMessage) afterMessage();
      };
    }
  };

  // Presses the button, picks the operation and confirms the folder; returns
  // when the workflow has ended, leaving extra steps to the caller's script.
  static void StartWorkflow(ModalScript& script, int choice, bool secondFolder = false) {
    script.When<COperationDlg>(
        [choice, secondFolder](COperationDlg* dialog) { ChooseOperation(dialog, choice, secondFolder); });
    // Only send has no folder dialog; every other choice confirms the CAllDown folder with OK.
    if (choice != kSendChoice) script.When<CAllDown>([](CAllDown* dialog) { dialog->OnOK(); });
  }

  static void ReceiveAll(Run& run, int button, const fs::path& folder, int choice = kReceiveAllChoice,
                         bool secondFolder = false) {
    // Set before the click, because the script only confirms the folder dialog and never types a
    // folder in.
    run.Window().SetOperationPath(folder.string());
    ModalScript script;
    StartWorkflow(script, choice, secondFolder);
    run.Window().GetButton(button)->click();
    QVERIFY(script.Done());
  }

 private slots:
  // Puts the transfer timeout back after each slot, so the 300 ms of the timeout test does not
  // reach the others.
  void cleanup() { SetTransferTimeoutForTesting(std::chrono::milliseconds(0)); }

  void contactsArriveConvertedForOutlook() {
    Run run;
    run.handset.Put("telecom/pb.vcf", kOwnerCard +
                                          "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ann\r\nFN:Ann\r\nTEL;CELL:1\r\n"
                                          "TEL;CELL:2\r\nEND:VCARD\r\n"
                                          "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Bob\r\nFN:Bob\r\nEND:VCARD\r\n");
    const fs::path folder = run.session.NewFolder("contacts");
    ReceiveAll(run, IDC_CONTACTS, folder);
    QCOMPARE(run.Texts(), QStringList{QStringLiteral("The data was received.")});
    QCOMPARE(run.messages.Shown()[0].caption, QStringLiteral("Information"));
    QCOMPARE(Names(folder), (std::vector<std::string>{"Ann.vcf", "Bob.vcf"}));
    // The Outlook form retypes a second mobile number.
    QVERIFY(ReadBytes(folder / "Ann.vcf").find("TEL;CELL:1\r\nTEL;VOICE:2\r\n") != std::string::npos);
    // The last progress shown before the message is the conversion step at 100%, with cancel
    // disabled.
    QCOMPARE(run.progress.caption, QStringLiteral("Converting data..."));
    QCOMPARE(run.progress.position, 100);
    QVERIFY(!run.progress.cancelEnabled);
    // The window keeps the folder the user worked with.
    QCOMPARE(QString::fromStdString(run.Window().GetOperationPath()), QString::fromStdString(folder.string()));
  }

  // All rows read the same calendar. The Outlook to-do row expects the task rewritten with DTSTART
  // and without any VTODO block.
  void calendarAndToDoArriveAsTheirRecords_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("choice");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("contains");
    QTest::addColumn<QString>("lacks");
    QTest::newRow("calendar") << IDC_CALENDAR << kReceiveAllChoice << "Meeting.vcs" << "BEGIN:VEVENT" << "VTODO";
    QTest::newRow("to do") << IDC_TODO << kReceiveAllChoice << "Task.vcs" << "BEGIN:VTODO" << "VEVENT";
    QTest::newRow("to do for Outlook") << IDC_TODO << kReceiveOutlookChoice << "Task.vcs" << "DTSTART:" << "VTODO";
  }

  void calendarAndToDoArriveAsTheirRecords() {
    QFETCH(int, button);
    QFETCH(int, choice);
    QFETCH(QString, file);
    QFETCH(QString, contains);
    QFETCH(QString, lacks);
    Run run;
    run.handset.Put("telecom/cal.vcs", kCalendar);
    const fs::path folder = run.session.NewFolder("calendar");
    ReceiveAll(run, button, folder, choice);
    QCOMPARE(run.Texts(), QStringList{QStringLiteral("The data was received.")});
    QCOMPARE(Names(folder), std::vector<std::string>{file.toStdString()});
    const std::string record = ReadBytes(folder / file.toStdString());
    // QVERIFY2 prints the whole record when the check fails.
    QVERIFY2(record.find(contains.toStdString()) != std::string::npos, record.c_str());
    QVERIFY2(record.find(lacks.toStdString()) == std::string::npos, record.c_str());
    QCOMPARE(run.progress.position, 100);
  }

  // Each image folder holds a different file, so the second-folder choice must bring only
  // photo.jpg from pn_ic.
  void imagesOfTheSecondFolderArrive() {
    Run run;
    const std::string photo(5000, '\x5A');
    run.handset.Put("telecom/pn_ic/photo.jpg", photo);
    run.handset.Put("telecom/pn_im/other.jpg", "not this one");
    const fs::path folder = run.session.NewFolder("images");
    ReceiveAll(run, IDC_IMAGE, folder, kReceiveAllChoice, true);
    QCOMPARE(run.Texts(), QStringList{QStringLiteral("The data was received.")});
    QCOMPARE(Names(folder), std::vector<std::string>{"photo.jpg"});
    QVERIFY(ReadBytes(folder / "photo.jpg") == photo);
    // Both bars of the two-stage dialog end full.
    QCOMPARE(run.progress.upper, 100);
    QCOMPARE(run.progress.lower, 100);
  }

  void filesChosenInTheSendListReachTheHandset() {
    Run run;
    const fs::path pc = run.session.NewFolder("pictures");
    WriteBytes(pc / "one.jpg", std::string(3000, '\x11'));
    WriteBytes(pc / "two.png", std::string(10, '\x22'));
    // The file chooser is replaced, so Add in the send list picks the two files without a real
    // dialog.
    const OpenFilesChooser previous = SetOpenFilesChooser([&](const OpenFilesRequest&) {
      OpenFilesAnswer answer;
      answer.accepted = true;
      answer.paths = {QString::fromStdString((pc / "one.jpg").string()),
                      QString::fromStdString((pc / "two.png").string())};
      answer.folder = QString::fromStdString(pc.string());
      return answer;
    });
    ModalScript script;
    StartWorkflow(script, kSendChoice);
    script.When<CSelUp>([](CSelUp* sendList) {
      sendList->OnButtonAdd();
      sendList->OnOK();
    });
    run.Window().GetButton(IDC_IMAGE)->click();
    // Restored before any check, since a failing QVERIFY returns at once and would leave the fake
    // chooser in place.
    SetOpenFilesChooser(previous);
    QVERIFY(script.Done());
    QCOMPARE(run.Texts(), QStringList{QStringLiteral("The data was sent.")});
    // The handset store must hold each file byte for byte as it was on the PC.
    QVERIFY(ReadBytes(run.handset.Store() / "telecom/pn_im/one.jpg") == std::string(3000, '\x11'));
    QVERIFY(ReadBytes(run.handset.Store() / "telecom/pn_im/two.png") == std::string(10, '\x22'));
    QCOMPARE(run.progress.position, 100);
    // The operation path becomes the folder the chooser reported.
    QCOMPARE(QString::fromStdString(run.Window().GetOperationPath()), QString::fromStdString(pc.string()));
  }

  void receiveSelectedBringsExactlyTheTickedFiles() {
    Run run;
    for (const char* name : {"a.amr", "b.amr", "c.amr", "d.amr", "e.amr"}) {
      run.handset.Put(std::string("telecom/pn_vo/") + name, std::string("voice ") + name);
    }
    const fs::path folder = run.session.NewFolder("voice");
    run.Window().SetOperationPath(folder.string());
    int rows = 0;
    ModalScript script;
    StartWorkflow(script, kReceiveSelectedChoice);
    script.When<CSelDown>([&rows](CSelDown* selection) {
      auto* titles = selection->findChild<QTableWidget*>();
      rows = titles->rowCount();
      // Rows 1 and 3 of the five are ticked; the expected names show that these are b.amr and
      // d.amr.
      titles->item(1, 0)->setCheckState(Qt::Checked);
      titles->item(3, 0)->setCheckState(Qt::Checked);
      selection->OnDownload();
    });
    run.Window().GetButton(IDC_VOICE)->click();
    QVERIFY(script.Done());
    QCOMPARE(rows, 5);
    QCOMPARE(run.Texts(), QStringList{QStringLiteral("The data was received.")});
    QCOMPARE(Names(folder), (std::vector<std::string>{"b.amr", "d.amr"}));
    QCOMPARE(ReadBytes(folder / "d.amr"), std::string("voice d.amr"));
    QCOMPARE(run.progress.upper, 100);
  }

  void cancelInTheSelectionDialogEndsWithoutAMessage() {
    Run run;
    for (const char* name : {"a.amr", "b.amr"}) run.handset.Put(std::string("telecom/pn_vo/") + name, "voice");
    const fs::path folder = run.session.NewFolder("voice");
    run.Window().SetOperationPath(folder.string());
    ModalScript script;
    StartWorkflow(script, kReceiveSelectedChoice);
    script.When<CSelDown>([](CSelDown* selection) { selection->OnCancel(); });
    run.Window().GetButton(IDC_VOICE)->click();
    QVERIFY(script.Done());
    // Cancel in the selection dialog must leave no message, no files and no running transfer.
    QVERIFY(run.messages.Shown().empty());
    QVERIFY(Names(folder).empty());
    QVERIFY(!run.Window().IsTransferRunning());
  }

  void cancelDuringATransferInterruptsIt() {
    Run run;
    // Fifty packets at half a second each: the cancel comes long before the end.
    run.handset.Put("telecom/pn_vi/clip.mp4", std::string(200000, '\x33'));
    run.handset.AnswerEveryGetAfter(kSlowGetMilliseconds);
    const fs::path folder = run.session.NewFolder("video");
    run.Window().SetOperationPath(folder.string());
    ModalScript script;
    StartWorkflow(script, kReceiveAllChoice);
    EmulatedHandset* handset = &run.handset;
    script.Then([handset](QWidget* modal) {
      auto* progress = qobject_cast<CTwoStageProgressDlg*>(modal);
      // The cancel waits both for the two-bar dialog and for the handset's first GET, so it hits a
      // transfer that is already under way.
      if (progress == nullptr || !handset->HasSeenGet()) return false;
      progress->OnCancel();
      return true;
    });
    run.Window().GetButton(IDC_VIDEO)->click();
    QVERIFY(script.Done());
    QCOMPARE(run.Texts(), QStringList{QStringLiteral("The operation was interrupted.")});
    QCOMPARE(run.messages.Shown()[0].caption, QStringLiteral("Information"));
    // An interrupted receive leaves no partial file in the folder.
    QVERIFY(Names(folder).empty());
  }

  void aHandsetThatGoesSilentTimesOut() {
    Run run;
    run.handset.Put("telecom/pn_au/song.mp3", "tune");
    // The handset stops answering at its first GET, and the 300 ms timeout ends the wait long
    // before the engine's own deadline.
    run.handset.GoSilentAtFirstGet();
    SetTransferTimeoutForTesting(std::chrono::milliseconds(300));
    // After the message the window waits for the abandoned call; unplugging
    // ends that call without waiting for the engine's own deadline.
    run.afterMessage = [&run] { run.handset.Unplug(); };
    ReceiveAll(run, IDC_AUDIO, run.session.NewFolder("audio"));
    QCOMPARE(run.Texts(), QStringList{QTextOf(863)});
    QCOMPARE(run.messages.Shown()[0].caption, QStringLiteral("Error"));
    // Once the handset is unplugged, the abandoned call has ended and no transfer is left running.
    QVERIFY(!run.Window().IsTransferRunning());
  }

  void withoutAHandsetTheUserIsToldToConnectIt() {
    // Built without a Run, so no virtual handset is registered and the port search finds nothing.
    PrivateSession session;
    AppState state;
    CServiceBinding service;
    QVERIFY(service.Bind(state));
    MessageRecorder messages;
    {
      // The inner block destroys the window before the messages are read and the service is
      // unbound.
      WindowUnderTest window(state);
      const fs::path folder = session.NewFolder("contacts");
      window->SetOperationPath(folder.string());
      ModalScript script;
      StartWorkflow(script, kReceiveAllChoice);
      window->GetButton(IDC_CONTACTS)->click();
      QVERIFY(script.Done());
    }
    QCOMPARE(messages.Shown().size(), size_t{1});
    QCOMPARE(messages.Shown()[0].text, QStringLiteral("Handset cannot be detected. Please check the connection."));
    QCOMPARE(messages.Shown()[0].caption, QStringLiteral("Error"));
    service.Unbind(state);
  }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test.
QTEST_MAIN(EndToEndTest)
#include "end_to_end_test.moc"
