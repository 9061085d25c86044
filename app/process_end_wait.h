// Waiting, for a bounded time, for a process that is not our child to end.
#pragma once

#include <chrono>

namespace tidewell::app {

enum class ProcessWait { Ended, TimedOut, Failed };

// A handle on a running process (a Linux pidfd), so that a recycled process
// id is never mistaken for the process we watch.
class CProcessHandle {
 public:
  // Opens pid; IsOpen is false when it no longer exists or may not be watched.
  explicit CProcessHandle(int pid);
  ~CProcessHandle();
  CProcessHandle(const CProcessHandle&) = delete;
  CProcessHandle& operator=(const CProcessHandle&) = delete;

  bool IsOpen() const { return m_nFile >= 0; }
  ProcessWait WaitForEnd(std::chrono::milliseconds timeout) const;

 private:
  int m_nFile = -1;
};

}  // namespace tidewell::app
