// Streams a working file to the format readers the way the handset's objects
// are read on the PC: in Windows text mode, "\r\n" arriving as "\n".
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "service/formats/byte_source.h"

namespace tidewell::service {

class TextFileByteSource final : public formats::ByteSource {
 public:
  TextFileByteSource() = default;
  ~TextFileByteSource() override;
  TextFileByteSource(const TextFileByteSource&) = delete;
  TextFileByteSource& operator=(const TextFileByteSource&) = delete;

  // False with Error() set when the file cannot be opened or sized.
  bool Open(const std::filesystem::path& path);
  size_t Read(char* buffer, size_t capacity) override;

  // Size on disk when opened.
  int64_t Size() const { return size_; }
  // A read error ends the source early; Error() then is non-zero.
  int Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  int64_t size_ = 0;
  int error_ = 0;
  bool heldCarriageReturn_ = false;
};

}  // namespace tidewell::service
