/*
 * Feeds a body value through a Base64 or quoted-printable decoder in slices of at most
 * kBodyBlockChars. Each slice is decoded into one reused block, and any non-empty result goes to
 * the sink. Begin must come before Feed, and Finish flushes held-back input. WellFormed then
 * judges a Base64 value from the decoder's running shape.
 */
#include "service/formats/envelope_body_decoder.h"

#include <algorithm>

namespace tidewell::formats {
namespace {

// Room a block's decoded bytes need, by the codecs' own bounds.
constexpr size_t kBlockRoom = std::max(Base64DecodedSizeBound(kBodyBlockChars), kBodyBlockChars + 2);

}  // namespace

void EnvelopeBodyDecoder::Begin(Encoding encoding, ByteSink& sink) {
  encoding_ = encoding;
  sink_ = &sink;
  // Fresh decoders mean the counts and partial groups of an earlier value do not carry over.
  base64_ = Base64Decoder{};
  quotedPrintable_ = QuotedPrintableDecoder{};
  block_.resize(kBlockRoom);
  decodedSize_ = 0;
}

void EnvelopeBodyDecoder::Feed(std::string_view text) {
  while (!text.empty()) {
    const std::string_view part = text.substr(0, kBodyBlockChars);
    FeedBlock(part, false);
    text.remove_prefix(part.size());
  }
}

void EnvelopeBodyDecoder::Finish() {
  static constexpr char kNothing[] = "";
  // Passes an empty but non-null range with flush set, so the decoder releases whatever it holds
  // back.
  FeedBlock(std::string_view(kNothing, 0), true);
}

void EnvelopeBodyDecoder::FeedBlock(std::string_view text, bool flush) {
  uint8_t* const first = block_.data();
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  uint8_t* last = first;
  if (encoding_ == Encoding::Base64) {
    last = base64_.Decode(begin, end, first, flush);
  } else {
    last = quotedPrintable_.Decode(begin, end, first, flush);
  }
  const auto count = static_cast<size_t>(last - first);
  if (count == 0) return;
  decodedSize_ += count;
  sink_->Write(std::string_view(reinterpret_cast<const char*>(first), count));
}

bool EnvelopeBodyDecoder::WellFormed() const {
  if (encoding_ != Encoding::Base64) return true;
  // The decoder counts the shape as it decodes; blanks fold lines like "\r"
  // and "\n", any other skipped character is foreign.
  const Base64Decoder::Shape& shape = base64_.Seen();
  // Example: 'QQ==' has 2 letters and 2 padding, 4 in all, and passes; 'QQ=' totals 3 and fails; 5
  // letters leave a lone letter in the last group and fail.
  const bool foreign = base64_.ErrorCount() != shape.blanks || shape.letterAfterPadding;
  if (foreign || shape.letters % 4 == 1 || shape.padding > 2) return false;
  return shape.padding == 0 || (shape.letters + shape.padding) % 4 == 0;
}

}  // namespace tidewell::formats
