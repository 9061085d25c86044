/*
 * Opens a path without blocking, keeps the descriptor only when it names a regular file, records
 * its size at that moment, and then reads from it in chunks. The error field is sticky: once Open
 * or Read sets it, every later Read returns 0, so the caller sees an early end and must check
 * Error() to tell it from a true end of file.
 */
#include "service/regular_file_source.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tidewell::service {

RegularFileSource::~RegularFileSource() {
  if (fd_ >= 0) ::close(fd_);
}

bool RegularFileSource::Open(const std::filesystem::path& path) {
  // Opening never waits: a FIFO without a writer would block for good.
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) {
    error_ = errno;
    return false;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0) {
    error_ = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error_ = EISDIR;
  } else if (!S_ISREG(info.st_mode)) {
    error_ = EINVAL;
  }
  if (error_ != 0) {
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  size_ = static_cast<uint64_t>(info.st_size);
  return true;
}

size_t RegularFileSource::Read(char* buffer, size_t capacity) {
  if (fd_ < 0 || error_ != 0 || capacity == 0) return 0;
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, capacity);
    // A return of 0 from read is end of file; an interrupted read is retried instead of ending the
    // stream.
    if (got >= 0) return static_cast<size_t>(got);
    if (errno != EINTR) {
      error_ = errno;
      return 0;
    }
  }
}

}  // namespace tidewell::service
