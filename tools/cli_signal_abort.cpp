/*
 * Takes SIGINT and SIGTERM away from their default of ending the program and consumes them with
 * sigtimedwait. They can be polled between steps, or caught by a watcher thread during a transfer,
 * which calls AbortIF for the first one. Threads inherit the mask, so BlockStopSignals has to run
 * before the service starts its own threads.
 */
#include "tools/cli_signal_abort.h"

#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace tidewell::cli {
namespace {

// How often the watcher looks whether the transfer has ended.
constexpr long kWatchSliceNanoseconds = 100L * 1000 * 1000;

sigset_t StopSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}

}  // namespace

bool BlockStopSignals() {
  const sigset_t set = StopSignals();
  return ::pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
}

bool TakePendingStopSignal() {
  const sigset_t set = StopSignals();
  const timespec now{0, 0};
  // A zero timeout only polls: a pending signal is consumed and gives its number, otherwise -1.
  return ::sigtimedwait(&set, nullptr, &now) > 0;
}

AbortOnSignal::AbortOnSignal(FerrantAbortFunction abort, bool quiet) : abort_(abort), quiet_(quiet) {
  watcher_ = std::thread([this] { Watch(); });
}

// Joining can wait up to one 100 ms slice for the watcher to notice stop_.
AbortOnSignal::~AbortOnSignal() {
  stop_ = true;
  watcher_.join();
}

void AbortOnSignal::Watch() {
  const sigset_t set = StopSignals();
  const timespec slice{0, kWatchSliceNanoseconds};
  while (!stop_.load()) {
    const int signal = ::sigtimedwait(&set, nullptr, &slice);
    if (signal < 0) continue;  // time-out or EINTR: look at stop_ again
    // Only the first signal prints and calls abort; later ones are consumed silently until the
    // watcher stops.
    if (!caught_.exchange(true)) {
      if (!quiet_) std::fprintf(stderr, "\nCancelling: waiting for the handset to end the transfer...\n");
      if (abort_ != nullptr) abort_();
    }
  }
}

}  // namespace tidewell::cli
