/*
 * Tests the application log: levels and file path come from a settings store, records are appended
 * to a CSV file, and failures reach the owner window as notices. Each test writes settings into a
 * per-test folder first, then initializes the singleton through a LogSetup that points the store
 * and default folder into that folder, then logs, then compares the file bytes and the recorded
 * notices. A fixed clock makes every timestamp identical, so whole lines can be compared. TearDown
 * releases the singleton so the next test starts with a fresh instance. Later tests block the
 * clock inside the log's lock, or write from two threads or two processes, to check timeouts and
 * untorn records.
 */
#include "app/services/app_log.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <fstream>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "app/services/log_client.h"
#include "tests/support/case_name.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "tests/support/file_bytes.h"
#include "tests/support/notice_recorder.h"
#include "tests/support/temp_folder.h"

namespace tidewell {
namespace {

using test::Notice;
using test::NoticeRecorder;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

using namespace std::chrono_literals;

// The 42 milliseconds show up as "042" only on Debug records; every other level prints three
// spaces in that field.
LogTime FixedTime() { return {2004, 3, 9, 14, 5, 7, 42}; }

// Each call builds a new store over the same registry.reg file, so values written through one
// store are read by the next, including the one inside Setup().
SettingsStore StoreIn(const std::filesystem::path& folder) {
  return SettingsStore(SettingsRoot::CurrentUser, folder / "registry.reg", true);
}

SettingsKey OpenLogKey(const SettingsStore& store) {
  SettingsKey key;
  EXPECT_TRUE(key.OpenOrCreate(store, kLogSettingsKey).Ok());
  return key;
}

// In these tests 0 turns a level off and any other number turns it on;
// AppendsRecordsInTheExactFormat uses 7 for Debug.
void SetLevels(const SettingsStore& store, uint32_t error, uint32_t warning, uint32_t information, uint32_t debug) {
  SettingsKey key = OpenLogKey(store);
  EXPECT_TRUE(key.WriteNumber("Error", error).Ok());
  EXPECT_TRUE(key.WriteNumber("Warning", warning).Ok());
  EXPECT_TRUE(key.WriteNumber("Information", information).Ok());
  EXPECT_TRUE(key.WriteNumber("Debug", debug).Ok());
}

void SetFilePath(const SettingsStore& store, const std::string& path) {
  EXPECT_TRUE(OpenLogKey(store).WriteString("FilePath", path).Ok());
}

// Builds the notice the log posts to its owner: the failure kind goes in the unsigned word and an
// errno-style code goes in the signed one.
Notice LogError(int kind, int code) {
  return {WM_STATUSNOTICE_UI_LOGERROR, static_cast<uintptr_t>(kind), static_cast<intptr_t>(code)};
}

class AppLogTest : public testing::Test {
 protected:
  void TearDown() override { CAppLog::Release(); }

  // The 15-second lock timeout is long enough that only the held-lock tests ever hit it.
  LogSetup Setup() const { return {StoreIn(folder_.Path()), folder_.Path() / "state", &FixedTime, 15000ms}; }
  std::filesystem::path LogPath() const { return folder_.Path() / "log.csv"; }
  // A log file at LogPath() with the given levels on.
  void Configure(uint32_t error, uint32_t warning, uint32_t information, uint32_t debug) {
    SetFilePath(StoreIn(folder_.Path()), LogPath().string());
    SetLevels(StoreIn(folder_.Path()), error, warning, information, debug);
  }
  CAppLog& Start() {
    CAppLog& log = CAppLog::GetInstance();
    EXPECT_EQ(log.Initialize(window_.Window(), Setup()), 0);
    return log;
  }

  TempFolder folder_;
  NoticeRecorder window_;
};

// With no settings at all, Initialize stores Xfer_Log.csv in the default folder as FilePath and
// sets all four levels to 0. With every level off, even level 7 posts no notice and no file is
// created.
TEST_F(AppLogTest, FirstStartWritesDefaultSettingsAndOpensNoFile) {
  CAppLog& log = Start();
  const std::string defaultPath = (folder_.Path() / "state" / "Xfer_Log.csv").string();
  EXPECT_EQ(log.FilePath(), defaultPath);

  SettingsKey key = OpenLogKey(StoreIn(folder_.Path()));
  std::string stored;
  ASSERT_TRUE(key.ReadString("FilePath", stored).Ok());
  EXPECT_EQ(stored, defaultPath);
  for (const char* level : {"Error", "Warning", "Information", "Debug"}) {
    uint32_t value = 99;
    ASSERT_TRUE(key.ReadNumber(level, value).Ok()) << level;
    EXPECT_EQ(value, 0u) << level;
  }

  log.Log(LOG_LEVEL_ERROR, "U", "C", "F", "dropped");
  log.Log(7, "U", "C", "F", "out of range, but the log is off");
  EXPECT_FALSE(std::filesystem::exists(defaultPath));
  EXPECT_TRUE(window_.All().empty());
}

// Existing bytes are kept and records are appended after them, each ending in CRLF. The message is
// quoted with inner quotes doubled, so `say "hi", ""` becomes `"say ""hi"", """""`. LogWithCode
// turns 300 into the tag T:0000012C, eight uppercase hex digits. CLogClient writes with the tag U
// and formats its F variants printf-style.
TEST_F(AppLogTest, AppendsRecordsInTheExactFormat) {
  Configure(1, 1, 1, 7);
  WriteBytes(LogPath(), "earlier run\r\n");
  CAppLog& log = Start();
  log.Log(LOG_LEVEL_DEBUG, "U", "CFileChecker", "Check", "Start");
  log.Log(LOG_LEVEL_INFORMATION, "U", "CSelectionFileList", "Read", "say \"hi\", \"\"");
  log.LogWithCode(LOG_LEVEL_ERROR, "T", 300, "CTransThread", "Run", "");
  CLogClient("CFolderChecker").WarningF("CheckAvailable", "Same classification file is found:%s", "a.3gp");
  CLogClient("CQuickFolderChecker").Debug("SetPath", "IN: /b");

  EXPECT_EQ(ReadBytes(LogPath()),
            "earlier run\r\n"
            "2004/03/09,14:05:07,042,Debug,U,CFileChecker,Check,\"Start\"\r\n"
            "2004/03/09,14:05:07,   ,Information,U,CSelectionFileList,Read,\"say \"\"hi\"\", \"\"\"\"\"\r\n"
            "2004/03/09,14:05:07,   ,Error,T:0000012C,CTransThread,Run,\"\"\r\n"
            "2004/03/09,14:05:07,   ,Warning,U,CFolderChecker,CheckAvailable,"
            "\"Same classification file is found:a.3gp\"\r\n"
            "2004/03/09,14:05:07,042,Debug,U,CQuickFolderChecker,SetPath,\"IN: /b\"\r\n");
  EXPECT_TRUE(window_.All().empty());
}

TEST_F(AppLogTest, EachLevelIsSwitchedSeparately) {
  Configure(0, 1, 0, 0);
  CAppLog& log = Start();
  EXPECT_FALSE(log.IsEnabled(LOG_LEVEL_ERROR));
  EXPECT_TRUE(log.IsEnabled(LOG_LEVEL_WARNING));
  for (int level = LOG_LEVEL_ERROR; level <= LOG_LEVEL_DEBUG; ++level) log.Log(level, "U", "C", "F", "m");
  EXPECT_EQ(ReadBytes(LogPath()), "2004/03/09,14:05:07,   ,Warning,U,C,F,\"m\"\r\n");
}

// A null owner is refused, and so is a second Initialize; that second refusal leaves the first
// owner and the open file in place.
TEST_F(AppLogTest, InitializeOnlyOnceAndOnlyWithAnOwner) {
  Configure(1, 0, 0, 0);
  CAppLog& log = CAppLog::GetInstance();
  EXPECT_EQ(log.Initialize(nullptr, Setup()), UI_ERR_PARAM);
  EXPECT_EQ(log.Initialize(window_.Window(), Setup()), 0);
  NoticeRecorder other;
  EXPECT_EQ(log.Initialize(other.Window(), Setup()), UI_ERR_PARAM);
  log.Log(LOG_LEVEL_ERROR, "U", "C", "F", "still open");
  EXPECT_EQ(ReadBytes(LogPath()), "2004/03/09,14:05:07,   ,Error,U,C,F,\"still open\"\r\n");

  CAppLog::Release();
  // After Release, GetInstance hands out a new object, so another owner can be given.
  EXPECT_EQ(CAppLog::GetInstance().Initialize(other.Window(), Setup()), 0);  // a fresh instance
}

// arrange edits the settings file or the LogSetup before Initialize. kind and code describe the
// single notice that start-up must post.
struct StartFailureCase {
  const char* name;
  void (*arrange)(const std::filesystem::path& folder, LogSetup& setup);
  int kind;
  int code;
};

class AppLogStartFailureTest : public AppLogTest, public testing::WithParamInterface<StartFailureCase> {};

// Initialize still returns 0 for every bad setup. The failure shows up only as one notice, all
// levels report off, and nothing is written.
TEST_P(AppLogStartFailureTest, PostsTheKindOnceAndLogsNothing) {
  LogSetup setup = Setup();
  GetParam().arrange(folder_.Path(), setup);
  CAppLog& log = CAppLog::GetInstance();
  EXPECT_EQ(log.Initialize(window_.Window(), setup), 0);
  for (int level = LOG_LEVEL_ERROR; level <= LOG_LEVEL_DEBUG; ++level) {
    EXPECT_FALSE(log.IsEnabled(level));
    log.Log(level, "U", "C", "F", "dropped");
  }
  EXPECT_EQ(window_.All(), std::vector<Notice>{LogError(GetParam().kind, GetParam().code)});
  EXPECT_FALSE(std::filesystem::exists(folder_.Path() / "log.csv"));
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AppLogStartFailureTest,
    testing::Values(
        StartFailureCase{"EmptyFilePath",
                         [](const std::filesystem::path&, LogSetup& setup) {
                           // An empty path is a value error even with every level on.
                           SetFilePath(setup.store, "");
                           SetLevels(setup.store, 1, 1, 1, 1);
                         },
                         LOG_ERROR_VALUE, 0},
        StartFailureCase{"FilePathIsANumber",
                         [](const std::filesystem::path&, LogSetup& setup) {
                           EXPECT_TRUE(OpenLogKey(setup.store).WriteNumber("FilePath", 1).Ok());
                         },
                         LOG_ERROR_VALUE, 0},
        StartFailureCase{"LevelIsAString",
                         [](const std::filesystem::path& folder, LogSetup& setup) {
                           SetFilePath(setup.store, (folder / "log.csv").string());
                           SetLevels(setup.store, 1, 1, 1, 1);
                           // Debug is first written as a number and then replaced with a string. A
                           // single level of the wrong type fails the whole start, not just that
                           // level.
                           EXPECT_TRUE(OpenLogKey(setup.store).WriteString("Debug", "1").Ok());
                         },
                         LOG_ERROR_VALUE, 0},
        StartFailureCase{"LogFolderMissing",
                         [](const std::filesystem::path& folder, LogSetup& setup) {
                           // The log does not create missing parent folders of FilePath, so
                           // opening the file fails with ENOENT.
                           SetFilePath(setup.store, (folder / "missing" / "log.csv").string());
                           SetLevels(setup.store, 1, 0, 0, 0);
                         },
                         LOG_ERROR_FILE, ENOENT},
        StartFailureCase{"FilePathIsAFolder",
                         [](const std::filesystem::path& folder, LogSetup& setup) {
                           // FilePath names the temp folder itself, so the open fails with EISDIR.
                           SetFilePath(setup.store, folder.string());
                           SetLevels(setup.store, 0, 0, 1, 0);
                         },
                         LOG_ERROR_FILE, EISDIR},
        StartFailureCase{"FilePathLongerThan260Bytes",
                         [](const std::filesystem::path&, LogSetup& setup) {
                           // "/" plus 260 letters gives a path of 261 bytes, one over 260, which
                           // is reported as a settings error with ERANGE.
                           SetFilePath(setup.store, "/" + std::string(260, 'a'));
                         },
                         LOG_ERROR_SETTINGS, ERANGE},
        StartFailureCase{"DamagedSettingsFile",
                         [](const std::filesystem::path& folder, LogSetup&) {
                           // Overwriting the store's backing file with unrelated text makes
                           // reading the settings fail with EINVAL.
                           WriteBytes(folder / "registry.reg", "not a settings file\n");
                         },
                         LOG_ERROR_SETTINGS, EINVAL},
        StartFailureCase{"DefaultFolderCannotBeMade",
                         [](const std::filesystem::path& folder, LogSetup& setup) {
                           // With no FilePath stored, the default folder is needed. It would sit
                           // under a plain file, so creating it fails with ENOTDIR.
                           WriteBytes(folder / "plain", "");
                           setup.defaultFolder = folder / "plain" / "state";
                         },
                         LOG_ERROR_DEFAULT_PATH, ENOTDIR}),
    test::CaseName());

// /dev/full opens normally, so start-up posts nothing, but every write fails with ENOSPC. The
// first failure is posted once and closes the log, so the second record is dropped silently and
// Error then reports off.
TEST_F(AppLogTest, WriteFailureIsPostedOnceAndLaterRecordsAreDropped) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "needs /dev/full to make writes fail";
  SetFilePath(StoreIn(folder_.Path()), "/dev/full");
  SetLevels(StoreIn(folder_.Path()), 1, 1, 1, 1);
  CAppLog& log = Start();
  EXPECT_TRUE(window_.All().empty());
  log.Log(LOG_LEVEL_ERROR, "U", "C", "F", "first");
  log.Log(LOG_LEVEL_ERROR, "U", "C", "F", "second");
  EXPECT_EQ(window_.All(), std::vector<Notice>{LogError(LOG_ERROR_FILE, ENOSPC)});
  EXPECT_FALSE(log.IsEnabled(LOG_LEVEL_ERROR));
}

// Levels 4 and -1 lie outside Error to Debug, so each posts its own value notice. Unlike a start
// failure, this keeps the file open and the next valid record is still written.
TEST_F(AppLogTest, OutOfRangeLevelIsReportedButKeepsTheFileOpen) {
  Configure(1, 0, 0, 0);
  CAppLog& log = Start();
  log.Log(4, "U", "C", "F", "bad");
  log.Log(-1, "U", "C", "F", "bad");
  log.Log(LOG_LEVEL_ERROR, "U", "C", "F", "kept");
  EXPECT_EQ(window_.All(),
            (std::vector<Notice>{LogError(LOG_ERROR_VALUE, 0), LogError(LOG_ERROR_VALUE, 0)}));
  EXPECT_EQ(ReadBytes(LogPath()), "2004/03/09,14:05:07,   ,Error,U,C,F,\"kept\"\r\n");
}

// Two threads write 5000 records each. Every line must be unique and every expected record must
// appear exactly once, which rules out torn, merged or lost records.
TEST_F(AppLogTest, TwoThreadsWriteEveryRecordWhole) {
  constexpr int kRecordsPerThread = 5000;
  Configure(0, 0, 1, 0);
  CAppLog& log = Start();
  auto writer = [&log](int thread) {
    CLogClient client(thread == 0 ? "CBriskDlg" : "CTransThread");
    for (int i = 0; i < kRecordsPerThread; ++i)
      client.InformationF("Run", "thread %d record %d with \"quotes\" and padding to make it longer", thread, i);
  };
  std::thread first(writer, 0);
  std::thread second(writer, 1);
  first.join();
  second.join();

  // getline splits on '\n' and keeps the '\r', so each expected line ends in "\r".
  std::istringstream lines(ReadBytes(LogPath()));
  std::set<std::string> seen;
  std::string line;
  while (std::getline(lines, line)) {
    ASSERT_TRUE(seen.insert(line).second) << "repeated: " << line;
  }
  ASSERT_EQ(seen.size(), 2u * kRecordsPerThread);
  for (int thread = 0; thread < 2; ++thread) {
    for (int i = 0; i < kRecordsPerThread; ++i) {
      const std::string expected = std::string("2004/03/09,14:05:07,   ,Information,U,") +
                                   (thread == 0 ? "CBriskDlg" : "CTransThread") + ",Run,\"thread " +
                                   std::to_string(thread) + " record " + std::to_string(i) +
                                   " with \"\"quotes\"\" and padding to make it longer\"\r";
      ASSERT_EQ(seen.count(expected), 1u) << expected;
    }
  }
}

// A clock that holds the first record's writer inside the lock until released.
struct HeldClock {
  // Shared between the holder thread and the test thread, always read and written under mutex. The
  // static storage outlives each test, hence Reset.
  static inline std::mutex mutex;
  static inline std::condition_variable changed;
  static inline bool entered = false;
  static inline bool released = false;

  // Marks entry and wakes the test, then blocks for up to 10 seconds until Release, so the log's
  // lock stays held for that long.
  static LogTime Now() {
    std::unique_lock lock(mutex);
    entered = true;
    changed.notify_all();
    changed.wait_for(lock, 10s, [] { return released; });
    return FixedTime();
  }
  // Must run before each use, since entered and released keep their values from the previous test.
  static void Reset() {
    std::lock_guard lock(mutex);
    entered = false;
    released = false;
  }
  static void Release() {
    {
      std::lock_guard lock(mutex);
      released = true;
    }
    changed.notify_all();
  }
};

// A writer holds the log's lock inside the clock while the test's own writers
// wait for it.
class AppLogHeldLockTest : public AppLogTest {
 protected:
  // If a test ends with the holder still blocked, it is released and joined first. Destroying a
  // joinable std::thread would call std::terminate, and releasing the singleton under a live
  // writer would pull it away mid-record.
  void TearDown() override {
    if (holder_.joinable()) ReleaseTheLock();
    AppLogTest::TearDown();
  }

  // Initializes with the blocking clock and the given timeout, starts one Error record on a
  // separate thread, and returns only once that thread is inside the clock, and so inside the
  // lock. A failed ASSERT returns only from this helper, hence ASSERT_NO_FATAL_FAILURE at each
  // call site.
  void HoldTheLock(std::chrono::milliseconds lockTimeout) {
    HeldClock::Reset();
    Configure(1, 0, 0, 0);
    LogSetup setup = Setup();
    setup.clock = &HeldClock::Now;
    setup.lockTimeout = lockTimeout;
    ASSERT_EQ(CAppLog::GetInstance().Initialize(window_.Window(), setup), 0);
    holder_ = std::thread([] { CAppLog::GetInstance().Log(LOG_LEVEL_ERROR, "T", "C", "F", "holder"); });
    std::unique_lock lock(HeldClock::mutex);
    // The predicate is checked under the mutex, so a notify sent before this wait begins is not
    // missed.
    ASSERT_TRUE(HeldClock::changed.wait_for(lock, 10s, [] { return HeldClock::entered; }));
  }

  void ReleaseTheLock() {
    HeldClock::Release();
    holder_.join();
  }

 private:
  std::thread holder_;
};

// After 20 ms the test's record gives up with one lock notice and the log closes. The record
// logged after the holder is released is therefore dropped, and only the holder's T-tagged record
// reaches the file.
TEST_F(AppLogHeldLockTest, LockTimeoutIsPostedAndClosesTheLog) {
  ASSERT_NO_FATAL_FAILURE(HoldTheLock(20ms));
  CAppLog& log = CAppLog::GetInstance();
  log.Log(LOG_LEVEL_ERROR, "U", "C", "F", "waits in vain");
  ReleaseTheLock();
  log.Log(LOG_LEVEL_ERROR, "U", "C", "F", "after the failure");

  EXPECT_EQ(window_.All(), std::vector<Notice>{LogError(LOG_ERROR_LOCK, ETIMEDOUT)});
  EXPECT_EQ(ReadBytes(LogPath()), "2004/03/09,14:05:07,   ,Error,T,C,F,\"holder\"\r\n");
}

// Eight writers all time out within 200 ms while the holder blocks, yet exactly one lock notice is
// posted.
TEST_F(AppLogHeldLockTest, LockTimeoutHitByManyThreadsIsPostedOnce) {
  ASSERT_NO_FATAL_FAILURE(HoldTheLock(200ms));
  CAppLog& log = CAppLog::GetInstance();
  constexpr int kWaiters = 8;
  std::vector<std::thread> waiters;
  for (int i = 0; i < kWaiters; ++i) {
    waiters.emplace_back([&log] { log.Log(LOG_LEVEL_ERROR, "U", "C", "F", "waits in vain"); });
  }
  for (std::thread& waiter : waiters) waiter.join();
  ReleaseTheLock();

  EXPECT_EQ(window_.All(), std::vector<Notice>{LogError(LOG_ERROR_LOCK, ETIMEDOUT)});
  EXPECT_EQ(ReadBytes(LogPath()), "2004/03/09,14:05:07,   ,Error,T,C,F,\"holder\"\r\n");
}

// Writes `count` records tagged with `writer` through the log.
void WriteNumberedRecords(int writer, int count) {
  CLogClient client("CBriskDlg");
  for (int i = 0; i < count; ++i) {
    client.InformationF("Run", "writer %d record %d padded so that records of both writers are long", writer, i);
  }
}

// Records from both writers differ only in the writer and record numbers. The line keeps its '\r'
// because getline removes only the '\n'.
std::string NumberedRecord(int writer, int record) {
  return "2004/03/09,14:05:07,   ,Information,U,CBriskDlg,Run,\"writer " + std::to_string(writer) + " record " +
         std::to_string(record) + " padded so that records of both writers are long\"\r";
}

// Two programs (say, two instances started one after the other while the
// first is still ending) append to the one log file: every record of both
// arrives whole.
TEST_F(AppLogTest, TwoProcessesAppendingLoseNoRecordAndTearNone) {
  // Configure has already stored the path and levels. Releasing the parent's instance before the
  // fork makes each process open the log itself.
  constexpr int kRecordsPerProcess = 5000;
  Configure(0, 0, 1, 0);
  Start();  // every setting exists before the two processes read them
  CAppLog::Release();

  // The child reports on ready whether it started ('r' or 'x'), and the parent answers on go, so
  // both processes begin writing at about the same time.
  int ready[2];
  int go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // No test assertions in the child: its exit status tells the parent.
    NoticeRecorder childWindow;
    const bool started = CAppLog::GetInstance().Initialize(childWindow.Window(), Setup()) == 0;
    char byte = started ? 'r' : 'x';
    // If a pipe fails the child exits with 2; _exit skips the test framework's cleanup in the
    // forked copy.
    if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(2);
    if (started) WriteNumberedRecords(1, kRecordsPerProcess);
    ::_exit(started && childWindow.All().empty() ? 0 : 1);
  }
  ::close(ready[1]);
  ::close(go[0]);
  // The parent starts its own instance only after the fork, so the child's instance is separate.
  CAppLog& log = Start();
  char byte = 0;
  // The go byte is sent even when the child failed, so it is never left blocked in read.
  const bool childReady = ::read(ready[0], &byte, 1) == 1 && byte == 'r';
  EXPECT_EQ(::write(go[1], "g", 1), 1);
  if (childReady) WriteNumberedRecords(0, kRecordsPerProcess);
  int status = -1;
  // The child is reaped before any ASSERT can return early.
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  ::close(ready[0]);
  ::close(go[1]);
  ASSERT_TRUE(childReady);
  // Status 0 means the child started, wrote every record and received no notice.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_TRUE(window_.All().empty());
  EXPECT_TRUE(log.IsEnabled(LOG_LEVEL_INFORMATION));

  std::istringstream lines(ReadBytes(LogPath()));
  std::set<std::string> seen;
  std::string line;
  while (std::getline(lines, line)) ASSERT_TRUE(seen.insert(line).second) << "repeated: " << line;
  ASSERT_EQ(seen.size(), 2u * kRecordsPerProcess);
  for (int writer = 0; writer < 2; ++writer) {
    for (int i = 0; i < kRecordsPerProcess; ++i) ASSERT_EQ(seen.count(NumberedRecord(writer, i)), 1u) << writer << " " << i;
  }
}

}  // namespace
}  // namespace tidewell
