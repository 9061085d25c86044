/*
 * Opens an existing regular file read-write without following a symbolic link at its name, reads
 * it whole, decodes it from Windows text and splits it into lines, then lets the caller rewrite it
 * in place through the same descriptor. The expected order is Open, ReadLines, Truncate, one or
 * more Write, Flush, then Close. Each failure stores its errno in error_, mostly through Fail(),
 * which must run before any other call can change errno.
 */
#include "platform/work_text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/file_bytes.h"
#include "platform/text_mode_file.h"

namespace tidewell {

int WorkTextFile::CreateEmpty(const std::filesystem::path& path) {
  // O_NOFOLLOW makes the open fail when the name itself is a symbolic link; O_TRUNC empties an
  // existing regular file; 0666 is narrowed by the umask.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return errno;
  // A failing close is reported as the result even though the file now exists.
  return ::close(fd) == 0 ? 0 : errno;
}

int WorkTextFile::Remove(const std::filesystem::path& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

WorkTextFile::~WorkTextFile() { Close(); }

bool WorkTextFile::Fail() {
  error_ = errno;
  return false;
}

bool WorkTextFile::Open(const std::filesystem::path& path) {
  Close();
  // Without O_CREAT the file must already exist; O_RDWR lets the one descriptor serve both the
  // read and the later rewrite.
  fd_ = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd_ < 0) return Fail();
  struct stat info {};
  int error = 0;
  if (::fstat(fd_, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    // A folder is refused with EISDIR and any other non-regular file with EINVAL, and the
    // descriptor is closed so IsOpen() stays false.
    error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  }
  if (error != 0) {
    error_ = error;
    ::close(fd_);
    fd_ = -1;
    return false;
  }
  error_ = 0;
  return true;
}

long long WorkTextFile::Size() {
  struct stat info {};
  if (fd_ < 0) {
    error_ = EBADF;
    return -1;
  }
  if (::fstat(fd_, &info) != 0) {
    Fail();
    return -1;
  }
  return static_cast<long long>(info.st_size);
}

bool WorkTextFile::ReadLines(std::vector<std::string>& lines, size_t maxBytes) {
  lines.clear();
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  // Rewinds first, so the lines always come from the start of the file, even after earlier reads
  // or writes.
  if (::lseek(fd_, 0, SEEK_SET) < 0) return Fail();
  std::string bytes;
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return Fail();
    }
    if (got == 0) break;
    // The check runs before appending, so the buffer never grows past maxBytes: with maxBytes 100
    // and 90 bytes held, a further chunk of 20 fails with EFBIG and leaves `lines` empty.
    if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
      error_ = EFBIG;
      return false;
    }
    bytes.append(buffer, static_cast<size_t>(got));
  }
  const std::string text = DecodeWindowsText(bytes);
  size_t start = 0;
  // "a\nb" gives "a" and "b"; "a\n" gives only "a"; "a\n\nb" keeps the empty middle line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

bool WorkTextFile::Truncate() {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  // ftruncate does not move the file offset, so the seek to 0 is what keeps the next Write from
  // starting at the old offset, past the new end.
  if (::lseek(fd_, 0, SEEK_SET) < 0 || ::ftruncate(fd_, 0) != 0) return Fail();
  return true;
}

bool WorkTextFile::Write(std::string_view text) {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  if (const int error = WriteAll(fd_, EncodeWindowsText(text)); error != 0) {
    error_ = error;
    return false;
  }
  return true;
}

bool WorkTextFile::Flush() {
  if (fd_ < 0) {
    error_ = EBADF;
    return false;
  }
  return ::fsync(fd_) == 0 ? true : Fail();
}

bool WorkTextFile::Close() {
  // Closing a file that is not open succeeds, so the destructor and Open can always call this.
  if (fd_ < 0) return true;
  const int result = ::close(fd_);
  // The descriptor is cleared before the result is checked, so a failed close is never retried on
  // the same number.
  fd_ = -1;
  return result == 0 ? true : Fail();
}

}  // namespace tidewell
