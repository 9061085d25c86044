// Quoted-printable decoding of arbitrary text: bounded output, streaming in
// pieces gives what one call gives, and encoding then decoding is lossless
// apart from carriage returns.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/formats/quoted_printable_codec.h"

using namespace tidewell::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte sets the piece length from 1 to 5; for example, 0x07 gives 3. That byte is not
  // part of the text.
  const size_t piece = data[0] % 5 + 1;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string whole = QuotedPrintableDecode(text);
  // Decoding never makes text longer; for example, "=41" becomes one byte.
  if (whole.size() > text.size()) std::abort();

  QuotedPrintableDecoder decoder;
  std::string streamed(text.size() + 2, '\0');
  auto* first = reinterpret_cast<uint8_t*>(streamed.data());
  uint8_t* out = first;
  for (size_t at = 0; at < text.size(); at += piece) {
    const size_t count = std::min(piece, text.size() - at);
    out = decoder.Decode(text.data() + at, text.data() + at + count, out, false);
  }
  // The empty call with true ends the stream, so the decoder must give out anything it still holds
  // from the last piece.
  out = decoder.Decode(text.data() + text.size(), text.data() + text.size(), out, true);
  streamed.resize(static_cast<size_t>(out - first));
  if (streamed != whole) std::abort();

  std::string withoutReturns;
  for (const char c : text) {
    if (c != '\r') withoutReturns += c;
  }
  // The first byte's top bit picks the encoder's second argument, so both settings get tried
  // across inputs.
  if (QuotedPrintableDecode(QuotedPrintableEncode(text, (data[0] & 0x80) != 0)) != withoutReturns)
    std::abort();
  return 0;
}
