#include "service/formats/envelope_reader.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "service/formats/base64_codec.h"
#include "service/formats/envelope_body_decoder.h"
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

// Names and titles stay the handset's text, as UTF-8, cut between characters.
std::string DecodeText(std::string_view line, const ParameterFlags& flags, size_t capacity) {
  std::string text = TextAsUtf8(DecodeByFlags(ValueOf(line), flags));
  size_t cut = std::min(text.size(), RoomOf(capacity));
  while (cut < text.size() && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  text.resize(cut);
  return text;
}

bool IsFoldingSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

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

constexpr std::string_view kEndMarker = "END:VNOTE";

// The whole "BEGIN:VNOTE" line is one physical line: no encoding continues it.
bool SkipToBegin(LineReader& reader, std::string& line) {
  while (reader.NextHead(line)) {
    if (EqualsIgnoringCase(line, "BEGIN:VNOTE")) return true;
  }
  return false;
}

// The rest of a line that is not the body, kept up to the bound.
void ReadRestOfLine(LineReader& reader, std::string& line) {
  std::string piece;
  while (reader.NextPiece(piece)) {
    if (line.size() < kMaxEnvelopeValueBytes) line.append(piece, 0, kMaxEnvelopeValueBytes - line.size());
  }
}

class BodySinkAdapter final : public ByteSink {
 public:
  explicit BodySinkAdapter(EnvelopeBodySink& sink) : sink_(sink) {}
  bool Write(std::string_view bytes) override {
    sink_.WriteBody(bytes);
    return true;
  }

 private:
  EnvelopeBodySink& sink_;
};

// Decodes the BODY line from its first physical line `head` on. False when
// the end marker turns up in it, which makes the whole line the envelope's
// end: the rest of the line is then skipped.
// Read when the value went whole to the decoder; DamagedBody when the end
// marker turned up inside it; Stopped when the sink asked to stop.
EnvelopeStatus StreamBody(LineReader& reader, std::string_view head, EnvelopeBodyDecoder& decoder,
                          const EnvelopeBodySink& body) {
  constexpr size_t kSeam = kEndMarker.size() - 1;
  decoder.Feed(ValueOf(head));
  std::string seam(head.substr(head.size() - std::min(head.size(), kSeam)));
  std::string piece;
  bool marker = false;
  while (reader.NextPiece(piece)) {
    if (marker) continue;
    if (body.StopRequested()) return EnvelopeStatus::Stopped;
    seam.append(piece, 0, kSeam);
    marker = seam.find(kEndMarker) != std::string::npos || piece.find(kEndMarker) != std::string::npos;
    if (marker) continue;
    decoder.Feed(piece);
    if (piece.size() >= kSeam) seam.assign(piece, piece.size() - kSeam, kSeam);
    if (seam.size() > kSeam) seam.erase(0, seam.size() - kSeam);
  }
  if (marker) return EnvelopeStatus::DamagedBody;
  decoder.Finish();
  return EnvelopeStatus::Read;
}

// Keeps the body in memory, cut to a C buffer's capacity.
class MemoryBodySink final : public EnvelopeBodySink {
 public:
  MemoryBodySink(std::string& body, size_t capacity) : body_(body), room_(RoomOf(capacity)) {}
  void BeginBody(const EnvelopeFields&) override { body_.clear(); }
  void WriteBody(std::string_view bytes) override {
    if (body_.size() < room_) body_.append(bytes.substr(0, room_ - body_.size()));
  }

 private:
  std::string& body_;
  size_t room_;
};

}  // namespace

const char* EnvelopeStatusName(EnvelopeStatus status) {
  switch (status) {
    case EnvelopeStatus::Read: return "Read";
    case EnvelopeStatus::NoEnvelope: return "NoEnvelope";
    case EnvelopeStatus::Unterminated: return "Unterminated";
    case EnvelopeStatus::MissingVersion: return "MissingVersion";
    case EnvelopeStatus::UnsupportedBody: return "UnsupportedBody";
    case EnvelopeStatus::DamagedBody: return "DamagedBody";
    case EnvelopeStatus::Stopped: return "Stopped";
  }
  return "Unknown";
}

EnvelopeStatus ReadEnvelope(LineReader& reader, EnvelopeFields& fields, EnvelopeBodySink& body,
                            const EnvelopeLimits& limits) {
  fields = EnvelopeFields{};
  std::string line;
  if (!SkipToBegin(reader, line)) return EnvelopeStatus::NoEnvelope;

  BodySinkAdapter sink(body);
  EnvelopeBodyDecoder decoder;
  bool hasVersion = false;
  bool bodyDamaged = false;
  bool sizeUnreadable = false;
  uint64_t bodySize = 0;
  std::optional<uint64_t> declaredSize;
  while (reader.NextHead(line)) {
    // Only the body is streamed; any other line is read whole first.
    const bool isBody = line.find(kEndMarker) == std::string::npos && StartsWithIgnoringCase(line, "BODY");
    if (!isBody) ReadRestOfLine(reader, line);
    if (line.find(kEndMarker) != std::string::npos) {
      if (!hasVersion) return EnvelopeStatus::MissingVersion;
      if (bodyDamaged || sizeUnreadable || (declaredSize && *declaredSize != bodySize)) {
        return EnvelopeStatus::DamagedBody;
      }
      return EnvelopeStatus::Read;
    }
    const ParameterFlags flags = ParseParameterFlags(line);
    if (StartsWithIgnoringCase(line, "VERSION")) {
      hasVersion = true;
    } else if (isBody) {
      if (flags.charset || (!flags.base64 && !flags.quotedPrintable))
        return EnvelopeStatus::UnsupportedBody;
      body.BeginBody(fields);
      decoder.Begin(flags.base64 ? EnvelopeBodyDecoder::Encoding::Base64
                                 : EnvelopeBodyDecoder::Encoding::QuotedPrintable,
                    sink);
      if (const EnvelopeStatus streamed = StreamBody(reader, line, decoder, body); streamed != EnvelopeStatus::Read) {
        return streamed;
      }
      bodyDamaged = !decoder.WellFormed();
      bodySize = decoder.DecodedSize();
    } else if (StartsWithIgnoringCase(line, "SUMMARY")) {
      fields.summary = DecodeText(line, flags, limits.summaryCapacity);
    } else if (StartsWithIgnoringCase(line, "X-PN-FILESIZE")) {
      declaredSize = DeclaredSize(ValueOf(line));
      sizeUnreadable = !declaredSize;  // a size that cannot be checked is no proof
    } else if (StartsWithIgnoringCase(line, "X-PN-FILENAME")) {
      fields.fileName = DecodeText(line, flags, limits.fileNameCapacity);
    }
  }
  return EnvelopeStatus::Unterminated;
}

EnvelopeStatus ReadEnvelope(LineReader& reader, Envelope& envelope, const EnvelopeLimits& limits) {
  envelope = Envelope{};
  MemoryBodySink sink(envelope.body, limits.bodyCapacity);
  return ReadEnvelope(reader, static_cast<EnvelopeFields&>(envelope), sink, limits);
}

}  // namespace tidewell::formats
