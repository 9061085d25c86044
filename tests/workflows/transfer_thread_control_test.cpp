/*
 * Tests CTransThreadControl, which runs a body on a thread that stays parked until it is resumed
 * and keeps a suspend count. Create parks the thread with a count of 1. Suspend and Resume return
 * the count from before their change, or -1 once the body has returned. A running body calls
 * WaitWhileSuspended to stop until it is resumed or terminated. Latch lets each test hold the body
 * at a known point, so that the counts it reads do not depend on timing.
 */
#include "app/workflows/transfer_thread_control.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tidewell::app {
namespace {

using std::chrono::milliseconds;
// This is long enough that a wait times out only when the thread is truly stuck.
constexpr milliseconds kGenerous{30000};

// A latch the body and the test hand each other.
class Latch {
 public:
  void Open() {
    {
      std::lock_guard lock(mutex_);
      open_ = true;
    }
    // The notify comes after the lock is released, so a woken waiter need not block on the mutex.
    changed_.notify_all();
  }
  bool Wait() {
    std::unique_lock lock(mutex_);
    // Returns false if the latch is not opened within kGenerous. The predicate covers an Open that
    // happens before Wait and also spurious wakeups.
    return changed_.wait_for(lock, kGenerous, [&] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

TEST(TransThreadControl, StartsParkedAndRunsItsBodyOnResume) {
  std::atomic<bool> ran{false};
  CTransThreadControl control;
  ASSERT_TRUE(control.Create([&] {
    ran = true;
    return 7u;
  }));
  EXPECT_EQ(control.ExitCode(), kStillActive);
  // A zero timeout checks the state without waiting; the parked thread has not ended.
  EXPECT_FALSE(control.WaitForEnd(milliseconds(0), nullptr));
  EXPECT_FALSE(ran);
  EXPECT_EQ(control.Resume(), 1);
  EXPECT_TRUE(control.WaitForEnd(kGenerous, nullptr));
  EXPECT_TRUE(ran);
  EXPECT_EQ(control.ExitCode(), 7u);
  // Once the body has returned, both Suspend and Resume answer -1.
  EXPECT_EQ(control.Resume(), -1);
  EXPECT_EQ(control.Suspend(), -1);
}

TEST(TransThreadControl, SuspendAndResumeReportThePreviousCount) {
  CTransThreadControl control;
  Latch running, release;
  ASSERT_TRUE(control.Create([&] {
    running.Open();
    release.Wait();
    return 0u;
  }));
  // Suspending the parked thread raises the count from 1 to 2, so it takes two Resume calls before
  // the body starts.
  EXPECT_EQ(control.Suspend(), 1);  // created suspended
  EXPECT_EQ(control.Resume(), 2);
  EXPECT_EQ(control.ExitCode(), kStillActive);
  EXPECT_EQ(control.Resume(), 1);
  ASSERT_TRUE(running.Wait());
  // Resume on a running thread whose count is 0 returns 0 and leaves the thread running.
  EXPECT_EQ(control.Resume(), 0);  // running: nothing to resume
  release.Open();
  EXPECT_TRUE(control.WaitForEnd(kGenerous, nullptr));
}

TEST(TransThreadControl, ResumeReleasesAThreadParkedAtANotice) {
  CTransThreadControl control;
  Latch running, suspended;
  std::atomic<bool> wentOn{false};
  ASSERT_TRUE(control.Create([&] {
    running.Open();
    suspended.Wait();
    wentOn = control.WaitWhileSuspended();
    return 3u;
  }));
  EXPECT_EQ(control.Resume(), 1);
  ASSERT_TRUE(running.Wait());
  // Suspend on a running thread returns 0 and sets the count to 1, but the body stops only when it
  // calls WaitWhileSuspended.
  EXPECT_EQ(control.Suspend(), 0);
  suspended.Open();
  EXPECT_FALSE(control.WaitForEnd(milliseconds(20), nullptr));  // held at the notice
  EXPECT_EQ(control.ExitCode(), kStillActive);
  EXPECT_EQ(control.Resume(), 1);
  EXPECT_TRUE(control.WaitForEnd(kGenerous, nullptr));
  EXPECT_TRUE(wentOn);
  EXPECT_EQ(control.ExitCode(), 3u);
}

TEST(TransThreadControl, TerminateAbortsReleasesTheThreadAndReadsZero) {
  CTransThreadControl control;
  Latch running, suspended;
  std::atomic<bool> wentOn{true};
  std::atomic<int> aborts{0};
  ASSERT_TRUE(control.Create([&] {
    running.Open();
    suspended.Wait();
    wentOn = control.WaitWhileSuspended();
    return 9u;
  }));
  control.Resume();
  ASSERT_TRUE(running.Wait());
  control.Suspend();
  suspended.Open();
  // Terminate calls the abort callback exactly once, and from then on ExitCode reads 0 even though
  // the body would return 9.
  control.Terminate([&] { ++aborts; });
  EXPECT_EQ(aborts, 1);
  EXPECT_EQ(control.ExitCode(), 0u);
  EXPECT_TRUE(control.IsTerminated());
  int pumps = 0;
  // The pump callback is passed to WaitForEnd; meanwhile the body's WaitWhileSuspended returns
  // false.
  EXPECT_TRUE(control.WaitForEnd(kGenerous, [&] { ++pumps; }));
  EXPECT_FALSE(wentOn);
  EXPECT_EQ(control.ExitCode(), 0u);
}

TEST(TransThreadControl, ATerminatedParkedThreadNeverRunsItsBody) {
  std::atomic<bool> ran{false};
  {
    CTransThreadControl control;
    ASSERT_TRUE(control.Create([&] {
      ran = true;
      return 1u;
    }));
    // Terminating a thread still parked from Create ends it without running the body, and
    // WaitForEnd still reports the end.
    control.Terminate(nullptr);
    EXPECT_TRUE(control.WaitForEnd(kGenerous, nullptr));
  }
  EXPECT_FALSE(ran);
  // A control destroyed with its thread still parked joins it without running it.
  CTransThreadControl parked;
  ASSERT_TRUE(parked.Create([&] {
    ran = true;
    return 1u;
  }));
}

TEST(TransThreadControl, WaitForEndKeepsPumpingWhileTheThreadRuns) {
  CTransThreadControl control;
  Latch release;
  ASSERT_TRUE(control.Create([&] {
    release.Wait();
    return 0u;
  }));
  control.Resume();
  int pumps = 0;
  EXPECT_TRUE(control.WaitForEnd(kGenerous, [&] {
    // The body is released only on the third pump, so WaitForEnd must call the pump repeatedly
    // while the thread runs.
    if (++pumps == 3) release.Open();
  }));
  EXPECT_GE(pumps, 3);
}

}  // namespace
}  // namespace tidewell::app
