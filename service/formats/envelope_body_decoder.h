// Decodes an envelope's BODY value as it streams by, in bounded blocks, into
// a sink, and judges the value as a whole: a Base64 value must be well formed
// (alphabet letters and line folding only, "=" padding only at the end, no
// group of a single letter).
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "service/formats/base64_codec.h"
#include "service/formats/byte_sink.h"
#include "service/formats/quoted_printable_codec.h"

namespace tidewell::formats {

// Input characters decoded per block: the output block stays below 64 KiB.
inline constexpr size_t kBodyBlockChars = 64 * 1024;

class EnvelopeBodyDecoder {
 public:
  enum class Encoding { Base64, QuotedPrintable };

  // Starts a new value; `sink` must outlive the decoding.
  void Begin(Encoding encoding, ByteSink& sink);
  // Decodes the next part of the value (any split, even inside a group or an
  // escape).
  void Feed(std::string_view text);
  // Ends the value: decodes what the last part held back.
  void Finish();

  // Bytes given to the sink for this value.
  uint64_t DecodedSize() const { return decodedSize_; }
  bool WellFormed() const;

 private:
  void FeedBlock(std::string_view text, bool flush);

  Encoding encoding_ = Encoding::Base64;
  ByteSink* sink_ = nullptr;
  Base64Decoder base64_;
  QuotedPrintableDecoder quotedPrintable_;
  std::vector<uint8_t> block_;
  uint64_t decodedSize_ = 0;
};

}  // namespace tidewell::formats
