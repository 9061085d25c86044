/*
 * Copies held bytes from the front and shrinks the view by each copy, so reading at the end
 * returns 0.
 */
#include "service/formats/byte_source.h"

#include <algorithm>
#include <cstring>

namespace tidewell::formats {

size_t MemoryByteSource::Read(char* buffer, size_t capacity) {
  const size_t count = std::min(capacity, bytes_.size());
  if (count > 0) std::memcpy(buffer, bytes_.data(), count);
  bytes_.remove_prefix(count);
  return count;
}

}  // namespace tidewell::formats
