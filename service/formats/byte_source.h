// A forward-only source of bytes for the readers that stream records out of a
// larger object (the working file of a receive, the source file of a send).
// The caller keeps the source alive while a reader uses it.
#pragma once

#include <cstddef>
#include <string_view>

namespace tidewell::formats {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // Copies up to `capacity` bytes to `buffer` and returns how many; 0 means
  // the end of the source (or a read error the implementation records).
  virtual size_t Read(char* buffer, size_t capacity) = 0;
};

// Reads from bytes held in memory; does not copy them, so the bytes must
// outlive the source.
class MemoryByteSource final : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  size_t Read(char* buffer, size_t capacity) override;

 private:
  std::string_view bytes_;
};

}  // namespace tidewell::formats
