#include "service/formats/envelope_reader.h"

#include <algorithm>

#include "service/formats/base64_codec.h"
#include "service/formats/code_page.h"
#include "service/formats/quoted_printable_codec.h"
#include "service/formats/text_compare.h"

namespace tidewell::formats {
namespace {

std::string_view ValueOf(std::string_view line) {
  const size_t colon = line.find(':');
  return colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
}

std::string DecodeByFlags(std::string_view value, const ParameterFlags& flags) {
  if (flags.base64) return Base64Decode(value);
  if (flags.quotedPrintable) return QuotedPrintableDecode(value);
  return std::string(value);
}

// Buffers are counted like C buffers: one byte stays for the terminator.
size_t RoomOf(size_t capacity) { return capacity == 0 ? 0 : capacity - 1; }

void CutToCapacity(std::string& value, size_t capacity) {
  if (value.size() > RoomOf(capacity)) value.resize(RoomOf(capacity));
}

// Names and titles stay the handset's text, as UTF-8, cut between characters.
std::string DecodeText(std::string_view line, const ParameterFlags& flags, size_t capacity) {
  std::string text = TextAsUtf8(DecodeByFlags(ValueOf(line), flags));
  size_t cut = std::min(text.size(), RoomOf(capacity));
  while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

bool SkipToBegin(LineReader& reader, std::string& line) {
  while (reader.Next(line)) {
    if (EqualsIgnoringCase(line, "BEGIN:VNOTE")) return true;
  }
  return false;
}

}  // namespace

const char* EnvelopeStatusName(EnvelopeStatus status) {
  switch (status) {
    case EnvelopeStatus::Read: return "Read";
    case EnvelopeStatus::NoEnvelope: return "NoEnvelope";
    case EnvelopeStatus::Unterminated: return "Unterminated";
    case EnvelopeStatus::MissingVersion: return "MissingVersion";
    case EnvelopeStatus::UnsupportedBody: return "UnsupportedBody";
  }
  return "Unknown";
}

EnvelopeStatus ReadEnvelope(LineReader& reader, Envelope& envelope, const EnvelopeLimits& limits) {
  envelope = Envelope{};
  std::string line;
  if (!SkipToBegin(reader, line)) return EnvelopeStatus::NoEnvelope;

  bool hasVersion = false;
  while (reader.Next(line)) {
    if (line.find("END:VNOTE") != std::string::npos) {
      return hasVersion ? EnvelopeStatus::Read : EnvelopeStatus::MissingVersion;
    }
    const ParameterFlags flags = ParseParameterFlags(line);
    if (StartsWithIgnoringCase(line, "VERSION")) {
      hasVersion = true;
    } else if (StartsWithIgnoringCase(line, "BODY")) {
      if (flags.charset || (!flags.base64 && !flags.quotedPrintable))
        return EnvelopeStatus::UnsupportedBody;
      envelope.body = DecodeByFlags(ValueOf(line), flags);
      CutToCapacity(envelope.body, limits.bodyCapacity);
    } else if (StartsWithIgnoringCase(line, "SUMMARY")) {
      envelope.summary = DecodeText(line, flags, limits.summaryCapacity);
    } else if (StartsWithIgnoringCase(line, "X-PN-FILENAME")) {
      envelope.fileName = DecodeText(line, flags, limits.fileNameCapacity);
    }
  }
  return EnvelopeStatus::Unterminated;
}

}  // namespace tidewell::formats
