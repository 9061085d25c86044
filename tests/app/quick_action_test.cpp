// Quick backup and restore as a user runs them: the Backup button, the
// operation dialog with its quick choices, the folder dialog, and the nine
// steps through the real libraries against the handset emulator.
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <map>
#include <string>
#include <string_view>

#include "app/service_binding.h"
#include "app/services/dialogs/all_down.h"
#include "app/services/dialogs/operation_dlg.h"
#include "app/services/dialogs/two_stage_progress_dlg.h"
#include "app/workflows/operation_commands.h"
#include "app/workflows/operation_timers.h"
#include "app/workflows/window_kind.h"
#include "tests/app/gui_test_support.h"
#include "tests/support/file_bytes.h"

using namespace tidewell;
using namespace tidewell::app;
using namespace tidewell::app::testing;
using tidewell::test::ReadBytes;
using tidewell::test::WriteBytes;

namespace {

// String-table ids of the quick backup and quick restore choices, passed to ChooseOperation.
constexpr int kQuickBackupChoice = 258;
constexpr int kQuickRestoreChoice = 260;
// Each GET answer waits this long, so a run stays in progress.
constexpr uint32_t kSlowGetMilliseconds = 300;

// The nine folders a quick backup must leave in its target; the first test checks that each exists
// as a directory.
const char* const kBackupFolders[] = {"Phonebook", "Schedule", "ToDo",  "Video",  "Audio",
                                      "Image",     "Voice",    "MyVideo", "MyImage"};

// Minimal vCard 2.1 with CRLF line ends; the name fills both N and FN, and the first backup stores
// cards by name, for example Phonebook/Ann.vcf.
std::string Card(const std::string& name, const std::string& phone) {
  return "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + name + ";;;;\r\nFN:" + name + "\r\nTEL;CELL:" + phone +
         "\r\nEND:VCARD\r\n";
}
const std::string kCalendar =
    "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n"
    "BEGIN:VEVENT\r\nSUMMARY:Meeting\r\nDTSTART:20040110T100000\r\nDTEND:20040110T120000\r\nEND:VEVENT\r\n"
    "BEGIN:VTODO\r\nSUMMARY:Task\r\nDUE:20040111T120000\r\nEND:VTODO\r\n"
    "END:VCALENDAR\r\n";

// Every file under folder by its path relative to folder, with its bytes.
std::map<std::string, std::string> Tree(const fs::path& folder) {
  // A missing folder gives an empty map instead of an iterator error. Only regular files are
  // listed, so empty folders never appear, which is why the backup folders are checked separately.
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = ReadBytes(entry.path());
  }
  return files;
}

// The search resumes at the erase point, so consecutive labels are all removed; for example,
// "N;CHARSET=ISO-8859-1:Ann" becomes "N:Ann".
std::string WithoutLatin1Labels(std::string text) {
  static constexpr std::string_view kLabel = ";CHARSET=ISO-8859-1";
  for (size_t at = text.find(kLabel); at != std::string::npos; at = text.find(kLabel, at)) text.erase(at, kLabel.size());
  return text;
}

// A newline after each name makes a failing QCOMPARE print readable lists.
std::string Joined(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names) joined += name + "\n";
  return joined;
}

// The media files the handset holds, by store path.
std::map<std::string, std::string> Media(const EmulatedHandset& handset) {
  // Each key is the store folder joined with the relative path, so the map compares directly with
  // the media map of the first test.
  std::map<std::string, std::string> media;
  for (const char* folder : EmulatedHandset::kMediaStores) {
    for (const auto& [name, bytes] : Tree(handset.Store() / folder)) media[std::string(folder) + "/" + name] = bytes;
  }
  return media;
}

struct Run : EmulatedRun {
  // Backup button, the quick choice, OK in the folder dialog; returns when
  // the run has ended. extra adds steps after the folder dialog.
  void Quick(int choice, const fs::path& folder, const std::function<void(ModalScript&)>& extra = {}) {
    Window().SetOperationPath(folder.string());
    ModalScript script;
    // The choice is made by string-table id, and the folder dialog is answered OK. Handlers from
    // extra are added after these two, so a second CAllDown handler answers a folder dialog that
    // stays open after the first.
    script.When<COperationDlg>([choice](COperationDlg* dialog) { ChooseOperation(dialog, choice); });
    script.When<CAllDown>([](CAllDown* dialog) { dialog->OnOK(); });
    if (extra) extra(script);
    // Both quick backup and quick restore start from the Backup button; only the choice picks the
    // direction.
    Window().GetButton(IDC_BACKUP)->click();
    QVERIFY(script.Done());
  }
};

}  // namespace

class QuickActionTest : public QObject {
  Q_OBJECT

 private slots:
  // The first Run loads six media files, three cards with the owner's first, and a calendar, then
  // backs up to first. A fresh Run holding only the owner's card restores first and then backs up
  // to second, and the two backups are compared.
  void backupRestoreAndBackupAgainKeepEveryObject() {
    test::TempFolder pc;
    const fs::path first = pc.Path() / "first";
    const fs::path second = pc.Path() / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    const std::map<std::string, std::string> media{
        {"telecom/pn_vi/clip.mp4", std::string(150000, '\x01')}, {"telecom/pn_vc/mine.3gp", std::string(7000, '\x02')},
        {"telecom/pn_im/pic.jpg", std::string(9000, '\x03')},    {"telecom/pn_ic/my.png", std::string(300, '\x04')},
        {"telecom/pn_au/song.mp3", std::string(20000, '\x05')},  {"telecom/pn_vo/memo.amr", std::string(800, '\x06')},
    };
    {
      Run run;
      for (const auto& [path, bytes] : media) run.handset.Put(path, bytes);
      run.handset.Put("telecom/pb.vcf", Card("Owner", "0") + Card("Ann", "123") + Card("Bob", "456"));
      run.handset.Put("telecom/cal.vcs", kCalendar);
      // Snapshot of the handset store, taken to prove that a backup only reads from it.
      const std::map<std::string, std::string> handsetBefore = Tree(run.handset.Store());
      run.Quick(kQuickBackupChoice, first);
      QCOMPARE(run.Texts(), QStringList{QStringLiteral("The data was received.")});
      QVERIFY2(Tree(run.handset.Store()) == handsetBefore, "a backup changed the handset");
    }
    const std::map<std::string, std::string> backedUp = Tree(first);
    for (const char* folder : kBackupFolders) QVERIFY2(fs::is_directory(first / folder), folder);
    QVERIFY(backedUp.count("Video/clip.mp4") == 1 && backedUp.at("Video/clip.mp4") == media.at("telecom/pn_vi/clip.mp4"));
    QVERIFY(backedUp.count("MyImage/my.png") == 1);
    QVERIFY(backedUp.count("Phonebook/Ann.vcf") == 1 && backedUp.count("Phonebook/Bob.vcf") == 1);
    QVERIFY(backedUp.count("Schedule/Meeting.vcs") == 1 && backedUp.count("ToDo/Task.vcs") == 1);

    {
      Run run;
      run.handset.Put("telecom/pb.vcf", Card("Owner", "0"));  // the handset's own card comes first
      run.Quick(kQuickRestoreChoice, first);
      // Every record reached the handset.
      const std::string calendar = ReadBytes(run.handset.Store() / "telecom/cal.vcs");
      QVERIFY(calendar.find("Meeting") != std::string::npos && calendar.find("Task") != std::string::npos);
      const std::string contacts = ReadBytes(run.handset.Store() / "telecom/pb.vcf");
      QVERIFY(contacts.find("Ann") != std::string::npos && contacts.find("Bob") != std::string::npos);
      QCOMPARE(run.Texts(), QStringList{QStringLiteral("The data was sent.")});
      // Media arrive byte for byte in the folder of their kind.
      QCOMPARE(Media(run.handset), media);
      // The restore wrote nothing on the PC.
      QCOMPARE(Tree(first), backedUp);
      // This second backup runs in the same Run, so Texts now holds both the restore and the
      // backup messages, in that order.
      run.Quick(kQuickBackupChoice, second);
      QCOMPARE(run.Texts(), (QStringList{QStringLiteral("The data was sent."), QStringLiteral("The data was received.")}));
    }
    // The second backup holds the same files under the same names, byte for
    // byte, except for one label: a record received from the handset has its
    // converted text values labelled CHARSET=ISO-8859-1 (the receive
    // conversion's rule), which the cards written for the first backup, plain
    // ASCII from the handset's store, did not carry.
    const std::map<std::string, std::string> again = Tree(second);
    // std::map keeps both name lists sorted, so joining them compares the file sets and shows the
    // full lists on a mismatch.
    std::vector<std::string> firstNames, secondNames;
    for (const auto& entry : backedUp) firstNames.push_back(entry.first);
    for (const auto& entry : again) secondNames.push_back(entry.first);
    QCOMPARE(QString::fromStdString(Joined(secondNames)), QString::fromStdString(Joined(firstNames)));
    for (const auto& [name, bytes] : backedUp) {
      // Names missing from the second backup were already reported by the name comparison above.
      if (again.count(name) == 0) continue;
      // Only .vcf and .vcs records lose their labels before the comparison; media must match byte
      // for byte.
      const bool record = name.ends_with(".vcf") || name.ends_with(".vcs");
      const std::string expected = record ? WithoutLatin1Labels(bytes) : bytes;
      const std::string actual = record ? WithoutLatin1Labels(again.at(name)) : again.at(name);
      // For records, the failure message also prints the received text.
      QVERIFY2(actual == expected, (name + (record ? ":\n" + actual : std::string())).c_str());
    }
  }

  // With nothing on the emulated handset, quick backup ends with the single no-data message.
  void backupOfAnEmptyHandsetSaysThereIsNoData() {
    test::TempFolder pc;
    Run run;
    run.Quick(kQuickBackupChoice, pc.Path());
    QCOMPARE(run.Texts(), QStringList{QStringLiteral("There is no data to be transferred on the handset.")});
  }

  // The file holds kCalendar cut before BEGIN:VTODO and closed again with END:VCALENDAR, so only
  // the Meeting event is present. The restore must send it and put no media on the handset.
  void restoreOfOnlyASchedule() {
    test::TempFolder pc;
    WriteBytes(pc.Path() / "Schedule" / "Meeting.vcs", kCalendar.substr(0, kCalendar.find("BEGIN:VTODO")) +
                                                            "END:VCALENDAR\r\n");
    Run run;
    run.Quick(kQuickRestoreChoice, pc.Path());
    QCOMPARE(run.Texts(), QStringList{QStringLiteral("The data was sent.")});
    QVERIFY(ReadBytes(run.handset.Store() / "telecom/cal.vcs").find("Meeting") != std::string::npos);
    QVERIFY(Media(run.handset).empty());
  }

  // A folder that holds only notes.txt and none of the backup folders makes the restore fail with
  // an Error caption.
  void restoreFromAFolderWithoutBackupFolders() {
    test::TempFolder pc;
    WriteBytes(pc.Path() / "notes.txt", "not a backup");
    Run run;
    run.Quick(kQuickRestoreChoice, pc.Path());
    QCOMPARE(run.Texts(),
             QStringList{QStringLiteral("Unable to transfer data. No data could be found for any of the objects.")});
    QCOMPARE(run.messages.Shown()[0].caption, QStringLiteral("Error"));
  }

  // 501 single-card files in Phonebook. The restore shows one message about the maximum number of
  // data files and creates no phonebook on the handset.
  void restoreOfTooManyContacts() {
    test::TempFolder pc;
    for (int index = 0; index < 501; ++index) {
      WriteBytes(pc.Path() / "Phonebook" / ("c" + std::to_string(index) + ".vcf"), Card("C", "1"));
    }
    Run run;
    run.Quick(kQuickRestoreChoice, pc.Path());
    QCOMPARE(run.Texts().size(), 1);
    QVERIFY(run.Texts()[0].startsWith(QStringLiteral("The maximum number of data files")));
    QVERIFY(!fs::exists(run.handset.Store() / "telecom/pb.vcf"));
  }

  // An existing Phonebook folder makes the folder dialog refuse the OK. The extra handler then
  // rejects the dialog, leaving one message, no running transfer and no Video folder.
  void backupIntoAFolderThatHoldsABackupIsRefused() {
    test::TempFolder pc;
    fs::create_directories(pc.Path() / "Phonebook");
    Run run;
    run.Quick(kQuickBackupChoice, pc.Path(), [](ModalScript& script) {
      // The folder dialog refused and stays: the user gives up.
      script.When<CAllDown>([](CAllDown* dialog) { dialog->reject(); });
    });
    QCOMPARE(run.Texts().size(), 1);
    QVERIFY(!run.Window().IsTransferRunning());
    QVERIFY(!fs::exists(pc.Path() / "Video"));
  }

  // Every GET is slowed by 300 ms. The handler does nothing until a two-stage progress dialog is
  // modal while the object kind is WK_MY_IMAGE, then cancels. The run ends interrupted, with
  // MyImage created and Audio not.
  void cancelDuringTheFourthStepStopsTheRun() {
    test::TempFolder pc;
    Run run;
    run.handset.Put("telecom/pn_ic/big.png", std::string(90000, '\x07'));
    run.handset.Put("telecom/pn_au/song.mp3", std::string(1000, '\x08'));
    run.handset.AnswerEveryGetAfter(kSlowGetMilliseconds);
    // A pointer to the run's state lets the handler read the current object kind while progress
    // dialogs are open; run outlives the Quick call that uses it.
    AppState* state = &run.state;
    run.Quick(kQuickBackupChoice, pc.Path(), [state](ModalScript& script) {
      script.Then([state](QWidget* modal) {
        auto* progress = qobject_cast<CTwoStageProgressDlg*>(modal);
        // Returning false leaves the handler waiting for a later modal.
        if (progress == nullptr || state->m_nObjectKind != WK_MY_IMAGE) return false;
        progress->OnCancel();
        return true;
      });
    });
    QCOMPARE(run.Texts(), QStringList{QStringLiteral("The operation was interrupted.")});
    QVERIFY(fs::exists(pc.Path() / "MyImage"));
    QVERIFY(!fs::exists(pc.Path() / "Audio"));  // step 5 never began
  }
};

QTEST_MAIN(QuickActionTest)
#include "quick_action_test.moc"
