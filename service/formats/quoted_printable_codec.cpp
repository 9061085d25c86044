#include "service/formats/quoted_printable_codec.h"

#include <array>
#include <cstring>

namespace tidewell::formats {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// What the encoder writes for each byte: the byte itself or "=XX", padded
// to four characters so that every byte is one 4-byte copy and the length
// decides how far the output moves (no branch on the byte's kind).
struct EncodeTable {
  std::array<std::array<char, 4>, 256> text{};
  std::array<uint8_t, 256> length{};
  constexpr EncodeTable() {
    for (size_t c = 0; c < 256; ++c) {
      const bool literal = c == '\t' || (c >= ' ' && c <= '<') || (c >= '>' && c <= '~');
      if (literal) {
        text[c] = {static_cast<char>(c), '\0', '\0', '\0'};
        length[c] = 1;
      } else {
        text[c] = {'=', kHexDigits[c >> 4], kHexDigits[c & 15], '\0'};
        length[c] = 3;
      }
    }
  }
};
constexpr EncodeTable kEncode;

inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

inline char* EncodeByte(uint8_t c, char* out) {
  std::memcpy(out, kEncode.text[c].data(), 4);  // the size bound leaves room for the pad
  return out + kEncode.length[c];
}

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

// Copies the bytes before the next "=" (or all) to `out`, eight at a time:
// whole words are stored and the first "=" is found by its position in the
// word, so runs of any length cost no mispredicted branch per byte. Stores
// may reach eight bytes past the copied ones, within the output bound.
inline const char* CopyUpToEscape(const char* in, const char* end, uint8_t*& out) {
  while (end - in >= 8) {
    uint64_t word;
    std::memcpy(&word, in, sizeof word);
    std::memcpy(out, &word, sizeof word);
    const uint64_t x = word ^ 0x3D3D3D3D3D3D3D3DULL;  // zero where a byte is "="
    const uint64_t found = (x - 0x0101010101010101ULL) & ~x & 0x8080808080808080ULL;
    if (found == 0) {
      in += 8;
      out += 8;
      continue;
    }
    const auto plain = static_cast<size_t>(__builtin_ctzll(found) / 8);
    out += plain;
    return in + plain;
  }
  while (in < end && *in != '=') *out++ = static_cast<uint8_t>(*in++);
  return in;
}

}  // namespace

char* QuotedPrintableEncoder::Encode(const uint8_t* in, const uint8_t* end, char* out,
                                     int& linePosition, bool flush) {
  // The current line began `carried` characters before `lineBegin`: the line
  // position is derived from the output instead of counted per byte.
  char* lineBegin = out;
  int carried = linePosition;
  bool carriedBlank = lastWasBlank_ && carried > 0;
  const auto lastWrittenIsBlank = [&] { return out > lineBegin ? IsBlank(out[-1]) : carriedBlank; };
  // A full stop is encoded at the start of a line only.
  const auto encodeLeadingFullStop = [&] {
    if (in < end && *in == '.') {
      std::memcpy(out, "=2E", 3);
      out += 3;
      ++in;
    }
  };
  if (carried == 0) encodeLeadingFullStop();

  while (in < end) {
    const uint8_t c = *in++;
    if (c != '\n') {
      out = EncodeByte(c, out);
      continue;
    }
    if (lastWrittenIsBlank()) {
      *out++ = '=';
      *out++ = '\n';
    }
    *out++ = '\n';
    lineBegin = out;
    carried = 0;
    carriedBlank = false;
    encodeLeadingFullStop();
  }
  const bool blank = lastWrittenIsBlank();
  int position = carried + static_cast<int>(out - lineBegin);
  if (flush && position > 0) {
    *out++ = '=';
    *out++ = '\n';
    position = 0;
  }
  linePosition = position;
  lastWasBlank_ = position > 0 && blank;
  return out;
}

uint8_t* QuotedPrintableDecoder::Decode(const char* in, const char* end, uint8_t* out,
                                        bool flush) {
  for (;;) {
    if (heldCount_ == 0) {
      in = CopyUpToEscape(in, end, out);
      if (in == end) break;
      // The common escapes, complete within this input, without the state.
      if (end - in >= 3) {
        const int high = HexValue(in[1]);
        const int low = HexValue(in[2]);
        if ((high | low) >= 0) {
          const auto byte = static_cast<uint8_t>(high * 16 + low);
          *out = byte;
          out += byte != '\r';  // a decoded carriage return is dropped
          in += 3;
          continue;
        }
      }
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
