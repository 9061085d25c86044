#include "service/formats/envelope_body_decoder.h"

#include <algorithm>
#include <array>

namespace tidewell::formats {
namespace {

enum class Base64Sign : uint8_t { Letter, Folding, Padding, Foreign };

struct SignTable {
  std::array<Base64Sign, 256> sign{};
  constexpr SignTable() {
    for (auto& s : sign) s = Base64Sign::Foreign;
    for (int c = 'A'; c <= 'Z'; ++c) sign[static_cast<size_t>(c)] = Base64Sign::Letter;
    for (int c = 'a'; c <= 'z'; ++c) sign[static_cast<size_t>(c)] = Base64Sign::Letter;
    for (int c = '0'; c <= '9'; ++c) sign[static_cast<size_t>(c)] = Base64Sign::Letter;
    sign['+'] = Base64Sign::Letter;
    sign['/'] = Base64Sign::Letter;
    for (const char c : {' ', '\t', '\r', '\n'}) sign[static_cast<uint8_t>(c)] = Base64Sign::Folding;
    sign['='] = Base64Sign::Padding;
  }
};
constexpr SignTable kSigns;

// Room a block's decoded bytes need, by the codecs' own bounds.
constexpr size_t kBlockRoom = std::max(Base64DecodedSizeBound(kBodyBlockChars), kBodyBlockChars + 2);

}  // namespace

void EnvelopeBodyDecoder::Begin(Encoding encoding, ByteSink& sink) {
  encoding_ = encoding;
  sink_ = &sink;
  base64_ = Base64Decoder{};
  quotedPrintable_ = QuotedPrintableDecoder{};
  block_.resize(kBlockRoom);
  decodedSize_ = 0;
  letters_ = 0;
  padding_ = 0;
  foreign_ = false;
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
  FeedBlock(std::string_view(kNothing, 0), true);
}

void EnvelopeBodyDecoder::FeedBlock(std::string_view text, bool flush) {
  uint8_t* const first = block_.data();
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  uint8_t* last = first;
  if (encoding_ == Encoding::Base64) {
    CheckBase64Shape(text);
    last = base64_.Decode(begin, end, first, flush);
  } else {
    last = quotedPrintable_.Decode(begin, end, first, flush);
  }
  const auto count = static_cast<size_t>(last - first);
  if (count == 0) return;
  decodedSize_ += count;
  sink_->Write(std::string_view(reinterpret_cast<const char*>(first), count));
}

void EnvelopeBodyDecoder::CheckBase64Shape(std::string_view text) {
  for (const char c : text) {
    switch (kSigns.sign[static_cast<uint8_t>(c)]) {
      case Base64Sign::Letter:
        if (padding_ > 0) foreign_ = true;
        ++letters_;
        break;
      case Base64Sign::Padding:
        ++padding_;
        break;
      case Base64Sign::Folding:
        break;
      case Base64Sign::Foreign:
        foreign_ = true;
        break;
    }
  }
}

bool EnvelopeBodyDecoder::WellFormed() const {
  if (encoding_ != Encoding::Base64) return true;
  if (foreign_ || letters_ % 4 == 1 || padding_ > 2) return false;
  return padding_ == 0 || (letters_ + padding_) % 4 == 0;
}

}  // namespace tidewell::formats
