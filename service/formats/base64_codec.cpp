/*
 * Encodes and decodes Base64 in streaming calls, using tables built at compile time. The encoder
 * looks up two output characters per 12 input bits and holds up to two bytes between calls. The
 * decoder takes whole groups of four through a lookup-and-OR fast path and falls back to a
 * per-character path for line breaks, stray characters, padding and groups split across calls,
 * tallying letters, padding and blanks into its shape as it goes. The one-shot helpers size a
 * string by the header bounds, make a single flushed call and trim the string to what was written.
 */
#include "service/formats/base64_codec.h"

#include <array>
#include <cstring>

namespace tidewell::formats {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Two output characters per 12 input bits: halves the lookups of the hot loop.
struct PairTable {
  // Entries 2*i and 2*i+1 hold the characters for the high and low six bits of the 12-bit value i;
  // for example i = 0x4D0 gives alphabet[19] 'T' and alphabet[16] 'Q'.
  std::array<char, 4096 * 2> chars{};
  constexpr PairTable() {
    for (int i = 0; i < 4096; ++i) {
      chars[static_cast<size_t>(i) * 2] = kAlphabet[i >> 6];
      chars[static_cast<size_t>(i) * 2 + 1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;

// Every marker is 0x80 or above, so a value below 64 always means an alphabet letter.
constexpr uint8_t kPadding = 0x80;
constexpr uint8_t kLineBreak = 0x81;
constexpr uint8_t kBlank = 0x82;  // skipped like any invalid character, counted apart
constexpr uint8_t kInvalid = 0xFF;

struct DecodeTable {
  std::array<uint8_t, 256> value{};
  // The value pre-shifted to its place in a group, so that a group is four
  // lookups and three ORs; anything outside the alphabet sets kNotInGroup.
  std::array<std::array<uint32_t, 256>, 4> shifted{};
  constexpr DecodeTable() {
    for (auto& v : value) v = kInvalid;
    for (int i = 0; i < 64; ++i) value[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
    value['='] = kPadding;
    value['\r'] = kLineBreak;
    value['\n'] = kLineBreak;
    value[' '] = kBlank;
    value['\t'] = kBlank;
    for (size_t place = 0; place < 4; ++place) {
      for (size_t c = 0; c < 256; ++c) {
        shifted[place][c] = value[c] < 64 ? uint32_t{value[c]} << (18 - 6 * place) : kNotInGroup;
      }
    }
  }
  // Bit 24 lies above the 24 bits a group fills, so if any one of the four characters is outside
  // the alphabet, the OR of the four lookups still has this bit set.
  static constexpr uint32_t kNotInGroup = 0x01000000;
};
constexpr DecodeTable kDecode;

inline char* EncodeTriple(uint8_t a, uint8_t b, uint8_t c, char* out) {
  const uint32_t v = (uint32_t{a} << 16) | (uint32_t{b} << 8) | c;
  // The top 12 bits of the 24-bit value give the first two characters and the low 12 bits give the
  // last two.
  const char* hi = &kPairs.chars[(v >> 12) * 2];
  const char* lo = &kPairs.chars[(v & 0xFFF) * 2];
  out[0] = hi[0];
  out[1] = hi[1];
  out[2] = lo[0];
  out[3] = lo[1];
  return out + 4;
}

// Six bytes to eight characters; reads eight bytes, so the caller keeps two
// more readable.
inline char* EncodeSix(const uint8_t* in, char* out) {
  uint64_t v;
  std::memcpy(&v, in, sizeof v);
  // After swapping a little-endian load, in[0] is the top byte, so the four shifts take the
  // leading 48 bits 12 at a time; in[6] and in[7] fall in the low 16 bits and are not used.
  v = __builtin_bswap64(v);
  std::memcpy(out, &kPairs.chars[((v >> 52) & 0xFFF) * 2], 2);
  std::memcpy(out + 2, &kPairs.chars[((v >> 40) & 0xFFF) * 2], 2);
  std::memcpy(out + 4, &kPairs.chars[((v >> 28) & 0xFFF) * 2], 2);
  std::memcpy(out + 6, &kPairs.chars[((v >> 16) & 0xFFF) * 2], 2);
  return out + 8;
}

inline uint32_t GroupBits(const char* in) {
  return kDecode.shifted[0][static_cast<uint8_t>(in[0])] | kDecode.shifted[1][static_cast<uint8_t>(in[1])] |
         kDecode.shifted[2][static_cast<uint8_t>(in[2])] | kDecode.shifted[3][static_cast<uint8_t>(in[3])];
}

inline uint8_t DecodeValue(char c) { return kDecode.value[static_cast<uint8_t>(c)]; }

}  // namespace

char* Base64Encoder::Encode(const uint8_t* in, const uint8_t* end, char* out, bool flush) {
  // Bytes held from the previous call are completed first: with one held, the next byte is added
  // to it; with two held, their group is written with the next byte.
  while (pendingCount_ > 0 && in < end) {
    if (pendingCount_ == 2) {
      out = EncodeTriple(pending_[0], pending_[1], *in++, out);
      pendingCount_ = 0;
    } else {
      pending_[pendingCount_++] = *in++;
    }
  }
  // Requires eight readable bytes although only six are consumed, because EncodeSix loads a whole
  // word.
  while (end - in >= 8) {
    out = EncodeSix(in, out);
    in += 6;
  }
  while (end - in >= 3) {
    out = EncodeTriple(in[0], in[1], in[2], out);
    in += 3;
  }
  while (in < end) pending_[pendingCount_++] = *in++;

  // Example: one held byte 0x4D becomes the group 0x4D 0 0, written as 'TQAA' and then patched to
  // 'TQ=='; with two held bytes only the last character is replaced.
  if (flush && pendingCount_ > 0) {
    const uint8_t second = pendingCount_ == 2 ? pending_[1] : 0;
    out = EncodeTriple(pending_[0], second, 0, out);
    out[-1] = '=';
    if (pendingCount_ == 1) out[-2] = '=';
    pendingCount_ = 0;
  }
  return out;
}

uint8_t* Base64Decoder::EmitGroup(uint8_t* out) {
  groupCount_ = 0;
  // A padded first or second place carries no complete byte.
  if (group_[0] == '=' || group_[1] == '=') return out;
  const uint32_t a = DecodeValue(group_[0]);
  const uint32_t b = DecodeValue(group_[1]);
  *out++ = static_cast<uint8_t>((a << 2) | (b >> 4));
  if (group_[2] == '=') return out;
  const uint32_t c = DecodeValue(group_[2]);
  *out++ = static_cast<uint8_t>((b << 4) | (c >> 2));
  if (group_[3] == '=') return out;
  const uint32_t d = DecodeValue(group_[3]);
  *out++ = static_cast<uint8_t>((c << 6) | d);
  return out;
}

// One character the fast loop could not take: a line break, a stray
// character, padding, or any character while a group is incomplete.
uint8_t* Base64Decoder::DecodeSlow(const char*& in, const char* /*end*/, uint8_t* out) {
  const char c = *in++;
  const uint8_t value = DecodeValue(c);
  // Line breaks are dropped without counting; blanks and foreign characters count as errors and
  // never enter a group.
  if (value == kLineBreak) return out;
  if (value == kInvalid || value == kBlank) {
    ++errors_;
    if (value == kBlank) ++shape_.blanks;
    return out;
  }
  if (value == kPadding) {
    ++shape_.padding;
  } else {
    ++shape_.letters;
    if (shape_.padding > 0) shape_.letterAfterPadding = true;
  }
  // Padding enters the group as '=' so that EmitGroup can tell where it stands.
  group_[groupCount_++] = c;
  return groupCount_ == 4 ? EmitGroup(out) : out;
}

uint8_t* Base64Decoder::Decode(const char* in, const char* end, uint8_t* out, bool flush) {
  while (in < end) {
    // The fast path starts only on a group boundary; a group left partial by a split or a skipped
    // character is finished one character at a time.
    if (groupCount_ == 0) {
      const char* const fastStart = in;
      while (end - in >= 4) {
        const uint32_t v = GroupBits(in);
        // Stops at the first group containing a line break, padding or foreign character, and
        // leaves that group to DecodeSlow.
        if (v & DecodeTable::kNotInGroup) break;
        out[0] = static_cast<uint8_t>(v >> 16);
        out[1] = static_cast<uint8_t>(v >> 8);
        out[2] = static_cast<uint8_t>(v);
        out += 3;
        in += 4;
      }
      if (in != fastStart) {
        // Counts characters, four per group; a letter after padding seen earlier sets
        // letterAfterPadding.
        shape_.letters += static_cast<uint64_t>(in - fastStart);
        if (shape_.padding > 0) shape_.letterAfterPadding = true;
      }
      if (in == end) break;
    }
    out = DecodeSlow(in, end, out);
  }
  if (flush) groupCount_ = 0;  // an incomplete final group yields nothing
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  // The bound leaves room for the padded final group; the string is trimmed afterwards.
  std::string out(Base64EncodedSizeBound(bytes.size()), '\0');
  Base64Encoder encoder;
  const auto* begin = reinterpret_cast<const uint8_t*>(bytes.data());
  char* end = encoder.Encode(begin, begin + bytes.size(), out.data(), true);
  out.resize(static_cast<size_t>(end - out.data()));
  return out;
}

std::string Base64Decode(std::string_view text) {
  // The decoded length depends on how many characters are skipped, so the string is trimmed after
  // decoding.
  std::string out(Base64DecodedSizeBound(text.size()), '\0');
  Base64Decoder decoder;
  auto* first = reinterpret_cast<uint8_t*>(out.data());
  uint8_t* end = decoder.Decode(text.data(), text.data() + text.size(), first, true);
  out.resize(static_cast<size_t>(end - first));
  return out;
}

}  // namespace tidewell::formats
