#include "service/formats/quoted_printable_codec.h"

#include <array>
#include <cstring>

namespace tidewell::formats {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Bytes the encoder writes as they are (a "." only away from a line start).
struct LiteralTable {
  std::array<bool, 256> literal{};
  constexpr LiteralTable() {
    literal['\t'] = true;
    for (int c = ' '; c <= '<'; ++c) literal[static_cast<size_t>(c)] = true;
    for (int c = '>'; c <= '~'; ++c) literal[static_cast<size_t>(c)] = true;
  }
};
constexpr LiteralTable kLiterals;

constexpr int kNotHex = -1;
struct HexTable {
  std::array<int8_t, 256> value{};
  constexpr HexTable() {
    for (auto& v : value) v = kNotHex;
    for (int i = 0; i < 10; ++i) value[static_cast<size_t>('0' + i)] = static_cast<int8_t>(i);
    for (int i = 0; i < 6; ++i) {
      value[static_cast<size_t>('A' + i)] = static_cast<int8_t>(10 + i);
      value[static_cast<size_t>('a' + i)] = static_cast<int8_t>(10 + i);
    }
  }
};
constexpr HexTable kHex;

inline int HexValue(char c) { return kHex.value[static_cast<uint8_t>(c)]; }

}  // namespace

char* QuotedPrintableEncoder::Encode(const uint8_t* in, const uint8_t* end, char* out,
                                     int& linePosition, bool flush) {
  int position = linePosition;
  bool lastWasBlank = lastWasBlank_;
  for (; in < end; ++in) {
    const uint8_t c = *in;
    if (c == '\n') {
      if (lastWasBlank) {
        *out++ = '=';
        *out++ = '\n';
      }
      *out++ = '\n';
      position = 0;
      lastWasBlank = false;
    } else if (kLiterals.literal[c] && !(c == '.' && position == 0)) {
      *out++ = static_cast<char>(c);
      ++position;
      lastWasBlank = c == ' ' || c == '\t';
    } else {
      out[0] = '=';
      out[1] = kHexDigits[c >> 4];
      out[2] = kHexDigits[c & 15];
      out += 3;
      position += 3;
      lastWasBlank = false;
    }
  }
  if (flush && position > 0) {
    *out++ = '=';
    *out++ = '\n';
    position = 0;
    lastWasBlank = false;
  }
  linePosition = position;
  lastWasBlank_ = lastWasBlank;
  return out;
}

uint8_t* QuotedPrintableDecoder::Decode(const char* in, const char* end, uint8_t* out,
                                        bool flush) {
  for (;;) {
    if (heldCount_ == 0) {
      const auto* escape = static_cast<const char*>(std::memchr(in, '=', static_cast<size_t>(end - in)));
      const char* plainEnd = escape != nullptr ? escape : end;
      const auto plain = static_cast<size_t>(plainEnd - in);
      if (plain > 0) std::memcpy(out, in, plain);
      out += plain;
      in = plainEnd;
      if (in == end) break;
      held_[0] = *in++;
      heldCount_ = 1;
      continue;
    }
    if (in == end) break;
    const char c = *in++;
    if (heldCount_ == 1) {
      if (c == '\n') {
        heldCount_ = 0;  // soft break "=\n"
      } else if (c == '\r' || HexValue(c) != kNotHex) {
        held_[1] = c;
        heldCount_ = 2;
      } else {
        // Not an escape: the "=" is copied as it stands and the character
        // after it is read normally.
        *out++ = '=';
        heldCount_ = 0;
        --in;
      }
      continue;
    }
    heldCount_ = 0;
    if (held_[1] == '\r' && c == '\n') continue;  // soft break "=\r\n"
    if (held_[1] != '\r' && HexValue(c) != kNotHex) {
      const auto byte = static_cast<uint8_t>(HexValue(held_[1]) * 16 + HexValue(c));
      if (byte != '\r') *out++ = byte;  // a decoded carriage return is dropped
      continue;
    }
    // Not an escape: "=" and the held character are copied as they stand;
    // the held one is "\r" or a hex digit, so it cannot start an escape.
    *out++ = '=';
    *out++ = static_cast<uint8_t>(held_[1]);
    --in;
  }
  // An "=" with fewer than two characters after it at the end gives nothing.
  if (flush) heldCount_ = 0;
  return out;
}

std::string QuotedPrintableEncode(std::string_view bytes, bool flush) {
  std::string out(QuotedPrintableEncodedSizeBound(bytes.size()), '\0');
  QuotedPrintableEncoder encoder;
  int linePosition = 0;
  const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
  char* end = encoder.Encode(begin, begin + bytes.size(), out.data(), linePosition, flush);
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

std::string QuotedPrintableDecode(std::string_view text) {
  std::string out(text.size() + 2, '\0');
  QuotedPrintableDecoder decoder;
  auto* first = reinterpret_cast<uint8_t*>(out.data());
  uint8_t* end = decoder.Decode(text.data(), text.data() + text.size(), first, true);
  out.resize(static_cast<size_t>(end - first));
  return out;
}

}  // namespace tidewell::formats
