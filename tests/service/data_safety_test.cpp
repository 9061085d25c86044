// Data safety of the real libraries across processes: concurrent transfers,
// and transfers killed at named points followed by a clean next run.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "end_to_end_support.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "service/object_catalogue.h"

namespace tidewell::service {
namespace {

using namespace tidewell::service::testing;

constexpr const char* kPassword = "5863";
constexpr int kCardsPerHandset = 300;
constexpr int kBarrierTimeoutMs = 60000;
constexpr auto kChildDeadline = std::chrono::seconds(120);

std::string Cards(const std::string& prefix) {
  std::string cards;
  for (int n = 0; n < kCardsPerHandset; ++n) {
    cards += "BEGIN:VCARD\r\nVERSION:2.1\r\nN:" + prefix + std::to_string(n) + ";;;;\r\nFN:" + prefix +
             std::to_string(n) + "\r\nTEL:" + std::to_string(n) + "\r\nEND:VCARD\r\n";
  }
  return cards;
}

// Waits for a child, killing it when it overruns; its wait status.
int Reap(pid_t child) {
  const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status;
}

// One receive of the contacts of a fresh emulated handset holding `cards`,
// in this (forked) process; `atFirstData` runs when the first data arrived.
int ReceiveContacts(const fs::path& root, const std::string& cards, const fs::path& folder,
                    const std::function<void()>& atFirstData) {
  EmulatedHandset handset(root);
  handset.Put("telecom/pb.vcf", cards);
  FerrantLibrary ferrant;
  NoticeRecorder window;
  bool first = true;
  window.onPost = [&](const Notice& notice) {
    if (notice.message == WM_STATUSNOTICE_DATAOBJECT && first) {
      first = false;
      atFirstData();
    }
  };
  int lastError = 0;
  return ferrant.get(window.Window(), handset.Port().c_str(), 2, kPassword, 1, folder.c_str(), &lastError, 0);
}

bool WaitReadable(int fd) {
  pollfd entry{fd, POLLIN, 0};
  char byte = 0;
  return ::poll(&entry, 1, kBarrierTimeoutMs) == 1 && ::read(fd, &byte, 1) == 1;
}

TEST(DataSafety, TwoProcessesReceivingAtOnceEachGetExactlyTheirOwnContacts) {
  IsolatedEnvironment env;
  const std::array<std::string, 2> prefixes{"Alpha", "Beta"};
  std::array<std::array<int, 2>, 2> pipes{};
  for (auto& ends : pipes) ASSERT_EQ(::pipe(ends.data()), 0);
  std::array<pid_t, 2> children{};
  for (size_t i = 0; i < 2; ++i) {
    const fs::path folder = env.Root() / prefixes[i];
    fs::create_directories(folder);
    std::fflush(nullptr);  // a child must not repeat the test's buffered output
    children[i] = ::fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      // Both transfers are past their first data before either goes on, so
      // their working files exist at the same time.
      const int result = ReceiveContacts(env.Root() / ("store-" + prefixes[i]), Cards(prefixes[i]), folder, [&] {
        const char byte = 1;
        if (::write(pipes[i][1], &byte, 1) != 1 || !WaitReadable(pipes[1 - i][0])) ::_exit(3);
      });
      ::_exit(result == RS_NORMAL ? 0 : 2);
    }
  }
  for (size_t i = 0; i < 2; ++i) {
    const int status = Reap(children[i]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << prefixes[i] << " status " << status;
  }
  for (auto& ends : pipes) {
    ::close(ends[0]);
    ::close(ends[1]);
  }
  for (size_t i = 0; i < 2; ++i) {
    const std::vector<std::string> names = ListNames(env.Root() / prefixes[i]);
    // The first card is the handset owner's, which is not saved.
    EXPECT_EQ(names.size(), static_cast<size_t>(kCardsPerHandset - 1)) << prefixes[i];
    for (const std::string& name : names) EXPECT_TRUE(name.starts_with(prefixes[i])) << name;
  }
  EXPECT_FALSE(fs::exists(env.WorkFolder()));
}


// A backup that fails half way leaves the earlier backup in its folder as it
// was, with nothing of the failed run beside it; a whole one replaces it.
TEST(DataSafety, FailedBackupKeepsTheEarlierBackupAndAWholeOneReplacesIt) {
  IsolatedEnvironment env;
  EmulatedHandset handset(env.Root() / "store");
  for (const BackupStore& store : BackupStores()) handset.Put(store.handsetObject, "");
  const std::string note = "BEGIN:VNOTE\r\nVERSION:1.1\r\nBODY;ENCODING=BASE64:YWJj\r\nEND:VNOTE\r\n";
  handset.Put("telecom/pn_vid.vnt", note);
  handset.Put("telecom/pn_dm_usi.vnt", note + note);
  const fs::path folder = env.Root() / "backup";
  WriteBytes(folder / "cal.vcs", "earlier calendar");
  WriteBytes(folder / "pn_vid.vnt", "earlier video");
  FerrantLibrary ferrant;
  NoticeRecorder window;
  int started = 0;
  window.onPost = [&](const Notice& notice) {
    if (notice.message == WM_STATUSNOTICE_DATASTART && ++started == 20) ferrant.abort();
  };
  int lastError = 0;
  EXPECT_EQ(ferrant.get(window.Window(), handset.Port().c_str(), 5, "5863 5863", 0, folder.c_str(), &lastError, 0),
            RS_ERR_ABORT);
  EXPECT_EQ(ListNames(folder), (std::vector<std::string>{"cal.vcs", "pn_vid.vnt"}));
  EXPECT_EQ(ReadBytes(folder / "cal.vcs"), "earlier calendar");
  EXPECT_EQ(ReadBytes(folder / "pn_vid.vnt"), "earlier video");

  // A part file of a backup whose process died goes with the next backup.
  std::fflush(nullptr);
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  ASSERT_EQ(Reap(dead), 0);
  WriteBytes(folder / (".ferrant-" + std::to_string(dead) + "-backup-cal.vcs.part"), "half a calendar");
  window.onPost = nullptr;
  EXPECT_EQ(ferrant.get(window.Window(), handset.Port().c_str(), 5, "5863 5863", 0, folder.c_str(), &lastError, 0),
            RS_NORMAL);
  EXPECT_EQ(ListNames(folder), (std::vector<std::string>{"pn_dm_usi.vnt", "pn_vid.vnt"}));
  EXPECT_EQ(ReadBytes(folder / "pn_vid.vnt"), note);
}


// Stops a child at a named point until the test kills it.
int StopAndReap(pid_t child) {
  const auto deadline = std::chrono::steady_clock::now() + kChildDeadline;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG | WUNTRACED) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return status;
}

// A receiving process killed at a point of its run: the next run succeeds and
// leaves nothing of the dead one, and the user's own files stay as they were.
TEST(DataSafety, RunAfterAKilledReceiveSucceedsAndLeavesNothingOfTheDeadOne) {
  struct Point {
    const char* name;
    unsigned int message;
    int occurrence;
  };
  for (const Point& point : {Point{"during transfer", WM_STATUSNOTICE_DATAOBJECT, 1},
                             Point{"during conversion", WM_STATUSNOTICE_DATACHANGE, 3}}) {
    SCOPED_TRACE(point.name);
    IsolatedEnvironment env;
    const fs::path folder = env.Root() / "user";
    WriteBytes(folder / "Mine.vcf", "the user's own card");
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      int seen = 0;
      EmulatedHandset handset(env.Root() / "store-dead");
      handset.Put("telecom/pb.vcf", Cards("Dead"));
      FerrantLibrary ferrant;
      NoticeRecorder window;
      window.onPost = [&](const Notice& notice) {
        if (notice.message != point.message || ++seen != point.occurrence) return;
        // As if a received file were being written at this moment.
        WriteBytes(folder / (".ferrant-" + std::to_string(::getpid()) + "-0.part"), "half a card");
        ::raise(SIGSTOP);
      };
      int lastError = 0;
      ferrant.get(window.Window(), handset.Port().c_str(), 2, kPassword, 1, folder.c_str(), &lastError, 0);
      ::_exit(0);
    }
    const int status = StopAndReap(child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_EQ(ListNames(env.WorkFolder()).size(), 1u);  // the dead run's working folder

    EmulatedHandset handset(env.Root() / "store");
    handset.Put("telecom/pb.vcf", Cards("Live"));
    FerrantLibrary ferrant;
    NoticeRecorder window;
    int lastError = 0;
    EXPECT_EQ(ferrant.get(window.Window(), handset.Port().c_str(), 2, kPassword, 1, folder.c_str(), &lastError, 0),
              RS_NORMAL);
    EXPECT_FALSE(fs::exists(env.WorkFolder()));
    EXPECT_EQ(ReadBytes(folder / "Mine.vcf"), "the user's own card");
    int live = 0;
    for (const std::string& name : ListNames(folder)) {
      EXPECT_FALSE(name.starts_with(".")) << name;
      if (name.starts_with("Live")) ++live;
    }
    EXPECT_EQ(live, kCardsPerHandset - 1);
  }
}

}  // namespace
}  // namespace tidewell::service
