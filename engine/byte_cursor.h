// Reads big-endian values from bytes that came from outside. The first read
// past the end sets a sticky failure; later reads return zeros, so a parser
// checks Ok() once after a group of reads instead of after every one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace wirelet {

class ByteCursor {
 public:
  explicit ByteCursor(std::span<const uint8_t> data) : data_(data) {}

  uint8_t U8() {
    if (!Have(1)) return 0;
    return data_[offset_++];
  }

  uint16_t U16() {
    if (!Have(2)) return 0;
    const uint16_t value = static_cast<uint16_t>((data_[offset_] << 8) | data_[offset_ + 1]);
    offset_ += 2;
    return value;
  }

  uint32_t U32() {
    if (!Have(4)) return 0;
    const uint32_t value = (uint32_t{data_[offset_]} << 24) | (uint32_t{data_[offset_ + 1]} << 16) |
                           (uint32_t{data_[offset_ + 2]} << 8) | uint32_t{data_[offset_ + 3]};
    offset_ += 4;
    return value;
  }

  // The next `length` bytes, or an empty span (and failure) when fewer remain.
  std::span<const uint8_t> Bytes(size_t length) {
    if (!Have(length)) return {};
    const auto bytes = data_.subspan(offset_, length);
    offset_ += length;
    return bytes;
  }

  void Fail() { failed_ = true; }
  bool Ok() const { return !failed_; }
  bool AtEnd() const { return failed_ || offset_ >= data_.size(); }
  size_t Offset() const { return offset_; }
  size_t Remaining() const { return failed_ ? 0 : data_.size() - offset_; }

 private:
  bool Have(size_t length) {
    if (failed_ || data_.size() - offset_ < length) {
      failed_ = true;
      return false;
    }
    return true;
  }

  std::span<const uint8_t> data_;
  size_t offset_ = 0;
  bool failed_ = false;
};

inline void WriteU16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value >> 8);
  out[1] = static_cast<uint8_t>(value);
}

inline void WriteU32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value >> 24);
  out[1] = static_cast<uint8_t>(value >> 16);
  out[2] = static_cast<uint8_t>(value >> 8);
  out[3] = static_cast<uint8_t>(value);
}

}  // namespace wirelet
