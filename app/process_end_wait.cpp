/*
 * Opens a Linux pidfd on a process id and waits on it with poll, so the end of a process that is
 * not our child can be awaited for a bounded time. The descriptor lives as long as the handle and
 * is closed by its destructor.
 */
#include "app/process_end_wait.h"

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace tidewell::app {

CProcessHandle::CProcessHandle(int pid) {
  if (pid <= 0) return;
  // When SYS_pidfd_open fails, for a vanished process or one that may not be watched, m_nFile
  // stays -1 and every wait returns Failed.
  const long file = syscall(SYS_pidfd_open, pid, 0);
  if (file >= 0) m_nFile = static_cast<int>(file);
}

CProcessHandle::~CProcessHandle() {
  if (m_nFile >= 0) close(m_nFile);
}

ProcessWait CProcessHandle::WaitForEnd(std::chrono::milliseconds timeout) const {
  if (m_nFile < 0) return ProcessWait::Failed;
  // Clamps into poll's int range: -5 ms becomes 0, an immediate check, and 3,000,000,000 ms
  // becomes INT_MAX.
  const long long limited = timeout.count() < 0 ? 0 : timeout.count() > INT_MAX ? INT_MAX : timeout.count();
  pollfd watched{m_nFile, POLLIN, 0};
  // A pidfd becomes readable when its process ends.
  int ready = 0;
  // A signal interrupting poll restarts it with the full timeout again.
  do {
    ready = poll(&watched, 1, static_cast<int>(limited));
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return ProcessWait::Failed;
  return ready == 0 ? ProcessWait::TimedOut : ProcessWait::Ended;
}

}  // namespace tidewell::app
