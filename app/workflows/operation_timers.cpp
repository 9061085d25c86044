/*
 * Holds the transfer time-out as an atomic count of milliseconds, starting at kTransferTimeout, so
 * a test can change it while other threads read it.
 */
#include "app/workflows/operation_timers.h"

#include <atomic>

namespace tidewell::app {

namespace {
std::atomic<long long> g_timeoutMilliseconds{kTransferTimeout.count()};
}

std::chrono::milliseconds TransferTimeout() { return std::chrono::milliseconds(g_timeoutMilliseconds.load()); }

void SetTransferTimeoutForTesting(std::chrono::milliseconds timeout) {
  g_timeoutMilliseconds.store(timeout.count() > 0 ? timeout.count() : kTransferTimeout.count());
}

}  // namespace tidewell::app
