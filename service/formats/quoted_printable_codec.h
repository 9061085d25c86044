// Streaming quoted-printable as exchanged with the handset.
//
// Encoder: tab, " " to "<" and ">" to "~" stay as they are, except a "." at
// the start of a line; every other byte (including "=", "\r" and 0x7F and
// above) becomes "=XX" with upper-case hex. A "\n" stays a "\n"; when a blank
// or tab was written just before it, a soft break "=\n" comes first so the
// blank survives. No soft breaks are inserted for length. Flushing a
// non-empty line ends it with a soft break.
//
// Decoder: "=XX" (either case) gives that byte, except that a decoded "\r"
// is dropped; "=\n" and "=\r\n" are soft breaks; every other byte is copied.
// An "=" that is not followed by two hex digits nor a line break is copied as
// a plain "=" and the bytes after it are read normally. An "=" with fewer than
// two characters after it at the end of the (flushed) input gives nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tidewell::formats {

constexpr size_t QuotedPrintableEncodedSizeBound(size_t inputBytes) { return inputBytes * 3 + 2; }

class QuotedPrintableEncoder {
 public:
  // Encodes [begin, end) to `out` and returns the position after the last
  // character written. `linePosition` is read and written back, so a caller
  // can continue a line across calls (0 = at the start of a line).
  // `out` must have room for QuotedPrintableEncodedSizeBound(end - begin).
  char* Encode(const uint8_t* begin, const uint8_t* end, char* out, int& linePosition, bool flush);

 private:
  bool lastWasBlank_ = false;
};

class QuotedPrintableDecoder {
 public:
  // Decodes [begin, end) to `out` and returns the position after the last
  // byte written. `out` must have room for end - begin + 2 bytes, which the
  // decoder may use whole as scratch. An "=" whose meaning depends on the
  // next call's input is held back unless `flush`.
  uint8_t* Decode(const char* begin, const char* end, uint8_t* out, bool flush);

 private:
  char held_[2] = {0, 0};  // an "=" and at most one character after it
  int heldCount_ = 0;
};

// One-shot helpers.
std::string QuotedPrintableEncode(std::string_view bytes, bool flush);
std::string QuotedPrintableDecode(std::string_view text);

}  // namespace tidewell::formats
