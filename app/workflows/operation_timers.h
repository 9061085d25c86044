// The main window's waits on a transfer: the check that the thread runs, the
// transfer time-out re-armed by every notice, and the end-of-workflow wait.
// One place for each; tests shorten the time-out through the hook below.
#pragma once

#include <chrono>

namespace tidewell::app {

inline constexpr std::chrono::milliseconds kThreadCheckDelay{1000};
inline constexpr std::chrono::milliseconds kTransferTimeout{90000};
inline constexpr std::chrono::milliseconds kThreadEndWait{90000};

// The time-out in force (kTransferTimeout unless a test changed it).
std::chrono::milliseconds TransferTimeout();
// Test hook: a shorter time-out; zero or negative restores kTransferTimeout.
void SetTransferTimeoutForTesting(std::chrono::milliseconds timeout);

}  // namespace tidewell::app
