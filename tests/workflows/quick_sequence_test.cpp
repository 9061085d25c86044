// The nine steps of a quick run against a recording host and real folders.
#include "app/workflows/quick_sequence.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "app/services/checker_result_codes.h"
#include "app/workflows/quick_steps.h"
#include "platform/transfer_codes.h"
#include "tests/support/temp_folder.h"

namespace tidewell::app {
namespace {

namespace fs = std::filesystem;

// Answers every transfer with the next result of a script (RS_NORMAL once it
// runs out) and records what it was asked.
class RecordingHost : public IQuickHost {
 public:
  // Scripted result per transfer, by 0-based request index; requests past its end get RS_NORMAL.
  std::vector<int> results;
  int cancelBeforeStep = 0;  // 1-based step before which Cancel is seen; 0 never
  int failStep = 0;          // 1-based step whose transfer ends the run
  // Every request in the order asked, including the one failStep ends.
  std::vector<CTransThread> requests;
  // Base message ids passed to ShowErrorId and ShowInfoId, in order.
  std::vector<int> errors;
  std::vector<int> infos;
  int aborts = 0;

  // Counts calls and answers true on exactly the cancelBeforeStep-th one. With 5 the first four
  // calls return false and the fifth returns true, which assumes the sequence asks once before
  // each step.
  bool TakeCancelRequest() override {
    ++m_nStepsAsked;
    return m_nStepsAsked == cancelBeforeStep;
  }
  void ReportAbort() override { ++aborts; }
  // On the failStep-th request it returns a default-built outcome, which the sequence takes as a
  // transfer that ended the run; otherwise the transfer counts as run with its scripted result.
  QuickTransferOutcome RunTransfer(const CTransThread& request, const QuickStep&, int) override {
    requests.push_back(request);
    if (static_cast<int>(requests.size()) == failStep) return {};
    const size_t index = requests.size() - 1;
    return {true, index < results.size() ? results[index] : RS_NORMAL};
  }
  void ShowErrorId(int base) override { errors.push_back(base); }
  void ShowInfoId(int base) override { infos.push_back(base); }

 private:
  int m_nStepsAsked = 0;
};

// Creates missing parents; binary mode keeps the "\r\n" line ends byte for byte.
void WriteFile(const fs::path& path, std::string_view text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Only the action and the folder are set, so every other setting keeps its default.
QuickRunEnd RunQuick(int action, const fs::path& folder, RecordingHost& host) {
  QuickRunSettings settings;
  settings.action = action;
  settings.folder = folder.string();
  return CQuickSequence(settings, host).Run();
}

TEST(QuickSequenceTest, BackupReceivesNineKindsInOrderIntoTheirOwnFolders) {
  for (const int action : {QUICK_BACKUP, QUICK_BACKUP_OUTLOOK}) {
    SCOPED_TRACE(action);
    test::TempFolder base;
    RecordingHost host;
    EXPECT_EQ(RunQuick(action, base.Path(), host), QuickRunEnd::Completed);
    // The order is fixed: the file kinds first, then the three record kinds, each received into a
    // subfolder of its own.
    const std::vector<std::pair<int, std::string>> expected{
        {4, "Video"}, {24, "MyVideo"}, {6, "Image"}, {25, "MyImage"}, {5, "Audio"},
        {7, "Voice"}, {1, "Phonebook"}, {2, "Schedule"}, {18, "ToDo"}};
    ASSERT_EQ(host.requests.size(), expected.size());
    for (size_t step = 0; step < expected.size(); ++step) {
      const CTransThread& request = host.requests[step];
      EXPECT_EQ(request.m_iKind, expected[step].first);
      EXPECT_EQ(request.m_iMode, TRANSFER_MODE_RECEIVE_ALL);
      EXPECT_EQ(request.m_Password, "5863");
      EXPECT_TRUE(request.m_SendList.empty());
      // The save folder ends in "/" and already exists on disk when the transfer is asked for.
      EXPECT_EQ(request.m_SaveFolder, (base.Path() / expected[step].second).string() + "/");
      EXPECT_TRUE(fs::is_directory(base.Path() / expected[step].second));
      // Receiving only: nothing here can put or delete anything on the handset.
      EXPECT_EQ(request.lpPutObjectIF, nullptr);
    }
    EXPECT_EQ(host.requests[6].m_bOutlook, 1);  // contacts always
    EXPECT_EQ(host.requests[8].m_bOutlook, action == QUICK_BACKUP_OUTLOOK ? 1 : 0);
    EXPECT_EQ(host.requests[7].m_bOutlook, 0);
    // One completion message after the ninth step, not one per step.
    EXPECT_EQ(host.infos, std::vector<int>{508});
    EXPECT_TRUE(host.errors.empty());
  }
}

TEST(QuickSequenceTest, BackupEndMessageCountsKindsWithoutData) {
  struct Case {
    const char* name;
    std::vector<int> results;
    std::vector<int> infos;
  };
  // RS_ERR_NOSELECTDATA means that kind had nothing to receive; the run still goes through all
  // nine steps.
  const std::vector<int> allEmpty(9, RS_ERR_NOSELECTDATA);
  std::vector<int> oneWithData = allEmpty;
  // Data in any single kind, here the fifth step, turns the end message back into the normal one.
  oneWithData[4] = RS_NORMAL;
  std::vector<int> lastWithData = allEmpty;
  lastWithData[8] = RS_NORMAL;
  const Case cases[] = {
      {"handset holds nothing", allEmpty, {860}},
      {"one kind has data", oneWithData, {508}},
      {"only the last kind has data", lastWithData, {508}},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    test::TempFolder base;
    RecordingHost host;
    host.results = entry.results;
    RunQuick(QUICK_BACKUP, base.Path(), host);
    EXPECT_EQ(host.infos, entry.infos);
  }
}

TEST(QuickSequenceTest, BackupFolderThatCannotBeCreatedEndsBeforeAnyTransfer) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path&)> lay;  // returns the chosen folder
    int message;
  };
  // Each case breaks the folder of the first step, so the run must end before any transfer and
  // show exactly one error.
  const Case cases[] = {
      {"parent missing", [](const fs::path& base) { return base / "absent" / "deeper"; }, 854},
      {"a file where the Video folder belongs",
       [](const fs::path& base) {
         WriteFile(base / "Video", "x");
         return base;
       },
       854},
      {"the chosen folder is a file",
       [](const fs::path& base) {
         WriteFile(base / "plain", "x");
         return base / "plain";
       },
       834},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    test::TempFolder base;
    RecordingHost host;
    EXPECT_EQ(RunQuick(QUICK_BACKUP, entry.lay(base.Path()), host), QuickRunEnd::CheckerFailed);
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(host.errors, std::vector<int>{entry.message});
  }
}

// Only the Schedule folder exists, so there is one send of kind 2 and no step for any other kind.
TEST(QuickSequenceTest, RestoreSendsOnlyTheFoldersThatExist) {
  test::TempFolder base;
  const fs::path event = base.Path() / "Schedule" / "meeting.vcs";
  WriteFile(event, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  RecordingHost host;
  EXPECT_EQ(RunQuick(QUICK_RESTORE, base.Path(), host), QuickRunEnd::Completed);
  ASSERT_EQ(host.requests.size(), 1U);
  const CTransThread& request = host.requests[0];
  EXPECT_EQ(request.m_iKind, 2);
  EXPECT_EQ(request.m_iMode, TRANSFER_MODE_SEND);
  // A single file makes a send list that is just its path.
  EXPECT_EQ(request.m_SendList, event.string());
  EXPECT_EQ(request.lpGetObjectIF, nullptr);  // a restore never writes on the PC
  EXPECT_EQ(host.infos, std::vector<int>{509});
  EXPECT_TRUE(host.errors.empty());
}

TEST(QuickSequenceTest, RestoreSendsEveryFileOfAKindAsOneList) {
  test::TempFolder base;
  WriteFile(base.Path() / "Phonebook" / "a.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
  WriteFile(base.Path() / "Phonebook" / "b.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
  WriteFile(base.Path() / "ToDo" / "t.vcs", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
  RecordingHost host;
  RunQuick(QUICK_RESTORE, base.Path(), host);
  ASSERT_EQ(host.requests.size(), 2U);
  EXPECT_EQ(host.requests[0].m_iKind, 1);
  // Two files give one newline, so entries are separated but not terminated.
  EXPECT_EQ(std::count(host.requests[0].m_SendList.begin(), host.requests[0].m_SendList.end(), '\n'), 1);
  EXPECT_EQ(host.requests[1].m_iKind, 18);
  EXPECT_EQ(host.infos, std::vector<int>{509});  // shown once, after the last step
}

TEST(QuickSequenceTest, RestoreCheckerFailuresShowTheirMessageAndEnd) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> lay;
    int message;
  };
  // All three failures are found before any transfer. No folders at all, 501 contact files and an
  // empty event file each give one error and no completion message.
  const Case cases[] = {
      {"no folder of any kind", [](const fs::path&) {}, 852},
      {"501 contacts",
       [](const fs::path& base) {
         for (int index = 0; index < 501; ++index) {
           WriteFile(base / "Phonebook" / ("c" + std::to_string(index) + ".vcf"), "BEGIN:VCARD\r\nEND:VCARD\r\n");
         }
       },
       853},
      {"empty event file", [](const fs::path& base) { WriteFile(base / "Schedule" / "empty.vcs", ""); }, 804},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    test::TempFolder base;
    entry.lay(base.Path());
    RecordingHost host;
    RunQuick(QUICK_RESTORE, base.Path(), host);
    EXPECT_TRUE(host.requests.empty());
    EXPECT_EQ(host.errors, std::vector<int>{entry.message});
    EXPECT_TRUE(host.infos.empty());
  }
}

TEST(QuickSequenceTest, RestoreLeavesThePcFilesAsTheyWere) {
  test::TempFolder base;
  const fs::path contact = base.Path() / "Phonebook" / "a.vcf";
  WriteFile(contact, "BEGIN:VCARD\r\nEND:VCARD\r\n");
  const auto before = fs::last_write_time(contact);
  RecordingHost host;
  RunQuick(QUICK_RESTORE, base.Path(), host);
  std::vector<fs::path> entries;
  for (const auto& entry : fs::recursive_directory_iterator(base.Path())) entries.push_back(entry.path());
  // The Phonebook folder and its file only: a restore creates no folder of another kind.
  EXPECT_EQ(entries.size(), 2U);  // no folder of another kind created
  EXPECT_EQ(fs::last_write_time(contact), before);
}

TEST(QuickSequenceTest, CancelBetweenStepsStopsBeforeTheNextTransfer) {
  test::TempFolder base;
  RecordingHost host;
  host.cancelBeforeStep = 5;  // pressed during step 4, seen before step 5
  EXPECT_EQ(RunQuick(QUICK_BACKUP, base.Path(), host), QuickRunEnd::Cancelled);
  // Four transfers ran, one abort was reported and no completion message was shown. Audio is the
  // fifth step, so its folder is never made, which shows that folders are created step by step.
  EXPECT_EQ(host.requests.size(), 4U);
  EXPECT_EQ(host.aborts, 1);
  EXPECT_TRUE(host.infos.empty());
  EXPECT_FALSE(fs::exists(base.Path() / "Audio"));
}

TEST(QuickSequenceTest, TransferThatShowedItsOwnErrorEndsTheRunSilently) {
  test::TempFolder base;
  RecordingHost host;
  // The third transfer ends the run. The sequence adds no message of its own, because the transfer
  // already showed its error.
  host.failStep = 3;
  EXPECT_EQ(RunQuick(QUICK_BACKUP, base.Path(), host), QuickRunEnd::TransferEnded);
  EXPECT_EQ(host.requests.size(), 3U);
  EXPECT_TRUE(host.infos.empty());
  EXPECT_TRUE(host.errors.empty());
}

TEST(QuickStepsTest, DialogsAndMessagesOfEachAction) {
  EXPECT_EQ(QuickFolderDialogMode(QUICK_RESTORE), 5);
  EXPECT_EQ(QuickFolderDialogMode(QUICK_BACKUP), 3);
  EXPECT_EQ(QuickFolderDialogMode(QUICK_BACKUP_OUTLOOK), 3);
  EXPECT_EQ(QuickProgressMode(QUICK_RESTORE), 5);
  EXPECT_EQ(QuickProgressMode(QUICK_BACKUP), 3);
  // Backup with outlook shares the folder dialog of plain backup but has its own progress mode.
  EXPECT_EQ(QuickProgressMode(QUICK_BACKUP_OUTLOOK), 4);
  for (const QuickStep& step : kQuickSteps) {
    // Record kinds are window kinds up to 3; a backup shows one bar for them and two for file
    // kinds, and a restore never shows two bars.
    const bool records = step.windowKind <= 3;
    EXPECT_FALSE(QuickUsesTwoBars(QUICK_RESTORE, step.windowKind)) << step.windowKind;
    EXPECT_EQ(QuickUsesTwoBars(QUICK_BACKUP, step.windowKind), !records) << step.windowKind;
    EXPECT_EQ(QuickUsesTwoBars(QUICK_BACKUP_OUTLOOK, step.windowKind), !records) << step.windowKind;
  }
  // Code 0 maps to message 0, meaning nothing to show.
  const std::pair<int32_t, int> checks[] = {{0, 0},
                                            {UI_ERR_FILESIZE, 801},
                                            {UI_ERR_TOTALSIZE, 802},
                                            {UI_ERR_NOTEXIST, 803},
                                            {UI_ERR_INVALIDFILE, 804},
                                            {UI_ERR_PARAM, 834}};
  for (const auto& [code, message] : checks) EXPECT_EQ(QuickFileCheckMessage(code), message) << code;
  const std::pair<int32_t, int> listings[] = {
      {0, 0}, {UI_ERR_NOTEXIST, 0}, {UI_ERR_MAXFILENUM, 853}, {UI_ERR_MAXFOLDERNUM, 855}, {UI_ERR_PARAM, 834}};
  for (const auto& [code, message] : listings) EXPECT_EQ(QuickListingMessage(code), message) << code;
  EXPECT_EQ(QuickCreateFolderMessage(UI_ERR_MKDIR), 854);
  EXPECT_EQ(QuickCreateFolderMessage(UI_ERR_PARAM), 834);
  EXPECT_FALSE(IsQuickAction(3));  // receive selected has no quick form
}

}  // namespace
}  // namespace tidewell::app
