// Ctrl-C during a transfer: SIGINT and SIGTERM are blocked in every thread
// (BlockStopSignals, before any thread starts) and a watcher thread waits for
// them; on one it prints a line and calls the service's AbortIF, and the
// transfer then ends cleanly with its own result.
#pragma once

#include <atomic>
#include <thread>

#include "service/ferrant_api.h"

namespace tidewell::cli {

// Call first in main: threads started later inherit the mask.
bool BlockStopSignals();

// Whether Ctrl-C (or SIGTERM) came while no transfer was watching; takes it.
bool TakePendingStopSignal();

class AbortOnSignal {
 public:
  AbortOnSignal(FerrantAbortFunction abort, bool quiet);
  ~AbortOnSignal();
  AbortOnSignal(const AbortOnSignal&) = delete;
  AbortOnSignal& operator=(const AbortOnSignal&) = delete;

  bool Caught() const { return caught_.load(); }

 private:
  void Watch();

  FerrantAbortFunction abort_;
  bool quiet_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> caught_{false};
  std::thread watcher_;
};

}  // namespace tidewell::cli
