// Base64 decoding of arbitrary text: bounded output, and streaming in pieces
// gives what one call gives.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/formats/base64_codec.h"

using namespace tidewell::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = data[0] % 7 + 1;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string whole = Base64Decode(text);
  if (whole.size() > Base64DecodedSizeBound(text.size())) std::abort();

  Base64Decoder decoder;
  std::string streamed(Base64DecodedSizeBound(text.size()) + 3, '\0');
  auto* first = reinterpret_cast<uint8_t*>(streamed.data());
  uint8_t* out = first;
  for (size_t at = 0; at < text.size(); at += piece) {
    const size_t count = std::min(piece, text.size() - at);
    out = decoder.Decode(text.data() + at, text.data() + at + count, out, false);
  }
  out = decoder.Decode(text.data() + text.size(), text.data() + text.size(), out, true);
  streamed.resize(static_cast<size_t>(out - first));
  if (streamed != whole) std::abort();

  // Whatever decodes re-encodes to text the decoder reads back unchanged.
  if (Base64Decode(Base64Encode(whole)) != whole) std::abort();
  return 0;
}
