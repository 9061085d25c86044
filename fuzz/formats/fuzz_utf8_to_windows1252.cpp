// UTF-8 to Windows-1252 on arbitrary bytes: the same result as a plain
// byte-by-byte reading of the conversion rules, never longer than the input,
// and its output survives the way to UTF-8 and back unchanged; Latin-1 text
// comes back exactly; names made of any bytes are well-formed UTF-8.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/formats/code_page.h"

using namespace tidewell::formats;

namespace {

// The rules read as simply as possible, to check the table-driven converter.
std::string Reference(std::string_view text) {
  struct Sequence {
    const char* bytes;
    char result;
  };
  static const Sequence kSequences[] = {
      {"\xC5\x92", '\x8C'}, {"\xC5\x93", '\x9C'}, {"\xC5\xA0", '\x8A'}, {"\xC5\xA1", '\x9A'},
      {"\xC5\xB8", '\x9F'}, {"\xC6\x92", '\x83'}, {"\xCB\x86", '\x88'}, {"\xCB\x9C", '\x98'},
      {"\xE2\x80\x93", '\x96'}, {"\xE2\x80\x94", '\x97'}, {"\xE2\x80\x98", '\x91'},
      {"\xE2\x80\x99", '\x92'}, {"\xE2\x80\x9A", '\x82'}, {"\xE2\x80\x9C", '\x93'},
      {"\xE2\x80\x9D", '\x94'}, {"\xE2\x80\x9E", '\x84'}, {"\xE2\x80\xA0", '\x86'},
      {"\xE2\x80\xA1", '\x87'}, {"\xE2\x80\xA2", '\x95'}, {"\xE2\x80\xA6", '\x85'},
      {"\xE2\x80\xB0", '\x89'}, {"\xE2\x80\xB9", '\x8B'}, {"\xE2\x80\xBA", '\x9B'},
      {"\xE2\x82\xAC", '\x80'}, {"\xE2\x84\xA2", '\x99'}, {"\xE2\x96\xB2", ' '},
      {"\xE2\x96\xB6", ' '}, {"\xE2\x96\xBC", ' '}, {"\xE2\x97\x80", ' '}, {"\xE2\x9C\x93", ' '}};
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    const auto b = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (b == '\n' || b == '\r' || (b >= 0x20 && b < 0x80)) {
      out += static_cast<char>(b);
      ++i;
      continue;
    }
    if (b < 0x80) {
      ++i;
      continue;
    }
    if (b == 0xC2 && (next == 0x81 || next == 0x8D || next == 0x8E || next == 0x8F || next == 0x90 ||
                      next == 0x9D || next == 0x9E || (next >= 0xA0 && next <= 0xBF))) {
      out += static_cast<char>(next);
      i += 2;
      continue;
    }
    if (b == 0xC3 && next >= 0x80 && next <= 0xBF) {
      out += static_cast<char>(next + 0x40);
      i += 2;
      continue;
    }
    if (b == 0xCE && (next == 0x93 || next == 0x94 || next == 0x98 || next == 0x9B || next == 0x9E ||
                      next == 0xA0 || next == 0xA3 || next == 0xA6 || next == 0xA8 || next == 0xA9)) {
      out += ' ';
      i += 2;
      continue;
    }
    bool matched = false;
    for (const Sequence& sequence : kSequences) {
      const std::string_view bytes = sequence.bytes;
      if (text.substr(i, bytes.size()) == bytes) {
        out += sequence.result;
        i += bytes.size();
        matched = true;
        break;
      }
    }
    if (!matched) {
      out += ' ';
      ++i;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string converted = Utf8ToWindows1252(text);
  if (converted != Reference(text)) std::abort();
  if (converted.size() > text.size()) std::abort();
  const std::string utf8 = Windows1252ToUtf8(converted);
  if (utf8.size() > converted.size() * 3) std::abort();
  if (Utf8ToWindows1252(utf8) != converted) std::abort();
  IsNonAsciiUtf8(text);
  // Text labelled ISO-8859-1 after conversion must come back unchanged.
  if (IsLatin1Utf8(text) && Windows1252ToUtf8(converted) != text) std::abort();
  // Names made from any bytes are well-formed UTF-8, and UTF-8 stays as it is.
  const std::string asUtf8 = TextAsUtf8(text);
  const bool ascii = std::all_of(asUtf8.begin(), asUtf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii && !IsNonAsciiUtf8(asUtf8)) std::abort();
  if (TextAsUtf8(asUtf8) != asUtf8) std::abort();
  if (IsNonAsciiUtf8(text) && asUtf8 != text) std::abort();
  std::string cut = asUtf8;
  CutToCharacters(cut, size % 7);
  if (!asUtf8.starts_with(cut) || TextAsUtf8(cut) != cut) std::abort();
  return 0;
}
