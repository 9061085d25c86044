// The engine end to end against the handset emulator over a real pty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "emulator/handset_emulator.h"
#include "engine/engine.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "tests/support/case_name.h"
#include "tests/support/file_bytes.h"
#include "tests/support/notice_recorder.h"
#include "tests/support/temp_folder.h"

namespace wirelet {
namespace {

namespace fs = std::filesystem;
namespace emu = tidewell::emulator;
using namespace tidewell;

// The connection id that every request other than a connect must carry in the mode 5 backup test.
// Nothing in this file configures it on the emulator.
constexpr uint32_t kConnectionId = 0x0A0B0C0D;

using tidewell::test::ReadBytes;
using tidewell::test::WriteBytes;

// Each card is 46 bytes while its index has one digit (47 with two). So Cards(1).size() is the
// size of any of the first ten cards, and the mode 4 restore test relies on this to slice out
// single cards.
std::string Cards(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Name" + std::to_string(i) + "\r\nEND:VCARD\r\n";
  return out;
}

const std::string kCalendarHeader = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
const std::string kCalendarTrailer = "END:VCALENDAR\r\n";
// Events carry no DESCRIPTION line, although DESCRIPTION is the record end the calendar items
// name.
std::string Event(int i) { return "BEGIN:VEVENT\r\nSUMMARY:Event" + std::to_string(i) + "\r\nEND:VEVENT\r\n"; }

// One call's items and the strings they point into.
struct Job {
  // Owns the strings whose c_str() pointers the items hold. A reallocation of this vector could
  // move short strings' characters and leave those pointers dangling.
  std::vector<std::string> texts;
  std::vector<TransferItem> items;

  void Add(std::string paths, std::string objectName, std::string infoName, std::string recordEnd, int32_t kind,
           int32_t pathCount = 1) {
    // Each Add stores four strings, so room for 400 keeps the pointers valid for 100 items.
    // Calling reserve again on later Adds does nothing.
    texts.reserve(400);
    const auto keep = [&](std::string text) { return texts.emplace_back(std::move(text)).c_str(); };
    // Item fields in order: the paths (newline-separated when pathCount is above 1), the object
    // name on the handset, the info object name, the record end marker, the kind, then two zeros.
    items.push_back(TransferItem{keep(std::move(paths)), pathCount, keep(std::move(objectName)),
                                 keep(std::move(infoName)), keep(std::move(recordEnd)), kind, 0, 0});
  }
};

class EmulatorEngineTest : public testing::Test {
 protected:
  // The emulator serves files from store. The engine writes into local and uses local/temp as its
  // work folder. Packets default to 1,024 bytes.
  EmulatorEngineTest() {
    fs::create_directories(Store() / "telecom");
    fs::create_directories(Local() / "temp");
    config_.store = Store();
    config_.maxPacket = 1024;
  }
  // Stops the emulator before the members, root_ among them, are destroyed; members go only after
  // the destructor body has run.
  ~EmulatorEngineTest() override { emulator_.Stop(); }

  fs::path Store() const { return root_.Path() / "store"; }
  fs::path Local() const { return root_.Path() / "local"; }

  // Tests change config_ before this call, which hands it to the emulator and starts it.
  void StartEmulator() {
    emulator_.SetConfig(config_);
    ASSERT_TRUE(emulator_.Start()) << emulator_.LastError();
  }

  // No pause after opening the port, a 10-second deadline unless a test sets another, and
  // local/temp as the work folder.
  EngineHooks Hooks(uint32_t deadlineMs = 10'000) const {
    EngineHooks hooks;
    hooks.timing.openPauseMs = 0;
    hooks.timing.deadlineMs = deadlineMs;
    hooks.workFolder = Local() / "temp";
    return hooks;
  }

  // Both calls pass the emulator's pty path, the mode, the password fields and the job's items.
  // detail_ receives the engine's extra result value, such as a file count or an errno.
  int Get(Engine& engine, int mode, const std::string& password, Job& job) {
    return engine.GetObjectData(notices_.Window(), emulator_.PortPath().c_str(), mode, password.c_str(),
                                job.items.data(), static_cast<int>(job.items.size()), &detail_);
  }
  int Put(Engine& engine, int mode, const std::string& password, Job& job) {
    return engine.PutObjectData(notices_.Window(), emulator_.PortPath().c_str(), mode, password.c_str(),
                                job.items.data(), static_cast<int>(job.items.size()), &detail_);
  }

  // The operation codes the emulator received, in order.
  std::vector<uint8_t> Opcodes() const {
    std::vector<uint8_t> out;
    for (const auto& request : emulator_.Requests()) out.push_back(request.opcode);
    return out;
  }

  // Declared first, so the temporary root exists before the emulator does and outlives it.
  tidewell::test::TempFolder root_{"wirelet-e2e"};
  emu::EmulatorConfig config_;
  emu::HandsetEmulator emulator_;
  // Records every notice the engine posts to its window. onSend lets a test act on a notice and
  // choose the value returned for it.
  tidewell::test::NoticeRecorder notices_;
  // Starts at -99 so a test can tell an untouched value from one the engine wrote.
  int detail_ = -99;
};

TEST_F(EmulatorEngineTest, Mode2ReceivesContactsAcrossManyPackets) {
  // 40 cards come to 10 × 46 + 30 × 47 = 1,870 bytes, more than one 1,024-byte packet holds.
  const std::string contacts = Cards(40);
  WriteBytes(Store() / "telecom/pb.vcf", contacts);
  StartEmulator();
  Job job;
  // The item names the local target, the handset object, its info object with a record count, the
  // record end marker and kind 1.
  job.Add((Local() / "pb.vcf").string(), "telecom/pb.vcf", "telecom/pb/info.log", "END:VCARD", 1);
  Engine engine(Hooks());
  ASSERT_EQ(Get(engine, 2, "5863", job), RS_NORMAL);
  EXPECT_EQ(ReadBytes(Local() / "pb.vcf"), contacts);
  // Progress must rise and end at 100. Two response notices and one data-end notice are expected
  // for the single item.
  const auto percent = notices_.LParams(WM_STATUSNOTICE_DATAOBJECT);
  ASSERT_GE(percent.size(), 2u);
  EXPECT_EQ(percent.back(), 100);
  EXPECT_TRUE(std::is_sorted(percent.begin(), percent.end()));
  EXPECT_EQ(notices_.Only(WM_STATUSNOTICE_RESPONSE).size(), 2u);
  EXPECT_EQ(notices_.Only(WM_STATUSNOTICE_DATAEND).size(), 1u);
}

TEST_F(EmulatorEngineTest, Mode2ProgressCountsRecordsAgainstTotalRecords) {
  WriteBytes(Store() / "telecom/pb.vcf", Cards(6));
  // The info object announces 12 records. 6 records received give 6 / 12 = 50 percent as the last
  // progress value.
  WriteBytes(Store() / "telecom/pb/info.log", "Total-Records:12\r\n");
  StartEmulator();
  Job job;
  job.Add((Local() / "pb.vcf").string(), "telecom/pb.vcf", "telecom/pb/info.log", "END:VCARD", 1);
  Engine engine(Hooks());
  ASSERT_EQ(Get(engine, 2, "5863", job), RS_NORMAL);
  EXPECT_EQ(notices_.LParams(WM_STATUSNOTICE_DATAOBJECT).back(), 50);
}

TEST_F(EmulatorEngineTest, Mode5ProgressAboveTheEstimateIsPostedAsItIs) {
  std::string notes;
  for (int i = 0; i < 68; ++i) notes += "BEGIN:VNOTE\r\nBODY:" + std::to_string(i) + "\r\nEND:VNOTE\r\n";
  WriteBytes(Store() / "telecom/pn_mld.vnt", notes);
  // With packets of 65,535 bytes the 68 notes can arrive at once, so one progress value is posted
  // before the closing 100.
  config_.maxPacket = 65535;
  StartEmulator();
  Job job;
  job.Add((Local() / "pn_mld.vnt").string(), "telecom/pn_mld.vnt", "", "END:VNOTE", 3);
  Engine engine(Hooks());
  ASSERT_EQ(Get(engine, 5, "5863 5863", job), RS_NORMAL);
  // 68 notes against the estimate of 34, then the closing 100.
  EXPECT_EQ(notices_.LParams(WM_STATUSNOTICE_DATAOBJECT), (std::vector<intptr_t>{200, 100}));
  EXPECT_EQ(notices_.LParams(WM_STATUSNOTICE_DATATOTAL), (std::vector<intptr_t>{200, 100}));
}

TEST_F(EmulatorEngineTest, Mode1SendsEveryFileOfAnItemAndReportsTheCount) {
  StartEmulator();
  std::string paths;
  for (int i = 0; i < 3; ++i) {
    const fs::path file = Local() / ("memo" + std::to_string(i) + ".txt");
    WriteBytes(file, std::string(2500 + i, static_cast<char>('a' + i)));
    paths += (i > 0 ? "\n" : "") + file.string();
  }
  Job job;
  job.Add(paths, "memo.txt", "", "", 17, 3);
  Engine engine(Hooks());
  // Each file of 2,500 bytes or more needs more than one 1,024-byte packet. detail_ reports the 3
  // files sent, and every file is stored under the item's object name.
  ASSERT_EQ(Put(engine, 1, "", job), RS_NORMAL);
  EXPECT_EQ(detail_, 3);
  const auto stored = emulator_.StoredObjects();
  ASSERT_EQ(stored.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(stored[i].name, "memo.txt");
    EXPECT_EQ(std::string(stored[i].bytes.begin(), stored[i].bytes.end()),
              std::string(2500 + i, static_cast<char>('a' + i)));
  }
  // No PUT packet exceeds what the handset announced.
  for (const auto& request : emulator_.Requests()) EXPECT_LE(request.packetLength, 1024);
}

TEST_F(EmulatorEngineTest, Mode3FetchesOnlyTheFilesLeftInTheList) {
  // Three 3,000-byte files make three titles in the handset's list.
  for (const char* file : {"a.mp3", "b.mp3", "c.mp3"}) WriteBytes(Store() / "telecom/pn_au" / file, std::string(3000, file[0]));
  StartEmulator();
  const fs::path listPath = Local() / "list.txt";
  const fs::path dataPath = Local() / "temp/pn_au.vnt";
  WriteBytes(dataPath, "left by a crashed run: b.mp3\r\n");  // never joins this run's data
  // Runs on each notice the engine posts. On the file list notice it rewrites the list file
  // without its second line, then returns 0 to the engine.
  notices_.onSend = [&](const tidewell::test::Notice& notice) -> intptr_t {
    if (notice.message != WM_STATUSNOTICE_FILELIST) return 0;
    // The user keeps the first and the last title.
    std::string text = ReadBytes(listPath);
    // firstEnd is just past the first CRLF and secondEnd just past the second, so joining the two
    // substrings drops exactly the second title.
    const size_t firstEnd = text.find("\r\n") + 2;
    const size_t secondEnd = text.find("\r\n", firstEnd) + 2;
    std::ofstream(listPath, std::ios::binary) << text.substr(0, firstEnd) + text.substr(secondEnd);
    return 0;
  };
  Job job;
  // The item's two paths are the list file and the data file. The object name is the handset
  // folder, and the info name is the list object.
  job.Add(listPath.string() + "\n" + dataPath.string(), "telecom/pn_au/", "telecom/pn_au_p.vnt", "END:VNOTE", 5);
  Engine engine(Hooks());
  ASSERT_EQ(Get(engine, 3, "5863", job), RS_NORMAL);

  std::vector<std::string> names;
  for (const auto& request : emulator_.Requests()) {
    if (request.name) names.push_back(*request.name);
  }
  // The list object is fetched first. The kept titles 1 and 3 of a, b and c are then fetched as
  // the numbered objects 1.vnt and 3.vnt.
  EXPECT_EQ(names, (std::vector<std::string>{"telecom/pn_au_p.vnt", "telecom/pn_au/1.vnt", "telecom/pn_au/3.vnt"}));
  // The data file is rebuilt from this run only: a.mp3 and c.mp3 appear, and b.mp3, whose only
  // source was the stale line, does not.
  const std::string data = ReadBytes(dataPath);
  EXPECT_EQ(std::count(data.begin(), data.end(), '\n') > 0, true);
  EXPECT_NE(data.find("a.mp3"), std::string::npos);
  EXPECT_EQ(data.find("b.mp3"), std::string::npos);
  EXPECT_NE(data.find("c.mp3"), std::string::npos);
  EXPECT_EQ(notices_.Only(WM_STATUSNOTICE_FILELIST),
            (std::vector<tidewell::test::Notice>{{WM_STATUSNOTICE_FILELIST, 0, 100, true}}));
  EXPECT_EQ(notices_.LParams(WM_STATUSNOTICE_MAKEFILELIST).back(), 100);
}

TEST_F(EmulatorEngineTest, SecondCallWhileOneRunsIsRefused) {
  WriteBytes(Store() / "telecom/pn_au/a.mp3", "x");
  StartEmulator();
  const fs::path listPath = Local() / "list.txt";
  Job job;
  job.Add(listPath.string() + "\n" + (Local() / "temp/pn_au.vnt").string(), "telecom/pn_au/", "telecom/pn_au_p.vnt",
          "END:VNOTE", 5);
  Engine engine(Hooks());
  // Every notice of the outer call tries a nested call on the same engine. That call must fail
  // with RS_ERR_COM and leave its detail at -5, while the outer call still ends normally.
  int nested = 0;
  int nestedDetail = -5;
  notices_.onSend = [&](const tidewell::test::Notice&) -> intptr_t {
    nested = engine.GetObjectData(notices_.Window(), emulator_.PortPath().c_str(), 3, "5863", job.items.data(), 1,
                                  &nestedDetail);
    return 0;
  };
  EXPECT_EQ(Get(engine, 3, "5863", job), RS_NORMAL);
  EXPECT_EQ(nested, RS_ERR_COM);
  EXPECT_EQ(nestedDetail, -5);
}

TEST_F(EmulatorEngineTest, Mode3WithEveryTitleRemovedIsAnAbortAndLeavesNoDataFile) {
  WriteBytes(Store() / "telecom/pn_au/a.mp3", "x");
  StartEmulator();
  const fs::path listPath = Local() / "list.txt";
  const fs::path dataPath = Local() / "temp/pn_au.vnt";
  WriteBytes(dataPath, "stale");
  // Any notice empties the list file, so no title is left to fetch. The stale data file must then
  // be deleted, not kept.
  notices_.onSend = [&](const tidewell::test::Notice&) -> intptr_t {
    std::ofstream(listPath, std::ios::binary | std::ios::trunc);
    return 0;
  };
  Job job;
  job.Add(listPath.string() + "\n" + dataPath.string(), "telecom/pn_au/", "telecom/pn_au_p.vnt", "END:VNOTE", 5);
  Engine engine(Hooks());
  EXPECT_EQ(Get(engine, 3, "5863", job), RS_ERR_ABORT);
  EXPECT_FALSE(fs::exists(dataPath));
  EXPECT_EQ(Opcodes().back(), 0x81);  // ABORT then DISCONNECT end the connection
}

TEST_F(EmulatorEngineTest, Mode5BacksUpStoresSkipsEmptyOnesAndNamesTheConnection) {
  const std::string calendar = kCalendarHeader + Event(1) + Event(2) + kCalendarTrailer;
  WriteBytes(Store() / "telecom/cal.vcs", calendar);
  WriteBytes(Store() / "telecom/pn_vid.vnt", "BEGIN:VNOTE\r\nBODY:x\r\nEND:VNOTE\r\n");
  StartEmulator();
  Job job;
  job.Add((Local() / "cal.vcs").string(), "telecom/cal.vcs", "telecom/cal/info.log", "DESCRIPTION", 2);
  // zev_ml_sys.vnt does not exist in the store, so no local file may be made for it.
  job.Add((Local() / "zev_ml_sys.vnt").string(), "telecom/zev_ml_sys.vnt", "", "END:VNOTE", 8);
  job.Add((Local() / "pn_vid.vnt").string(), "telecom/pn_vid.vnt", "", "END:VNOTE", 4);
  Engine engine(Hooks());
  // Mode 5 takes a two-field password.
  ASSERT_EQ(Get(engine, 5, "5863 5863", job), RS_NORMAL);
  EXPECT_FALSE(fs::exists(Local() / "zev_ml_sys.vnt"));
  EXPECT_EQ(ReadBytes(Local() / "pn_vid.vnt"), "BEGIN:VNOTE\r\nBODY:x\r\nEND:VNOTE\r\n");
  // Its entries have no "DESCRIPTION" line, the store's marker, yet they are data.
  EXPECT_EQ(ReadBytes(Local() / "cal.vcs"), calendar);
  // Connects are skipped; every other request must carry kConnectionId.
  for (const auto& request : emulator_.Requests()) {
    if (request.opcode == 0x80) continue;
    EXPECT_EQ(request.connectionId, std::optional<uint32_t>(kConnectionId)) << int(request.opcode);
  }
  EXPECT_EQ(notices_.LParams(WM_STATUSNOTICE_DATATOTAL).back(), 100);
}

// A first packet without a whole record does not make a store empty: the
// decision waits for the whole object.
TEST_F(EmulatorEngineTest, Mode5KeepsAStoreWhoseFirstRecordSpansPackets) {
  // A 3,000-byte attachment puts each first record over the 1,024-byte packet size, so its closing
  // DESCRIPTION or END:VCARD line arrives only in a later packet.
  const std::string photo(3000, 'P');
  const std::string calendar = kCalendarHeader + "BEGIN:VEVENT\r\nATTACH:" + photo +
                               "\r\nDESCRIPTION:trip\r\nEND:VEVENT\r\n" + kCalendarTrailer;
  const std::string card = "BEGIN:VCARD\r\nVERSION:2.1\r\nPHOTO:" + photo + "\r\nEND:VCARD\r\n";
  WriteBytes(Store() / "telecom/cal.vcs", calendar);
  WriteBytes(Store() / "telecom/pb.vcf", card);
  StartEmulator();  // 1,024-byte packets
  Job job;
  job.Add((Local() / "cal.vcs").string(), "telecom/cal.vcs", "telecom/cal/info.log", "DESCRIPTION", 2);
  job.Add((Local() / "pb.vcf").string(), "telecom/pb.vcf", "telecom/pb/info.log", "END:VCARD", 1);
  Engine engine(Hooks());
  ASSERT_EQ(Get(engine, 5, "5863 5863", job), RS_NORMAL);
  EXPECT_EQ(ReadBytes(Local() / "cal.vcs"), calendar);
  EXPECT_EQ(ReadBytes(Local() / "pb.vcf"), card);
}

// A NUL inside a file is data like any other byte; stopping the body there
// would lose the rest of the file while reporting success.
TEST_F(EmulatorEngineTest, Mode1SendsEveryByteValue) {
  std::string bytes;
  // 12 rounds of all 256 byte values make 3,072 bytes, more than one 1,024-byte packet, with NULs
  // spread throughout.
  for (int round = 0; round < 12; ++round) {
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  }
  WriteBytes(Local() / "binary.bin", bytes);
  StartEmulator();
  Job job;
  job.Add((Local() / "binary.bin").string(), "binary.bin", "", "", 17);
  Engine engine(Hooks());
  ASSERT_EQ(Put(engine, 1, "", job), RS_NORMAL);
  const auto stored = emulator_.StoredObjects();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(std::string(stored[0].bytes.begin(), stored[0].bytes.end()), bytes);
}

TEST_F(EmulatorEngineTest, Mode5WithEveryStoreEmptyHasNoDataAndLeavesNoFiles) {
  StartEmulator();
  Job job;
  job.Add((Local() / "pn_vid.vnt").string(), "telecom/pn_vid.vnt", "", "END:VNOTE", 4);
  job.Add((Local() / "pn_aud.vnt").string(), "telecom/pn_aud.vnt", "", "END:VNOTE", 5);
  Engine engine(Hooks());
  // Neither store exists on the handset, so nothing is selected and neither local file may be
  // created.
  EXPECT_EQ(Get(engine, 5, "5863 5863", job), RS_ERR_NOSELECTDATA);
  EXPECT_FALSE(fs::exists(Local() / "pn_vid.vnt"));
  EXPECT_FALSE(fs::exists(Local() / "pn_aud.vnt"));
}

TEST_F(EmulatorEngineTest, Mode5WithoutConnectionIdSendsZeros) {
  WriteBytes(Store() / "telecom/pn_vid.vnt", "BEGIN:VNOTE\r\nEND:VNOTE\r\n");
  config_.auth.noConnectionId = true;
  StartEmulator();
  Job job;
  job.Add((Local() / "pn_vid.vnt").string(), "telecom/pn_vid.vnt", "", "END:VNOTE", 4);
  Engine engine(Hooks());
  ASSERT_EQ(Get(engine, 5, "5863 5863", job), RS_NORMAL);
  for (const auto& request : emulator_.Requests()) {
    if (request.opcode != 0x80) {
      // With no id from the handset, the engine sends a zero id on every request after the
      // connects.
      EXPECT_EQ(request.connectionId, std::optional<uint32_t>(0));
    }
  }
}

TEST_F(EmulatorEngineTest, Mode4SplitsCalendarAndContactsIntoRecords) {
  const fs::path backup = Local() / "backup";
  WriteBytes(backup / "cal.vcs", kCalendarHeader + Event(1) + Event(2) + Event(3) + kCalendarTrailer);
  WriteBytes(backup / "pb.vcf", Cards(3));
  StartEmulator();
  Job job;
  // absent.vnt is not in the backup folder, and the restore goes on without it.
  job.Add((backup / "cal.vcs").string(), "cal.vcs", "", "DESCRIPTION", 2);
  job.Add((backup / "absent.vnt").string(), "absent.vnt", "", "END:VNOTE", 4);
  job.Add((backup / "pb.vcf").string(), "pb.vcf", "", "END:VCARD", 1);
  Engine engine(Hooks());
  ASSERT_EQ(Put(engine, 4, "5863 5863", job), RS_NORMAL);

  std::vector<std::string> objects;
  for (const auto& stored : emulator_.StoredObjects()) objects.emplace_back(stored.bytes.begin(), stored.bytes.end());
  // Each event is sent as its own calendar, with the header and trailer around it. Cards(1).size()
  // is 46, so substr(46, 46) is the second card and substr(92) is the third.
  const std::vector<std::string> expected = {
      kCalendarHeader + Event(1) + kCalendarTrailer, kCalendarHeader + Event(2) + kCalendarTrailer,
      kCalendarHeader + Event(3) + kCalendarTrailer,
      // The first card (the owner's) stays behind.
      Cards(3).substr(Cards(1).size(), Cards(1).size()), Cards(3).substr(2 * Cards(1).size())};
  EXPECT_EQ(objects, expected);
  EXPECT_FALSE(fs::exists(backup / "cal.vcs"));  // a completed restore consumes its sources
  EXPECT_FALSE(fs::exists(backup / "pb.vcf"));
  EXPECT_TRUE(fs::is_empty(Local() / "temp"));
  // The absent store produced its overall progress notice only.
  const auto starts = notices_.Only(WM_STATUSNOTICE_DATASTART);
  EXPECT_EQ(starts.size(), 2u);
  EXPECT_EQ(notices_.LParams(WM_STATUSNOTICE_DATATOTAL).back(), 100);
}

TEST_F(EmulatorEngineTest, Mode4ContactsStoreFullEndsTheFileNotTheRestore) {
  const fs::path backup = Local() / "backup";
  WriteBytes(backup / "pb.vcf", Cards(4));
  // A note in a second file checks that the restore goes on after the contacts file ends.
  WriteBytes(backup / "pn_vid.vnt", "BEGIN:VNOTE\r\nEND:VNOTE\r\n");
  // The first card stays behind, the second is stored, the third finds the store full.
  config_.faults.push_back({emu::RequestKind::PutObject, 2, emu::FaultKind::Refuse, 0xE0, 0});
  StartEmulator();
  Job job;
  job.Add((backup / "pb.vcf").string(), "pb.vcf", "", "END:VCARD", 1);
  job.Add((backup / "pn_vid.vnt").string(), "pn_vid.vnt", "", "END:VNOTE", 4);
  Engine engine(Hooks());
  ASSERT_EQ(Put(engine, 4, "5863 5863", job), RS_NORMAL);
  const auto stored = emulator_.StoredObjects();
  // Only the second card and the note are stored. After the refusal of the third card the fourth
  // is not sent, yet the next file is restored and the call succeeds.
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].name, "pb.vcf");
  EXPECT_EQ(stored[1].name, "pn_vid.vnt");
}

TEST_F(EmulatorEngineTest, Mode4FailureKeepsSourcesAndNeedsTheWorkFolder) {
  const fs::path backup = Local() / "backup";
  WriteBytes(backup / "cal.vcs", kCalendarHeader + Event(1) + kCalendarTrailer);
  StartEmulator();
  Job job;
  job.Add((backup / "cal.vcs").string(), "cal.vcs", "", "DESCRIPTION", 2);
  EngineHooks hooks = Hooks();
  // A work folder that does not exist makes the restore fail with a file error, puts ENOENT in
  // detail_ and keeps the source file.
  hooks.workFolder = Local() / "missing";
  Engine engine(hooks);
  EXPECT_EQ(Put(engine, 4, "5863 5863", job), RS_ERR_FILEIO);
  EXPECT_EQ(detail_, ENOENT);
  EXPECT_TRUE(fs::exists(backup / "cal.vcs"));
}

// Authentication dialogues that must fail, and two that must not.
struct AuthCase {
  const char* name;
  int mode;
  std::string password;
  void (*configure)(emu::EmulatorConfig&);
  int expected;
};

// In mode 4 the second password field is what the handset must answer with. A single field stands
// for an empty second field, as the two mode 4 success rows show.
class AuthenticationTest : public EmulatorEngineTest, public testing::WithParamInterface<AuthCase> {};

TEST_P(AuthenticationTest, EndsAsExpected) {
  GetParam().configure(config_);
  StartEmulator();
  Job job;
  job.Add((Local() / "x.vnt").string(), "telecom/pn_vid.vnt", "telecom/pn_vid/info.log", "END:VNOTE", 4);
  // Modes 2 and 5 go to PutObjectData, which for them also only connects and disconnects, as the
  // last test shows. So every row runs just the connect dialogue, here with a 3-second deadline.
  Engine engine(Hooks(3'000));
  // GetObjectData with mode 1 or 4 connects and disconnects only.
  const int result = GetParam().mode == 1 || GetParam().mode == 4 ? Get(engine, GetParam().mode, GetParam().password, job)
                                                                  : Put(engine, GetParam().mode, GetParam().password, job);
  EXPECT_EQ(result, GetParam().expected) << ResultCodeName(result);
  // A successful dialogue must end with a disconnect.
  if (GetParam().expected == RS_NORMAL) {
    EXPECT_EQ(Opcodes().back(), 0x81);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Dialogues, AuthenticationTest,
    testing::Values(
        AuthCase{"Mode1AcceptedWithoutChallenge", 1, "", [](emu::EmulatorConfig&) {}, RS_NORMAL},
        AuthCase{"Mode1AnswersAChallengeWithAnEmptyPassword", 1, "",
                 [](emu::EmulatorConfig& c) { c.acceptWithoutChallenge = false; c.password = ""; }, RS_NORMAL},
        AuthCase{"Mode2Authenticated", 2, "5863", [](emu::EmulatorConfig&) {}, RS_NORMAL},
        AuthCase{"Mode4MutualWithTwoFields", 4, "5863 7777",
                 [](emu::EmulatorConfig& c) { c.answerPassword = "7777"; }, RS_NORMAL},
        AuthCase{"Mode4SingleFieldExpectsAnEmptySecond", 4, "5863",
                 [](emu::EmulatorConfig& c) { c.answerPassword = ""; }, RS_NORMAL},
        AuthCase{"Mode2NoChallenge", 2, "5863", [](emu::EmulatorConfig& c) { c.auth.noChallenge = true; },
                 RS_ERR_AUTHORITY},
        AuthCase{"Mode2WrongPassword", 2, "0000", [](emu::EmulatorConfig&) {}, RS_ERR_AUTHORITY},
        AuthCase{"Mode2SecondUnauthorized", 2, "5863",
                 [](emu::EmulatorConfig& c) { c.auth.refuseCorrectDigest = true; }, RS_ERR_AUTHORITY},
        AuthCase{"Mode2FlagsNotZero", 2, "5863", [](emu::EmulatorConfig& c) { c.auth.flagsNotZero = true; },
                 RS_ERR_AUTHORITY},
        AuthCase{"Mode2SuccessWithAHeader", 2, "5863",
                 [](emu::EmulatorConfig& c) { c.auth.extraHeaderOnConnectSuccess = true; }, RS_ERR_AUTHORITY},
        AuthCase{"Mode2Nonce15", 2, "5863", [](emu::EmulatorConfig& c) { c.auth.nonceLength = 15; },
                 RS_ERR_AUTHORITY},
        AuthCase{"Mode2Nonce17", 2, "5863", [](emu::EmulatorConfig& c) { c.auth.nonceLength = 17; },
                 RS_ERR_AUTHORITY},
        AuthCase{"Mode2EntryPastHeader", 2, "5863",
                 [](emu::EmulatorConfig& c) { c.auth.authEntryPastHeader = true; }, RS_ERR_AUTHORITY},
        AuthCase{"Mode2RealmEntry", 2, "5863",
                 [](emu::EmulatorConfig& c) { c.auth.extraChallengeEntries = {0x02, 0x02, 0x00, 0x41}; },
                 RS_ERR_AUTHORITY},
        AuthCase{"Mode2OptionsEntryIgnored", 2, "5863",
                 [](emu::EmulatorConfig& c) { c.auth.extraChallengeEntries = {0x01, 0x01, 0x00}; }, RS_NORMAL},
        AuthCase{"Mode4WrongHandsetDigest", 4, "5863 5863", [](emu::EmulatorConfig& c) { c.auth.wrongDigest = true; },
                 RS_ERR_AUTHORITY},
        AuthCase{"Mode4SecondFieldDiffers", 4, "5863 1111", [](emu::EmulatorConfig&) {}, RS_ERR_AUTHORITY},
        AuthCase{"Mode4BadWho", 4, "5863 5863", [](emu::EmulatorConfig& c) { c.auth.badWho = true; },
                 RS_ERR_AUTHORITY},
        AuthCase{"Mode4MissingConnectionIdIsAccepted", 4, "5863 5863",
                 [](emu::EmulatorConfig& c) { c.auth.noConnectionId = true; }, RS_NORMAL},
        // The handset's clock is an hour off: our minute nonce is not the one
        // it expects, and it refuses.
        AuthCase{"Mode4NonceOfAnotherHourRefused", 4, "5863 5863",
                 [](emu::EmulatorConfig& c) { c.utcNow = [] { return std::time(nullptr) + 3600; }; },
                 RS_ERR_FORBIDDEN},
        AuthCase{"Mode5NonceOfAnotherHourRefused", 5, "5863 5863",
                 [](emu::EmulatorConfig& c) { c.utcNow = [] { return std::time(nullptr) - 3600; }; },
                 RS_ERR_FORBIDDEN},
        AuthCase{"DisconnectSuccessWithHeaders", 2, "5863",
                 [](emu::EmulatorConfig& c) { c.auth.disconnectWithHeaders = true; }, RS_ERR_COM}),
    tidewell::test::CaseName());

// Refusals of the first GET of an object, and the result each maps to.
struct RefusalCase {
  const char* name;
  uint8_t code;
  int expected;
};

// 0xC4, and a success code without its high bit set, have no result of their own and map to
// RS_ERR_UNKNOWN_ERRCODE.
class RefusalTest : public EmulatorEngineTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, MapsTheResponseAndRemovesTheFile) {
  WriteBytes(Store() / "telecom/pn_vid.vnt", "BEGIN:VNOTE\r\nEND:VNOTE\r\n");
  // The first GET is refused with the row's code.
  config_.faults.push_back({emu::RequestKind::GetObject, 1, emu::FaultKind::Refuse, GetParam().code, 0});
  StartEmulator();
  Job job;
  job.Add((Local() / "pn_vid.vnt").string(), "telecom/pn_vid.vnt", "", "END:VNOTE", 4);
  Engine engine(Hooks());
  EXPECT_EQ(Get(engine, 5, "5863 5863", job), GetParam().expected);
  EXPECT_FALSE(fs::exists(Local() / "pn_vid.vnt"));
  EXPECT_NE(Opcodes().back(), 0x81);  // an error response is not followed by DISCONNECT
}

INSTANTIATE_TEST_SUITE_P(Codes, RefusalTest,
                         testing::Values(RefusalCase{"BadRequest", 0xC0, RS_ERR_BADREQ},
                                         RefusalCase{"Unauthorized", 0xC1, RS_ERR_UNAUTHORIZED},
                                         RefusalCase{"Forbidden", 0xC3, RS_ERR_FORBIDDEN},
                                         RefusalCase{"DatabaseFull", 0xE0, RS_ERR_DBFULL},
                                         RefusalCase{"DatabaseLocked", 0xE1, RS_ERR_DBLOCK},
                                         RefusalCase{"NotFound", 0xC4, RS_ERR_UNKNOWN_ERRCODE},
                                         RefusalCase{"SuccessWithoutFinalBit", 0x20, RS_ERR_UNKNOWN_ERRCODE}),
                         tidewell::test::CaseName());

// How the handset puts its answers on the wire, and its packet size.
struct TransportCase {
  const char* name;
  void (*configure)(emu::EmulatorConfig&);
  bool sends = true;  // the emulator refuses packets above its own maximum, even below 255
};

class TransportTest : public EmulatorEngineTest, public testing::WithParamInterface<TransportCase> {};

TEST_P(TransportTest, ContactsArriveIntactAndSendsFit) {
  // 500 cards: 10 × 46 + 90 × 47 + 400 × 48 = 23,890 bytes.
  const std::string contacts = Cards(500);  // about 22 KB
  WriteBytes(Store() / "telecom/pb.vcf", contacts);
  GetParam().configure(config_);
  StartEmulator();
  Engine engine(Hooks());
  Job get;
  get.Add((Local() / "pb.vcf").string(), "telecom/pb.vcf", "telecom/pb/info.log", "END:VCARD", 1);
  // The receive must succeed whatever the chunking, the split length bytes or the packet size.
  ASSERT_EQ(Get(engine, 2, "5863", get), RS_NORMAL);
  EXPECT_EQ(ReadBytes(Local() / "pb.vcf"), contacts);

  if (!GetParam().sends) return;
  const fs::path out = Local() / "send.txt";
  WriteBytes(out, std::string(5000, 's'));
  Job put;
  put.Add(out.string(), "send.txt", "", "", 17);
  ASSERT_EQ(Put(engine, 1, "", put), RS_NORMAL);
  ASSERT_EQ(emulator_.StoredObjects().size(), 1u);
  EXPECT_EQ(emulator_.StoredObjects()[0].bytes.size(), 5000u);
  // Read after configure, because rows change maxPacket. Only the PUT requests are checked against
  // it.
  const uint16_t limit = config_.maxPacket;
  for (const auto& request : emulator_.Requests()) {
    if (request.opcode == 0x02 || request.opcode == 0x82) {
      EXPECT_LE(request.packetLength, limit);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Wires, TransportTest,
    testing::Values(TransportCase{"OneByteChunks", [](emu::EmulatorConfig& c) { c.transport.chunkSize = 1; }},
                    TransportCase{"LengthBytesApart", [](emu::EmulatorConfig& c) { c.transport.splitLengthBytes = true; }},
                    TransportCase{"ThousandByteChunksOf20000BytePackets",
                                  [](emu::EmulatorConfig& c) {
                                    c.maxPacket = 20'000;
                                    c.transport.chunkSize = 1000;
                                  }},
                    TransportCase{"Packets40000", [](emu::EmulatorConfig& c) { c.maxPacket = 40'000; }},
                    TransportCase{"Packets1024NoLength",
                                  [](emu::EmulatorConfig& c) {
                                    c.maxPacket = 1024;
                                    c.sendLength = false;
                                  }},
                    TransportCase{"TinyPackets", [](emu::EmulatorConfig& c) { c.maxPacket = 100; }, false}),
    tidewell::test::CaseName());

TEST_F(EmulatorEngineTest, ByteKindsWithoutLengthHeaderReportZeroPercent) {
  // Without a length header the engine has no total for this kind, and every progress value it
  // posts must be 0.
  WriteBytes(Store() / "telecom/pn_mi.vnt", std::string(3000, 'm'));
  config_.sendLength = false;
  StartEmulator();
  Job job;
  job.Add((Local() / "pn_mi.vnt").string(), "telecom/pn_mi.vnt", "telecom/pn_mi/info.log", "END:VNOTE", 17);
  Engine engine(Hooks());
  ASSERT_EQ(Get(engine, 2, "5863", job), RS_NORMAL);
  for (intptr_t percent : notices_.LParams(WM_STATUSNOTICE_DATAOBJECT)) EXPECT_EQ(percent, 0);
}

TEST_F(EmulatorEngineTest, AbortBeforeTheCallStopsAtTheFirstRequest) {
  WriteBytes(Store() / "telecom/pb.vcf", Cards(3));
  StartEmulator();
  Job job;
  job.Add((Local() / "pb.vcf").string(), "telecom/pb.vcf", "telecom/pb/info.log", "END:VCARD", 1);
  Engine engine(Hooks());
  // The abort is set before the call. After the connects, the first request sent is an abort
  // followed by a disconnect, and no GET is sent.
  engine.Abort();
  EXPECT_EQ(Get(engine, 2, "5863", job), RS_ERR_ABORT);
  EXPECT_EQ(Opcodes(), (std::vector<uint8_t>{0x80, 0x80, 0xFF, 0x81}));
  EXPECT_FALSE(fs::exists(Local() / "pb.vcf"));
}

TEST_F(EmulatorEngineTest, AbortMidTransferSendsAbortThenDisconnectAndRemovesFiles) {
  // 200,000 bytes, with a 5 ms delay on each response, make the transfer slow enough for the abort
  // to land partway through.
  WriteBytes(Store() / "telecom/pn_mi.vnt", std::string(200'000, 'm'));
  config_.transport.responseDelay = std::chrono::milliseconds(5);
  StartEmulator();
  Job job;
  job.Add((Local() / "pn_mi.vnt").string(), "telecom/pn_mi.vnt", "telecom/pn_mi/info.log", "END:VNOTE", 17);
  Engine engine(Hooks());
  // Calls Abort from another thread once the awaited progress notice arrives, waiting at most 10
  // seconds. The thread is joined before the checks, so it has ended by then.
  std::thread canceller([&] {
    if (notices_.WaitFor(WM_STATUSNOTICE_DATAOBJECT, 17, std::chrono::seconds(10))) engine.Abort();
  });
  const int result = Get(engine, 2, "5863", job);
  canceller.join();
  EXPECT_EQ(result, RS_ERR_ABORT);
  const auto opcodes = Opcodes();
  ASSERT_GE(opcodes.size(), 3u);
  EXPECT_EQ(opcodes[opcodes.size() - 2], 0xFF);
  EXPECT_EQ(opcodes.back(), 0x81);
  EXPECT_FALSE(fs::exists(Local() / "pn_mi.vnt"));
}

TEST_F(EmulatorEngineTest, HangUpMidTransferIsACommunicationsErrorAndRemovesFiles) {
  WriteBytes(Store() / "telecom/pn_mi.vnt", std::string(20'000, 'm'));
  // The emulator hangs up after 5,000 of the 20,000 bytes. The 60-second deadline keeps a timeout
  // from being the result.
  config_.transport.hangUpAfterBytes = 5000;
  StartEmulator();
  Job job;
  job.Add((Local() / "pn_mi.vnt").string(), "telecom/pn_mi.vnt", "telecom/pn_mi/info.log", "END:VNOTE", 17);
  Engine engine(Hooks(60'000));
  EXPECT_EQ(Get(engine, 2, "5863", job), RS_ERR_COM);
  EXPECT_FALSE(fs::exists(Local() / "pn_mi.vnt"));
}

TEST_F(EmulatorEngineTest, SilentHandsetTimesOutAtTheShortenedDeadline) {
  WriteBytes(Store() / "telecom/pn_mi.vnt", "m");
  // The first GET gets no answer at all, and the 500 ms deadline turns that into RS_ERR_TIMEOUT.
  config_.faults.push_back({emu::RequestKind::GetObject, 1, emu::FaultKind::Silence, 0, 0});
  StartEmulator();
  Job job;
  job.Add((Local() / "pn_mi.vnt").string(), "telecom/pn_mi.vnt", "telecom/pn_mi/info.log", "END:VNOTE", 17);
  Engine engine(Hooks(500));
  EXPECT_EQ(Get(engine, 2, "5863", job), RS_ERR_TIMEOUT);
  EXPECT_FALSE(fs::exists(Local() / "pn_mi.vnt"));
}

TEST_F(EmulatorEngineTest, FailedReceiveRemovesTheFilesOfTriedItemsOnly) {
  Job job;
  for (int i = 0; i < 5; ++i) {
    const std::string name = "telecom/obj" + std::to_string(i) + ".vnt";
    WriteBytes(Store() / name, "object " + std::to_string(i));
    const fs::path local = Local() / ("obj" + std::to_string(i) + ".vnt");
    WriteBytes(local, "old");
    job.Add(local.string(), name, "", "END:VNOTE", 17);
  }
  // The third GET, for obj2, is refused. obj0 and obj1 were received and obj2 was tried, so those
  // three local files go, while obj3 and obj4, never tried, keep "old".
  config_.faults.push_back({emu::RequestKind::GetObject, 3, emu::FaultKind::Refuse, 0xE1, 0});
  StartEmulator();
  Engine engine(Hooks());
  EXPECT_EQ(Get(engine, 2, "5863", job), RS_ERR_DBLOCK);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(fs::exists(Local() / ("obj" + std::to_string(i) + ".vnt"))) << i;
  for (int i = 3; i < 5; ++i) EXPECT_EQ(ReadBytes(Local() / ("obj" + std::to_string(i) + ".vnt")), "old") << i;
}

TEST_F(EmulatorEngineTest, NegativeCountConnectsAndProcessesNoItem) {
  StartEmulator();
  Job job;
  job.Add((Local() / "x").string(), "telecom/pn_vid.vnt", "", "END:VNOTE", 4);
  Engine engine(Hooks());
  // A count of -1 processes no item, yet the call still connects, disconnects and reports success.
  EXPECT_EQ(engine.GetObjectData(notices_.Window(), emulator_.PortPath().c_str(), 5, "5863 5863", job.items.data(), -1,
                                 &detail_),
            RS_NORMAL);
  EXPECT_EQ(Opcodes(), (std::vector<uint8_t>{0x80, 0x80, 0x81}));
}

TEST_F(EmulatorEngineTest, ModeOutsideTheFunctionsSubsetOnlyConnectsAndDisconnects) {
  StartEmulator();
  Job job;
  job.Add((Local() / "x").string(), "x", "", "", 17);
  Engine engine(Hooks());
  // PutObjectData has no work for mode 2, so the connection is only made and closed.
  EXPECT_EQ(Put(engine, 2, "5863", job), RS_NORMAL);
  EXPECT_EQ(Opcodes(), (std::vector<uint8_t>{0x80, 0x80, 0x81}));
}

}  // namespace
}  // namespace wirelet
