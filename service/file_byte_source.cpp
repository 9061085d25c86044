#include "service/file_byte_source.h"

#include <cerrno>
#include <cstring>

namespace tidewell::service {
namespace {

// Drops each "\r" that comes right before a "\n" in [buffer, buffer + count),
// moving the runs between them down in blocks; returns the count left.
size_t DropCarriageReturnsBeforeLineFeeds(char* buffer, size_t count) {
  const char* const end = buffer + count;
  const char* run = buffer;   // start of the run not yet moved down
  const char* scan = buffer;  // where the search for the next "\r" goes on
  char* out = buffer;
  while (scan < end) {
    const auto* cr = static_cast<const char*>(std::memchr(scan, '\r', static_cast<size_t>(end - scan)));
    if (cr == nullptr) break;
    scan = cr + 1;
    if (scan == end || *scan != '\n') continue;  // a lone "\r" stays
    const auto length = static_cast<size_t>(cr - run);
    if (out != run) std::memmove(out, run, length);
    out += length;
    run = scan;
  }
  const auto length = static_cast<size_t>(end - run);
  if (out != run) std::memmove(out, run, length);
  return static_cast<size_t>(out + length - buffer);
}

}  // namespace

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
    // A "\r" at the end of the chunk may pair with a "\n" of the next one;
    // after a read error there is no next one.
    if (capacity > 1 && buffer[got - 1] == '\r' && !std::feof(file_) && !std::ferror(file_)) {
      heldCarriageReturn_ = true;
      --got;
    }
    filled = DropCarriageReturnsBeforeLineFeeds(buffer, got);
  }
  return filled;
}

}  // namespace tidewell::service
