// The watcher's answers without a desktop, its App Paths lookup, and the
// bounded wait for another process's end.
#include "app/sync_program_watcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "app/process_end_wait.h"
#include "tests/support/temp_folder.h"

namespace tidewell::app {
namespace {

namespace fs = std::filesystem;

// Keeps the lock file and both settings files in a private folder. It removes DISPLAY for the
// test's lifetime and restores any earlier value in the destructor, so no real desktop is
// consulted.
class SyncWatcherTest : public ::testing::Test {
 protected:
  SyncWatcherTest() {
    m_places.lockFile = m_folder.Path() / kSyncProgramLockName;
    m_places.user = SettingsStore(SettingsRoot::CurrentUser, m_folder.Path() / "user.reg", true);
    m_places.machine = SettingsStore(SettingsRoot::LocalMachine, m_folder.Path() / "machine.reg", false);
    if (const char* display = std::getenv("DISPLAY")) m_savedDisplay = display;
    unsetenv("DISPLAY");
  }
  ~SyncWatcherTest() override {
    if (m_savedDisplay) setenv("DISPLAY", m_savedDisplay->c_str(), 1);
  }

  // A fresh watcher for each use, built from the program's title, its lock name and the fixture's
  // places.
  CIntellisyncWatcher Watcher() const { return CIntellisyncWatcher(kSyncProgramTitle, kSyncProgramLockName, m_places); }

  void WriteAppPath(const fs::path& file, const char* root, const std::string& valueLine) {
    // Writes a REGEDIT4 file with one key, the App Paths key under the given root, holding one
    // value line.
    std::ofstream(file) << "REGEDIT4\n\n[" << root << "\\" << kSyncProgramAppPathsKey << "]\n" << valueLine << "\n";
  }

  test::TempFolder m_folder;
  SyncProgramPlaces m_places;
  std::optional<std::string> m_savedDisplay;
};

// Running needs the lock file, a held lock and a visible window; the test adds them one at a time.
TEST_F(SyncWatcherTest, NotRunningUnlessTheLockIsHeldAndItsWindowShows) {
  EXPECT_FALSE(Watcher().IsRunning());
  EXPECT_FALSE(fs::exists(m_places.lockFile));  // looking creates nothing

  // O_CREAT makes the lock file exist but leaves it unlocked.
  const int file = open(m_places.lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(Watcher().IsRunning());  // a lock file nobody holds

  // LOCK_NB makes the test fail rather than hang if the lock is busy.
  ASSERT_EQ(flock(file, LOCK_EX | LOCK_NB), 0);
  // Held, but without a display there is no window to find, nothing to ask
  // to close, and so nothing to report.
  CIntellisyncWatcher watcher = Watcher();
  EXPECT_FALSE(watcher.IsRunning());
  EXPECT_FALSE(watcher.CloseProgram());
  close(file);
}

TEST_F(SyncWatcherTest, InstallPathComesPerUserThenPerMachine) {
  struct Case {
    const char* name;
    const char* user;     // value line, or nullptr for no file
    const char* machine;
    bool found;
    std::string path;
  };
  const Case cases[] = {
      {"nowhere", nullptr, nullptr, false, ""},
      {"machine", nullptr, "@=\"/opt/sync/bin/sync\"", true, "/opt/sync/bin/sync"},
      {"user first", "@=\"/home/u/sync\"", "@=\"/opt/sync\"", true, "/home/u/sync"},
      {"empty per user falls back", "@=\"\"", "@=\"/opt/sync\"", true, "/opt/sync"},
      {"empty everywhere", "@=\"\"", "@=\"\"", false, ""},
      {"a named value is not the default", "\"Path\"=\"/x\"", nullptr, false, ""},
      {"a number is not a path", "@=dword:00000001", nullptr, false, ""},
  };
  // Both files are removed first, so each row sees only its own values. path starts as "stale" to
  // show it is always overwritten, and it is empty when nothing is found.
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    fs::remove(m_places.user.File());
    fs::remove(m_places.machine.File());
    if (entry.user) WriteAppPath(m_places.user.File(), "HKEY_CURRENT_USER", entry.user);
    if (entry.machine) WriteAppPath(m_places.machine.File(), "HKEY_LOCAL_MACHINE", entry.machine);
    std::string path = "stale";
    EXPECT_EQ(Watcher().GetInstallPath(path), entry.found);
    EXPECT_EQ(path, entry.path);
  }
  // Reading never creates the key in the user's settings.
  fs::remove(m_places.user.File());
  std::string path;
  Watcher().GetInstallPath(path);
  EXPECT_FALSE(fs::exists(m_places.user.File()));
}

TEST(SyncWatcherClassTest, FileManagerWindowsAreNotTheSyncProgram) {
  for (const char* name : {"org.gnome.Nautilus", "Nemo", "Thunar", "Pcmanfm", "Caja", "dolphin"}) {
    EXPECT_TRUE(IsFileManagerClass(name)) << name;
  }
  // The empty name, and a name that only begins like a listed one (thunarx), are refused.
  for (const char* name : {"Intellisync", "", "thunarx"}) EXPECT_FALSE(IsFileManagerClass(name)) << name;
}

// The child blocks in read until every write end is closed; the parent holds the last one, so it
// decides when the child ends.
TEST(ProcessHandleTest, WaitsForTheEndOfAProcessWithinItsBound) {
  int pipeEnds[2];
  ASSERT_EQ(pipe2(pipeEnds, O_CLOEXEC), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ends only when the write end closes.
    close(pipeEnds[1]);
    char byte = 0;
    const ssize_t ignored = read(pipeEnds[0], &byte, 1);
    _exit(ignored < 0 ? 1 : 0);
  }
  close(pipeEnds[0]);
  const CProcessHandle process(child);
  ASSERT_TRUE(process.IsOpen());
  // While the parent still holds the write end the child cannot end, so a 50 ms wait times out.
  EXPECT_EQ(process.WaitForEnd(std::chrono::milliseconds(50)), ProcessWait::TimedOut);
  close(pipeEnds[1]);
  EXPECT_EQ(process.WaitForEnd(std::chrono::seconds(60)), ProcessWait::Ended);
  int status = 0;
  // waitpid still returns the child, so WaitForEnd waited without reaping it.
  EXPECT_EQ(waitpid(child, &status, 0), child);

  // A pid of 0 gives a handle that is not open, and waiting on -5 reports Failed rather than
  // TimedOut.
  EXPECT_FALSE(CProcessHandle(0).IsOpen());
  EXPECT_EQ(CProcessHandle(-5).WaitForEnd(std::chrono::milliseconds(0)), ProcessWait::Failed);
}

}  // namespace
}  // namespace tidewell::app
