/*
 * Keeps one running instance per user by holding an exclusive flock on a lock file. The lock lasts
 * as long as the file stays open. Acquire opens the file and takes the lock without waiting, while
 * Release and the destructor unlock it and close the file.
 */
#include "app/single_instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/state_folder.h"

namespace tidewell::app {

namespace {
constexpr mode_t kLockFileMode = 0600;
}

CSingleInstanceLock::~CSingleInstanceLock() { Release(); }

std::filesystem::path CSingleInstanceLock::DefaultPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative XDG_RUNTIME_DIR is ignored, and the state folder is used instead.
  if (runtime != nullptr && runtime[0] == '/') return std::filesystem::path(runtime) / kInstanceLockName;
  const std::filesystem::path state = StateFolder();
  return state.empty() ? std::filesystem::path() : state / kInstanceLockName;
}

InstanceLockResult CSingleInstanceLock::Acquire(const std::filesystem::path& path) {
  if (IsHeld()) return InstanceLockResult::Acquired;
  if (path.empty()) return InstanceLockResult::Failed;  // no private place for it
  std::error_code error;
  // A failure here is not checked; open then fails when the folder is missing.
  std::filesystem::create_directories(path.parent_path(), error);
  // O_NOFOLLOW makes open fail if the last path component is a symbolic link.
  const int file = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, kLockFileMode);
  if (file < 0) return InstanceLockResult::Failed;
  int result = 0;
  do {
    result = ::flock(file, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // errno is read before close can change it; EWOULDBLOCK means another process holds the lock.
    const bool held = errno == EWOULDBLOCK;
    ::close(file);
    return held ? InstanceLockResult::HeldElsewhere : InstanceLockResult::Failed;
  }
  // The descriptor stays open, because closing it would release the lock.
  m_nFile = file;
  return InstanceLockResult::Acquired;
}

void CSingleInstanceLock::Release() {
  if (m_nFile < 0) return;
  ::flock(m_nFile, LOCK_UN);
  ::close(m_nFile);
  m_nFile = -1;
}

}  // namespace tidewell::app
