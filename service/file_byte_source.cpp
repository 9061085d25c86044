#include "service/file_byte_source.h"

#include <cerrno>
#include <cstring>

namespace tidewell::service {

TextFileByteSource::~TextFileByteSource() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextFileByteSource::Open(const std::filesystem::path& path) {
  file_ = std::fopen(path.c_str(), "rbe");
  if (file_ == nullptr) {
    error_ = errno;
    return false;
  }
  if (std::fseek(file_, 0, SEEK_END) != 0) {
    error_ = errno;
    return false;
  }
  const long size = std::ftell(file_);
  if (size < 0) {
    error_ = errno;
    return false;
  }
  size_ = size;
  std::rewind(file_);
  return true;
}

size_t TextFileByteSource::Read(char* buffer, size_t capacity) {
  if (file_ == nullptr || capacity == 0) return 0;
  size_t filled = 0;
  while (filled == 0) {
    size_t got = 0;
    if (heldCarriageReturn_) {
      buffer[0] = '\r';
      got = 1;
      heldCarriageReturn_ = false;
    }
    got += std::fread(buffer + got, 1, capacity - got, file_);
    if (got == 0) {
      if (std::ferror(file_)) error_ = errno != 0 ? errno : EIO;
      return 0;
    }
    // A "\r" at the end of the chunk may pair with a "\n" of the next one.
    if (capacity > 1 && buffer[got - 1] == '\r' && !std::feof(file_)) {
      heldCarriageReturn_ = true;
      --got;
    }
    for (size_t i = 0; i < got; ++i) {
      if (buffer[i] == '\r' && i + 1 < got && buffer[i + 1] == '\n') continue;
      buffer[filled++] = buffer[i];
    }
  }
  return filled;
}

}  // namespace tidewell::service
