/*
 * Turns PC text into UTF-16 and cleans handset titles for list text. TextToUtf16 walks the bytes:
 * DecodeSequence accepts one well-formed multi-byte UTF-8 sequence, AppendUtf16 writes it as one
 * or two units, and any other byte goes through Windows1252ToUtf16.
 */
#include "engine/ansi_text.h"

#include <array>
#include <optional>

namespace wirelet {
namespace {

// Windows-1252 bytes 0x80..0x9F; 0 marks the undefined ones.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0,      0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0,      0x0178};

// UTF-8 continuation bytes have the form 10xxxxxx.
bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

struct Decoded {
  char32_t codePoint;
  size_t length;
};

// The well-formed UTF-8 sequence of two to four bytes at the start of
// `text` (no overlong forms, no surrogates, nothing above U+10FFFF).
std::optional<Decoded> DecodeSequence(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(0);
  size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  // Leads 0xC0 and 0xC1 would only start overlong two-byte forms, and leads above 0xF4 would pass
  // U+10FFFF, so both are refused here.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1Fu, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0Fu, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07u, minimum = 0x10000;
  } else {
    return std::nullopt;
  }
  if (text.size() < length) return std::nullopt;
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(byte(i))) return std::nullopt;
    code = code << 6 | (byte(i) & 0x3Fu);
  }
  // The minimum rejects overlong 3- and 4-byte forms: E0 80 80 would decode to 0, below 0x800, so
  // its bytes fall back to Windows-1252 one by one.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return Decoded{code, length};
}

constexpr char32_t kFirstSupplementary = 0x10000;
constexpr char16_t kHighSurrogate = 0xD800;
constexpr char16_t kLowSurrogate = 0xDC00;

void AppendUtf16(char32_t code, std::u16string& out) {
  if (code < kFirstSupplementary) {
    out.push_back(static_cast<char16_t>(code));
    return;
  }
  // U+1F600 gives offset 0xF600, high unit 0xD800+0x3D = 0xD83D and low unit 0xDC00+0x200 =
  // 0xDE00.
  const char32_t offset = code - kFirstSupplementary;
  out.push_back(static_cast<char16_t>(kHighSurrogate + (offset >> 10)));
  out.push_back(static_cast<char16_t>(kLowSurrogate + (offset & 0x3FF)));
}

}  // namespace

char16_t Windows1252ToUtf16(uint8_t byte) {
  // ASCII and 0xA0..0xFF keep their value as the code point.
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char16_t mapped = kHighControls[byte - 0x80];
  return mapped != 0 ? mapped : char16_t{byte};
}

std::u16string TextToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const auto byte = static_cast<uint8_t>(text[i]);
    // ASCII bytes skip decoding.
    const auto sequence = byte < 0x80 ? std::nullopt : DecodeSequence(text.substr(i));
    if (sequence) {
      AppendUtf16(sequence->codePoint, out);
      i += sequence->length;
    } else {
      // A lone 0xE9 with no continuation bytes fails decoding and becomes U+00E9.
      out.push_back(Windows1252ToUtf16(byte));
      ++i;
    }
  }
  return out;
}

std::string ListText(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (const char c : utf8) {
    const auto byte = static_cast<uint8_t>(c);
    // Tabs and other controls go; multi-byte UTF-8 is untouched because all its bytes are at 0x80
    // or above.
    if (byte >= 0x20 || byte == '\r' || byte == '\n') out.push_back(c);
  }
  return out;
}

}  // namespace wirelet
