// Streams a file the user chose to send, as it is on disk, refusing anything
// but a regular file (a device or FIFO would never end, or block).
#pragma once

#include <cstdint>
#include <filesystem>

#include "service/formats/byte_source.h"

namespace tidewell::service {

class RegularFileSource final : public formats::ByteSource {
 public:
  RegularFileSource() = default;
  ~RegularFileSource() override;
  RegularFileSource(const RegularFileSource&) = delete;
  RegularFileSource& operator=(const RegularFileSource&) = delete;

  // False with Error() set: the system error number, EISDIR for a folder,
  // EINVAL for anything else that is no regular file.
  bool Open(const std::filesystem::path& path);
  size_t Read(char* buffer, size_t capacity) override;

  // Size when opened.
  uint64_t Size() const { return size_; }
  // A read error ends the source early; Error() then is non-zero.
  int Error() const { return error_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  int error_ = 0;
};

}  // namespace tidewell::service
