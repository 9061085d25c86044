#include "service/formats/envelope_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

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

bool IsBase64Letter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool IsFoldingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Letters of the Base64 alphabet and line folding only, "=" padding only at
// the end, and no group left with a single letter.
bool IsWellFormedBase64(std::string_view value) {
  size_t letters = 0;
  size_t padding = 0;
  for (const char c : value) {
    if (IsFoldingSpace(c)) continue;
    if (c == '=') {
      ++padding;
    } else if (padding > 0 || !IsBase64Letter(static_cast<unsigned char>(c))) {
      return false;
    } else {
      ++letters;
    }
  }
  if (letters % 4 == 1 || padding > 2) return false;
  return padding == 0 || (letters + padding) % 4 == 0;
}

// The decimal value of X-PN-FILESIZE; nullopt when it is no number.
std::optional<uint64_t> DeclaredSize(std::string_view value) {
  constexpr size_t kMaxDigits = 19;  // stays below 2^64
  while (!value.empty() && IsFoldingSpace(value.back())) value.remove_suffix(1);
  if (value.empty() || value.size() > kMaxDigits) return std::nullopt;
  uint64_t size = 0;
  for (const char c : value) {
    if (c < '0' || c > '9') return std::nullopt;
    size = size * 10 + static_cast<uint64_t>(c - '0');
  }
  return size;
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
    case EnvelopeStatus::DamagedBody: return "DamagedBody";
  }
  return "Unknown";
}

EnvelopeStatus ReadEnvelope(LineReader& reader, Envelope& envelope, const EnvelopeLimits& limits) {
  envelope = Envelope{};
  std::string line;
  if (!SkipToBegin(reader, line)) return EnvelopeStatus::NoEnvelope;

  bool hasVersion = false;
  bool bodyDamaged = false;
  bool sizeUnreadable = false;
  std::optional<uint64_t> declaredSize;
  while (reader.Next(line)) {
    if (line.find("END:VNOTE") != std::string::npos) {
      if (!hasVersion) return EnvelopeStatus::MissingVersion;
      if (bodyDamaged || sizeUnreadable || (declaredSize && *declaredSize != envelope.body.size())) {
        return EnvelopeStatus::DamagedBody;
      }
      return EnvelopeStatus::Read;
    }
    const ParameterFlags flags = ParseParameterFlags(line);
    if (StartsWithIgnoringCase(line, "VERSION")) {
      hasVersion = true;
    } else if (StartsWithIgnoringCase(line, "BODY")) {
      if (flags.charset || (!flags.base64 && !flags.quotedPrintable))
        return EnvelopeStatus::UnsupportedBody;
      bodyDamaged = flags.base64 && !IsWellFormedBase64(ValueOf(line));
      envelope.body = DecodeByFlags(ValueOf(line), flags);
      CutToCapacity(envelope.body, limits.bodyCapacity);
    } else if (StartsWithIgnoringCase(line, "SUMMARY")) {
      envelope.summary = DecodeText(line, flags, limits.summaryCapacity);
    } else if (StartsWithIgnoringCase(line, "X-PN-FILESIZE")) {
      declaredSize = DeclaredSize(ValueOf(line));
      sizeUnreadable = !declaredSize;  // a size that cannot be checked is no proof
    } else if (StartsWithIgnoringCase(line, "X-PN-FILENAME")) {
      envelope.fileName = DecodeText(line, flags, limits.fileNameCapacity);
    }
  }
  return EnvelopeStatus::Unterminated;
}

}  // namespace tidewell::formats
