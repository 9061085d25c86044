#include "service/formats/code_page.h"

#include <array>
#include <cstdint>
#include <cerrno>
#include <cstring>

#include <iconv.h>

namespace tidewell::formats {
namespace {

// UTF-8 form of each Windows-1252 byte; length 0 means the byte is dropped.
struct Utf8Form {
  uint8_t length = 0;
  std::array<char, 3> bytes{};
};

// Windows-1252 0x80..0x9F as Unicode. The unassigned positions, and 0x8E and
// 0x9E (which the handset does not take as Z with caron), travel as
// U+0080..U+009F.
constexpr std::array<uint16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x008E, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x009E, 0x0178};

constexpr Utf8Form EncodeUtf8(uint32_t code) {
  Utf8Form form;
  if (code < 0x80) {
    form.length = 1;
    form.bytes[0] = static_cast<char>(code);
  } else if (code < 0x800) {
    form.length = 2;
    form.bytes[0] = static_cast<char>(0xC0 | (code >> 6));
    form.bytes[1] = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    form.length = 3;
    form.bytes[0] = static_cast<char>(0xE0 | (code >> 12));
    form.bytes[1] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    form.bytes[2] = static_cast<char>(0x80 | (code & 0x3F));
  }
  return form;
}

struct ToUtf8Table {
  std::array<Utf8Form, 256> forms{};
  constexpr ToUtf8Table() {
    for (uint32_t b = 0; b < 256; ++b) {
      if (b == '\n' || b == '\r' || (b >= 0x20 && b < 0x80)) {
        forms[b] = EncodeUtf8(b);
      } else if (b >= 0x80 && b < 0xA0) {
        forms[b] = EncodeUtf8(kHighControls[b - 0x80]);
      } else if (b >= 0xA0) {
        forms[b] = EncodeUtf8(b);
      }
    }
  }
};
constexpr ToUtf8Table kToUtf8;

constexpr bool IsCopied(uint8_t b) { return b == '\n' || b == '\r' || (b >= 0x20 && b < 0x80); }

// True when all eight bytes are 0x20..0x7F: no top bit is set, and none is
// below 0x20 (subtracting 0x20 from such a byte borrows into its top bit).
inline bool IsPrintableAscii(uint64_t word) {
  return ((word | (word - 0x2020202020202020ULL)) & 0x8080808080808080ULL) == 0;
}

// Writing all three bytes and advancing by the length keeps the loop free of
// branches on the length.
inline char* AppendUtf8Form(char byte, char* o) {
  const Utf8Form& form = kToUtf8.forms[static_cast<uint8_t>(byte)];
  o[0] = form.bytes[0];
  o[1] = form.bytes[1];
  o[2] = form.bytes[2];
  return o + form.length;
}

struct KeepTable {
  std::array<uint8_t, 128> keep{};
  constexpr KeepTable() {
    for (uint8_t b = 0; b < 128; ++b) keep[b] = IsCopied(b) ? 1 : 0;
  }
};
constexpr KeepTable kKeepAscii;

// The two-byte UTF-8 sequences the handset may send that have a one-byte
// Windows-1252 (or a space) form; 0 for the others.
constexpr uint8_t MapTwoByte(uint8_t lead, uint8_t second) {
  switch (lead) {
    case 0xC2:
      if (second == 0x81 || second == 0x8D || second == 0x8E || second == 0x8F ||
          second == 0x90 || second == 0x9D || second == 0x9E || (second >= 0xA0 && second <= 0xBF))
        return second;
      return 0;
    case 0xC3:
      return second >= 0x80 && second <= 0xBF ? static_cast<uint8_t>(second + 0x40) : 0;
    case 0xC5:
      switch (second) {
        case 0x92: return 0x8C;
        case 0x93: return 0x9C;
        case 0xA0: return 0x8A;
        case 0xA1: return 0x9A;
        case 0xB8: return 0x9F;
        default: return 0;
      }
    case 0xC6:
      return second == 0x92 ? 0x83 : 0;
    case 0xCB:
      return second == 0x86 ? 0x88 : second == 0x9C ? 0x98 : 0;
    case 0xCE:
      // Greek capitals Gamma, Delta, Theta, Lambda, Xi, Pi, Sigma, Phi, Psi, Omega.
      switch (second) {
        case 0x93: case 0x94: case 0x98: case 0x9B: case 0x9E:
        case 0xA0: case 0xA3: case 0xA6: case 0xA8: case 0xA9:
          return ' ';
        default: return 0;
      }
    default:
      return 0;
  }
}

// The same for three-byte sequences starting with E2.
constexpr uint8_t MapThreeByteE2(uint8_t second, uint8_t third) {
  if (second == 0x80) {
    switch (third) {
      case 0x93: return 0x96;
      case 0x94: return 0x97;
      case 0x98: return 0x91;
      case 0x99: return 0x92;
      case 0x9A: return 0x82;
      case 0x9C: return 0x93;
      case 0x9D: return 0x94;
      case 0x9E: return 0x84;
      case 0xA0: return 0x86;
      case 0xA1: return 0x87;
      case 0xA2: return 0x95;
      case 0xA6: return 0x85;
      case 0xB0: return 0x89;
      case 0xB9: return 0x8B;
      case 0xBA: return 0x9B;
      default: return 0;
    }
  }
  if (second == 0x82 && third == 0xAC) return 0x80;
  if (second == 0x84 && third == 0xA2) return 0x99;
  // Triangles and a check mark.
  if ((second == 0x96 && (third == 0xB2 || third == 0xB6 || third == 0xBC)) ||
      (second == 0x97 && third == 0x80) || (second == 0x9C && third == 0x93))
    return ' ';
  return 0;
}


// Every lead C0..DF with every continuation byte, indexed by their payload
// bits, so that a two-byte sequence is one lookup.
struct TwoByteTable {
  std::array<uint8_t, 32 * 64> mapped{};
  constexpr TwoByteTable() {
    for (uint32_t lead = 0; lead < 32; ++lead) {
      for (uint32_t low = 0; low < 64; ++low) {
        mapped[lead * 64 + low] = MapTwoByte(static_cast<uint8_t>(0xC0 | lead), static_cast<uint8_t>(0x80 | low));
      }
    }
  }
};
constexpr TwoByteTable kTwoByte;

}  // namespace

void AppendWindows1252AsUtf8(std::string_view text, std::string& out) {
  const size_t start = out.size();
  out.resize(start + text.size() * 3);
  char* o = out.data() + start;
  const char* p = text.data();
  const char* end = p + text.size();
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (IsPrintableAscii(word)) {
      std::memcpy(o, p, sizeof word);
      o += 8;
      p += 8;
      continue;
    }
    for (const char* stop = p + 8; p < stop; ++p) o = AppendUtf8Form(*p, o);
  }
  while (p < end) o = AppendUtf8Form(*p++, o);
  out.resize(static_cast<size_t>(o - out.data()));
}

// Copies the printable ASCII bytes before the next other byte, eight at a
// time: whole words are stored and the first other byte is found by its
// position in the word, so that text mixing ASCII and accented letters costs
// no mispredicted branch per byte. Stores stay within the bytes consumed.
inline const uint8_t* CopyPrintableAscii(const uint8_t* p, const uint8_t* end, char*& o) {
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    std::memcpy(o, &word, sizeof word);
    // The lowest flagged byte is exact: a borrow only flags bytes above it.
    const uint64_t other = (word | (word - 0x2020202020202020ULL)) & 0x8080808080808080ULL;
    if (other == 0) {
      p += 8;
      o += 8;
      continue;
    }
    const auto printable = static_cast<size_t>(__builtin_ctzll(other) / 8);
    o += printable;
    return p + printable;
  }
  while (p < end && *p >= 0x20 && *p < 0x80) *o++ = static_cast<char>(*p++);
  return p;
}

void AppendUtf8AsWindows1252(std::string_view text, std::string& out) {
  const size_t start = out.size();
  out.resize(start + text.size());
  char* o = out.data() + start;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* end = p + text.size();
  while (p < end) {
    p = CopyPrintableAscii(p, end, o);
    if (p == end) break;
    const uint8_t b = *p;
    uint8_t mapped = 0;
    if (b < 0x80) {
      *o = static_cast<char>(b);
      o += kKeepAscii.keep[b];  // control bytes other than line breaks are dropped
      ++p;
    } else if ((b & 0xE0) == 0xC0 && end - p >= 2 && (p[1] & 0xC0) == 0x80) {
      mapped = kTwoByte.mapped[((b & 0x1Fu) << 6) | (p[1] & 0x3Fu)];
      o[0] = static_cast<char>(mapped != 0 ? mapped : ' ');
      o[1] = ' ';
      o += mapped != 0 ? 1 : 2;  // an unknown sequence gives a space per byte
      p += 2;
    } else if (b == 0xE2 && end - p >= 3 && (mapped = MapThreeByteE2(p[1], p[2])) != 0) {
      *o++ = static_cast<char>(mapped);
      p += 3;
    } else {
      *o++ = ' ';  // unknown bytes become spaces, one for one
      ++p;
    }
  }
  out.resize(static_cast<size_t>(o - out.data()));
}

std::string Windows1252ToUtf8(std::string_view text) {
  std::string out;
  AppendWindows1252AsUtf8(text, out);
  return out;
}

std::string Utf8ToWindows1252(std::string_view text) {
  std::string out;
  AppendUtf8AsWindows1252(text, out);
  return out;
}

namespace {

// The well-formed UTF-8 sequence at `p` (no overlongs, no surrogates, nothing
// above U+10FFFF): its code point and length, or length 0 when there is none.
struct Utf8Sequence {
  uint32_t code = 0;
  size_t length = 0;
};

Utf8Sequence DecodeUtf8At(const uint8_t* p, const uint8_t* end) {
  const uint8_t b = *p;
  if (b < 0x80) return {b, 1};
  size_t length = 0;
  uint32_t code = 0;
  uint32_t minimum = 0;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2, code = b & 0x1Fu, minimum = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3, code = b & 0x0Fu, minimum = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4, code = b & 0x07u, minimum = 0x10000;
  } else {
    return {};
  }
  if (static_cast<size_t>(end - p) < length) return {};
  for (size_t i = 1; i < length; ++i) {
    if ((p[i] & 0xC0) != 0x80) return {};
    code = (code << 6) | (p[i] & 0x3Fu);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {};
  return {code, length};
}

// The code points that Utf8AsWindows1252 writes as the byte of the same
// value, so that an ISO-8859-1 label tells the truth about them.
bool KeepsItsByte(uint32_t code) {
  switch (code) {
    case '\n': case '\r':
    case 0x81: case 0x8D: case 0x8E: case 0x8F: case 0x90: case 0x9D: case 0x9E:
      return true;
    default:
      return (code >= 0x20 && code < 0x80) || (code >= 0xA0 && code <= 0xFF);
  }
}

const uint8_t* BytesOf(std::string_view text) { return reinterpret_cast<const uint8_t*>(text.data()); }

}  // namespace

bool IsNonAsciiUtf8(std::string_view text) {
  bool nonAscii = false;
  const uint8_t* p = BytesOf(text);
  const uint8_t* end = p + text.size();
  while (p < end) {
    const Utf8Sequence sequence = DecodeUtf8At(p, end);
    if (sequence.length == 0) return false;
    nonAscii = nonAscii || sequence.length > 1;
    p += sequence.length;
  }
  return nonAscii;
}

bool IsLatin1Utf8(std::string_view text) {
  const uint8_t* p = BytesOf(text);
  const uint8_t* end = p + text.size();
  while (p < end) {
    const Utf8Sequence sequence = DecodeUtf8At(p, end);
    if (sequence.length == 0 || !KeepsItsByte(sequence.code)) return false;
    p += sequence.length;
  }
  return true;
}

std::string TextAsUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const uint8_t* p = BytesOf(text);
  const uint8_t* end = p + text.size();
  while (p < end) {
    const Utf8Sequence sequence = DecodeUtf8At(p, end);
    if (sequence.length == 0) {
      AppendWindows1252AsUtf8(std::string_view(reinterpret_cast<const char*>(p), 1), out);
      ++p;
      continue;
    }
    out.append(reinterpret_cast<const char*>(p), sequence.length);
    p += sequence.length;
  }
  return out;
}

namespace {

// Character sets whose names handsets and address books write in records.
constexpr std::array<std::string_view, 14> kKnownCharsets = {
    "SHIFT_JIS", "SJIS", "EUC-JP", "ISO-2022-JP", "BIG5", "BIG5-HKSCS", "GB2312",
    "GBK", "GB18030", "EUC-KR", "KOI8-R", "KOI8-U", "WINDOWS-1251", "ISO-8859-5"};

bool IsKnownCharset(std::string_view charset) {
  for (const std::string_view known : kKnownCharsets) {
    if (known.size() != charset.size()) continue;
    bool same = true;
    for (size_t i = 0; i < known.size() && same; ++i) {
      const auto c = static_cast<unsigned char>(charset[i]);
      same = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c) == known[i];
    }
    if (same) return true;
  }
  return false;
}

class Converter {
 public:
  explicit Converter(const std::string& from) : handle_(iconv_open("UTF-8", from.c_str())) {}
  ~Converter() {
    if (Valid()) iconv_close(handle_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool Valid() const { return handle_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t Handle() const { return handle_; }

 private:
  iconv_t handle_;
};

// Four UTF-8 bytes per input byte cover every multi-byte set listed.
constexpr size_t kUtf8BytesPerInputByte = 4;

}  // namespace

std::optional<std::string> CharsetToUtf8(std::string_view charset, std::string_view bytes) {
  if (!IsKnownCharset(charset)) return std::nullopt;
  Converter converter{std::string(charset)};
  if (!converter.Valid()) return std::nullopt;
  std::string in(bytes);
  std::string out(bytes.size() * kUtf8BytesPerInputByte + kUtf8BytesPerInputByte, '\0');
  char* inPointer = in.data();
  size_t inLeft = in.size();
  char* outPointer = out.data();
  size_t outLeft = out.size();
  if (iconv(converter.Handle(), &inPointer, &inLeft, &outPointer, &outLeft) == static_cast<size_t>(-1) ||
      iconv(converter.Handle(), nullptr, nullptr, &outPointer, &outLeft) == static_cast<size_t>(-1))
    return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

void CutToCharacters(std::string& text, size_t count) {
  size_t characters = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (characters == count) {
      text.resize(i);
      return;
    }
    ++characters;
  }
}

}  // namespace tidewell::formats
