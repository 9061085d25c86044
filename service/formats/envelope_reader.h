// Takes the next vNote envelope out of a received multi-record object and
// gives back the file's bytes and name.
//
// Lines are skipped up to "BEGIN:VNOTE" (whole line, any case); the envelope
// ends at the first line containing "END:VNOTE". A "VERSION" property makes
// it valid. BODY must be Base64 or quoted-printable and carry no CHARSET; it
// is decoded. SUMMARY and X-PN-FILENAME are decoded by their encoding (none:
// taken as is) and kept as the handset's UTF-8 text (bytes that are no UTF-8
// taken as Windows-1252, see TextAsUtf8). A Base64 BODY must be well formed,
// and a present X-PN-FILESIZE must equal the decoded body's length: a body
// cut short or damaged on the way is never taken for the whole file. Every
// other property is ignored.
//
// The body can be streamed: it is then decoded block by block into a sink as
// it is read, so that no more than a few blocks of it are ever in memory.
// The other values are read whole up to kMaxEnvelopeValueBytes of their
// encoded text; what lies beyond is skipped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "service/formats/byte_sink.h"
#include "service/formats/line_reader.h"

namespace tidewell::formats {

enum class EnvelopeStatus {
  Read,                // a valid envelope was read
  NoEnvelope,          // the input ended before "BEGIN:VNOTE"
  Unterminated,        // the input ended before "END:VNOTE"
  MissingVersion,      // the envelope had no VERSION property
  UnsupportedBody,     // BODY with CHARSET, or neither Base64 nor quoted-printable
  DamagedBody,         // Base64 BODY not well formed, or not the X-PN-FILESIZE length
  Stopped,             // the body's sink asked to stop in the middle of the body
};
const char* EnvelopeStatusName(EnvelopeStatus status);

// Capacities of the caller's buffers, counted like C buffers: a value is cut
// to capacity - 1 bytes (names and titles between two characters). The defaults are those of the media receive flow.
struct EnvelopeLimits {
  size_t bodyCapacity = SIZE_MAX;
  size_t summaryCapacity = 520;
  size_t fileNameCapacity = 520;
};

// Encoded text read of a value other than the body; far more than any
// name or title buffer takes.
inline constexpr size_t kMaxEnvelopeValueBytes = 1024 * 1024;

struct EnvelopeFields {
  std::optional<std::string> summary;    // UTF-8; absent when no SUMMARY
  std::optional<std::string> fileName;   // UTF-8; absent when no X-PN-FILENAME
};

struct Envelope : EnvelopeFields {
  std::string body;                      // decoded file bytes
};

// Where a streamed body goes. Write errors are the sink's to record: the
// reader reads on to the end of the envelope whatever the sink says.
class EnvelopeBodySink {
 public:
  virtual ~EnvelopeBodySink() = default;
  // A BODY begins: whatever an earlier BODY of the envelope gave is void.
  // `fieldsSoFar` holds the values read before it.
  virtual void BeginBody(const EnvelopeFields& fieldsSoFar) = 0;
  // The next decoded block of the body.
  virtual void WriteBody(std::string_view bytes) = 0;
  // Asked between the pieces of a long body: true ends the read at once, so
  // that nobody waits for the rest of a large file to be decoded.
  virtual bool StopRequested() const { return false; }
};

// Reads from the reader's current position; `reader` must use LineEnd::Strip.
// `fields` is cleared first; on any status but Read the fields and the body
// are partial and must not be used. limits.bodyCapacity is not applied here.
// A BODY line holding "END:VNOTE" past its first physical line reads as
// DamagedBody: its decoded part has gone to the sink already.
EnvelopeStatus ReadEnvelope(LineReader& reader, EnvelopeFields& fields, EnvelopeBodySink& body,
                            const EnvelopeLimits& limits = {});

// The same with the body held in memory, cut to limits.bodyCapacity (the
// X-PN-FILESIZE check counts the body before the cut). `envelope` is
// cleared first.
EnvelopeStatus ReadEnvelope(LineReader& reader, Envelope& envelope,
                            const EnvelopeLimits& limits = {});

}  // namespace tidewell::formats
