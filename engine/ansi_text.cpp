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

// Code points the handset uses that the PC text cannot show: one space each.
constexpr std::array<char32_t, 15> kShownAsSpace = {0x0393, 0x0394, 0x0398, 0x039B, 0x039E,
                                                    0x03A0, 0x03A3, 0x03A6, 0x03A8, 0x03A9,
                                                    0x25B2, 0x25B6, 0x25BC, 0x25C0, 0x2713};

bool IsContinuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

struct Decoded {
  char32_t codePoint;
  size_t length;
};

// A well-formed two- or three-byte sequence at the start of `text`.
std::optional<Decoded> DecodeSequence(std::string_view text) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  if (text.size() >= 2 && (byte(0) & 0xE0) == 0xC0 && IsContinuation(byte(1))) {
    return Decoded{char32_t((byte(0) & 0x1F) << 6 | (byte(1) & 0x3F)), 2};
  }
  if (text.size() >= 3 && (byte(0) & 0xF0) == 0xE0 && IsContinuation(byte(1)) && IsContinuation(byte(2))) {
    return Decoded{char32_t((byte(0) & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F)), 3};
  }
  return std::nullopt;
}

// The replacement text of a code point at or above U+0080; nullopt when unmapped.
std::optional<char> MapCodePoint(char32_t cp) {
  switch (cp) {
    case 0x81: case 0x8D: case 0x8E: case 0x8F: case 0x90: case 0x9D: case 0x9E:
      return static_cast<char>(cp);
    default: break;
  }
  if (cp >= 0xA0 && cp <= 0xFF) return static_cast<char>(cp);
  for (size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] != 0 && kHighControls[i] == cp) return static_cast<char>(0x80 + i);
  }
  for (char32_t space : kShownAsSpace) {
    if (space == cp) return ' ';
  }
  return std::nullopt;
}

}  // namespace

char16_t Windows1252ToUtf16(uint8_t byte) {
  if (byte < 0x80 || byte >= 0xA0) return byte;
  const char16_t mapped = kHighControls[byte - 0x80];
  return mapped != 0 ? mapped : char16_t{byte};
}

std::string Utf8ToWindows1252(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    const auto byte = static_cast<uint8_t>(utf8[i]);
    if (byte < 0x80) {
      if (byte >= 0x20 || byte == '\r' || byte == '\n') out.push_back(static_cast<char>(byte));
      ++i;
      continue;
    }
    const auto sequence = DecodeSequence(utf8.substr(i));
    const auto mapped = sequence ? MapCodePoint(sequence->codePoint) : std::nullopt;
    if (mapped) {
      out.push_back(*mapped);
      i += sequence->length;
    } else {
      out.push_back(' ');
      ++i;
    }
  }
  return out;
}

}  // namespace wirelet
