// The PC-side files of a transfer. Every failure keeps the system error
// number (errno) for the caller's detail value.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

namespace wirelet {

class LocalFile {
 public:
  enum class Mode {
    Read,          // existing file only
    Create,        // always a new, empty file, replacing the name (never what a link points to)
    OpenOrCreate,  // existing or new file, never through a symbolic link; writes go to its end
  };

  LocalFile() = default;
  ~LocalFile();
  LocalFile(const LocalFile&) = delete;
  LocalFile& operator=(const LocalFile&) = delete;

  bool Open(const std::string& path, Mode mode);
  bool IsOpen() const { return file_ != nullptr; }
  // Writes all bytes at the end of the file and flushes them, so that a full
  // disk is reported by the write that ran into it.
  bool Append(std::span<const uint8_t> bytes);
  // Reads up to bytes.size() bytes; -1 on failure.
  int64_t Read(std::span<uint8_t> bytes);
  bool Seek(uint64_t offset);
  int64_t Tell();
  // Size in bytes, position unchanged; -1 on failure.
  int64_t Size();
  bool Close();

  int Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

// 0 when the file is gone afterwards (also when it was never there), else the
// system error number.
int RemoveFileIfPresent(const std::string& path);
// 0 when removed, else the system error number (ENOENT included).
int RemoveFile(const std::string& path);
bool FileExists(const std::string& path);

}  // namespace wirelet
