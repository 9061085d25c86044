// Streaming Base64 (standard alphabet) as exchanged with the handset.
//
// Deliberately not a textbook codec, because the handset and the PC read each
// other's files:
//  - the encoder never inserts line breaks, whatever the length;
//  - the decoder skips "\r" and "\n" silently, skips any other character
//    outside the alphabet (counting it), decodes every group of four even
//    after a padded one, yields nothing for a group with "=" in its first or
//    second place, and drops an incomplete final group.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tidewell::formats {

// Upper bounds for a caller that sizes its own output buffer.
constexpr size_t Base64EncodedSizeBound(size_t inputBytes) { return (inputBytes + 2) / 3 * 4 + 4; }
constexpr size_t Base64DecodedSizeBound(size_t inputChars) { return inputChars / 4 * 3 + 3; }

class Base64Encoder {
 public:
  // Encodes [begin, end) to `out` and returns the position after the last
  // character written. Up to two bytes are held back for the next call unless
  // `flush` is set; then they are written as a final group filled with "=".
  // `out` must have room for Base64EncodedSizeBound(end - begin).
  char* Encode(const uint8_t* begin, const uint8_t* end, char* out, bool flush);

 private:
  uint8_t pending_[2] = {0, 0};
  int pendingCount_ = 0;
};

class Base64Decoder {
 public:
  // Decodes [begin, end) to `out` and returns the position after the last
  // byte written. A partial group is kept for the next call; `flush` drops it.
  // `out` must have room for Base64DecodedSizeBound(end - begin).
  uint8_t* Decode(const char* begin, const char* end, uint8_t* out, bool flush);

  // Characters skipped because they are neither in the alphabet, "=", "\r"
  // nor "\n". Kept for diagnostics only.
  size_t ErrorCount() const { return errors_; }

  // What the characters seen so far were, counted in the decoding's own
  // lookups so that a caller judging a value's shape needs no second pass.
  struct Shape {
    uint64_t letters = 0;   // alphabet letters
    uint64_t padding = 0;   // "="
    uint64_t blanks = 0;    // " " and "\t" (also counted as errors)
    bool letterAfterPadding = false;
  };
  const Shape& Seen() const { return shape_; }

 private:
  uint8_t* DecodeSlow(const char*& in, const char* end, uint8_t* out);
  uint8_t* EmitGroup(uint8_t* out);

  char group_[4] = {0, 0, 0, 0};
  int groupCount_ = 0;
  size_t errors_ = 0;
  Shape shape_;
};

// One-shot helpers (encoder flushed).
std::string Base64Encode(std::string_view bytes);
std::string Base64Decode(std::string_view text);

}  // namespace tidewell::formats
