// Reads every envelope of an arbitrary received object with small buffers,
// and checks that writing then reading gives back the bytes and the name.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/formats/code_page.h"
#include "service/formats/envelope_reader.h"
#include "service/formats/envelope_writer.h"

using namespace tidewell::formats;

namespace {

void ReadAllEnvelopes(std::string_view text) {
  MemoryByteSource source(text);
  LineReader reader(source, LineEnd::Strip);
  const EnvelopeLimits limits{64, 16, 16};
  Envelope envelope;
  while (ReadEnvelope(reader, envelope, limits) == EnvelopeStatus::Read) {
    if (envelope.body.size() > 63) std::abort();
    if (envelope.summary && envelope.summary->size() > 15) std::abort();
    if (envelope.fileName && envelope.fileName->size() > 15) std::abort();
  }
}

void RoundTrip(std::string_view bytes) {
  // Names are Windows-1252 without control bytes, which the writer drops.
  std::string name;
  for (const char c : bytes.substr(0, 40)) {
    if (static_cast<unsigned char>(c) >= 0x20) name += c;
  }
  std::string text;
  if (!WriteEnvelope(bytes, name, text)) std::abort();
  MemoryByteSource source(text);
  LineReader reader(source, LineEnd::Strip);
  Envelope envelope;
  if (ReadEnvelope(reader, envelope) != EnvelopeStatus::Read) std::abort();
  // A UTF-8 name comes back as it is, any other as its Windows-1252 text.
  const std::string expectedName = IsNonAsciiUtf8(name) ? name : Windows1252ToUtf8(name);
  if (envelope.body != bytes || envelope.fileName != expectedName) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ReadAllEnvelopes(text);
  RoundTrip(text);
  return 0;
}
