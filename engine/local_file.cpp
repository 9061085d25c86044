#include "engine/local_file.h"

#include <cerrno>
#include <filesystem>
#include <system_error>

namespace wirelet {

LocalFile::~LocalFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool LocalFile::Open(const std::string& path, Mode mode) {
  if (file_ != nullptr) Close();
  const char* how = mode == Mode::Read ? "rbe" : mode == Mode::Create ? "wbe" : "abe";
  errno = 0;
  file_ = std::fopen(path.c_str(), how);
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
  if (at < 0 || fseeko(file_, 0, SEEK_END) != 0) return -1;
  const int64_t size = Tell();
  if (!Seek(static_cast<uint64_t>(at))) return -1;
  return size;
}

bool LocalFile::Close() {
  if (file_ == nullptr) return true;
  errno = 0;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!closed) error_ = errno != 0 ? errno : EIO;
  return closed;
}

int RemoveFile(const std::string& path) {
  std::error_code error;
  if (std::filesystem::remove(path, error)) return 0;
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
