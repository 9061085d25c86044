/*
 * Wraps a POSIX descriptor in a stdio stream so transfers can read, append and seek, and records
 * errno on every failure for the caller's detail value. OpenDescriptor picks the open flags for
 * each mode, Open turns the descriptor into a stream, and the other members work on that stream.
 * The free functions remove or probe paths through std::filesystem.
 */
#include "engine/local_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace wirelet {

LocalFile::~LocalFile() {
  if (file_ != nullptr) std::fclose(file_);
}

namespace {

constexpr int kWriteFlags = O_WRONLY | O_NOFOLLOW | O_CLOEXEC;
constexpr mode_t kNewFileMode = 0666;

// Files the engine writes are never reached through a symbolic link: a new
// file replaces whatever name stood there (a link is removed, not followed)
// and is created exclusively, so it is the engine's own.
int OpenDescriptor(const std::string& path, LocalFile::Mode mode) {
  switch (mode) {
    case LocalFile::Mode::Read:
      return ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    case LocalFile::Mode::Create:
      // If the name reappears between unlink and open, O_EXCL makes the open fail rather than
      // write into that file; O_NOFOLLOW refuses a link at the final name.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) return -1;
      return ::open(path.c_str(), kWriteFlags | O_CREAT | O_EXCL, kNewFileMode);
    case LocalFile::Mode::OpenOrCreate:
      return ::open(path.c_str(), kWriteFlags | O_CREAT | O_APPEND, kNewFileMode);
  }
  errno = EINVAL;
  return -1;
}

}  // namespace

bool LocalFile::Open(const std::string& path, Mode mode) {
  if (file_ != nullptr) Close();
  // errno is cleared so that a failure which sets no errno is reported as EIO rather than a stale
  // number.
  errno = 0;
  const int fd = OpenDescriptor(path, mode);
  if (fd >= 0) {
    file_ = ::fdopen(fd, mode == Mode::Read ? "rb" : mode == Mode::Create ? "wb" : "ab");
    // The stream did not take over the descriptor, so it is closed here.
    if (file_ == nullptr) ::close(fd);
  }
  if (file_ == nullptr) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

bool LocalFile::Append(std::span<const uint8_t> bytes) {
  if (file_ == nullptr) {
    error_ = EBADF;
    return false;
  }
  if (bytes.empty()) return true;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size() || std::fflush(file_) != 0) {
    error_ = errno != 0 ? errno : EIO;
    return false;
  }
  return true;
}

int64_t LocalFile::Read(std::span<uint8_t> bytes) {
  if (file_ == nullptr) {
    error_ = EBADF;
    return -1;
  }
  errno = 0;
  const size_t got = std::fread(bytes.data(), 1, bytes.size(), file_);
  // A short count without the stream's error flag means end of file, so 0 is returned once the
  // whole file has been read.
  if (got < bytes.size() && std::ferror(file_) != 0) {
    error_ = errno != 0 ? errno : EIO;
    return -1;
  }
  return static_cast<int64_t>(got);
}

bool LocalFile::Seek(uint64_t offset) {
  if (file_ == nullptr || fseeko(file_, static_cast<off_t>(offset), SEEK_SET) != 0) {
    error_ = file_ == nullptr ? EBADF : errno;
    return false;
  }
  return true;
}

int64_t LocalFile::Tell() {
  const off_t at = file_ == nullptr ? -1 : ftello(file_);
  if (at < 0) error_ = file_ == nullptr ? EBADF : errno;
  return at;
}

int64_t LocalFile::Size() {
  const int64_t at = Tell();
  // The position is saved, the end position is read as the size, and then the position is
  // restored. Tell catches a closed file first, so fseeko never sees null.
  if (at < 0 || fseeko(file_, 0, SEEK_END) != 0) return -1;
  const int64_t size = Tell();
  if (!Seek(static_cast<uint64_t>(at))) return -1;
  return size;
}

bool LocalFile::Close() {
  if (file_ == nullptr) return true;
  errno = 0;
  const bool closed = std::fclose(file_) == 0;
  // fclose releases the stream even when it fails, so the pointer is cleared either way.
  file_ = nullptr;
  if (!closed) error_ = errno != 0 ? errno : EIO;
  return closed;
}

int RemoveFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::remove(path, error)) return 0;
  // remove returns false with no error when nothing was there, and that case is reported as
  // ENOENT.
  return error ? error.value() : ENOENT;
}

int RemoveFileIfPresent(const std::string& path) {
  const int error = RemoveFile(path);
  return error == ENOENT ? 0 : error;
}

bool FileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace wirelet
