// Wraps one PC file into the vNote envelope in which the handset stores media
// files. Lines end with a single "\n"; the caller writes the text through the
// Windows text-mode helper, which stores them as "\r\n".
//
//   BEGIN:VNOTE
//   VERSION:1.1
//   SUMMARY:
//   X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:<name>  (name given)
//   X-PN-FILESIZE:<decimal size>                                  (size not 0)
//   X-PN-INDEX:
//   BODY;ENCODING=BASE64:<whole file, one line>                   (data given)
//   END:VNOTE
//
// The name ("name.ext" or "folder\name.ext") is UTF-8 when it is well-formed
// UTF-8 with a character above ASCII, and is then kept; otherwise it is taken
// as Windows-1252 and converted. It is quoted-printable encoded on one line,
// without soft breaks; a ":" is encoded too where the name holds "END:VNOTE",
// which would otherwise end the envelope.
//
// A large file is streamed: read and Base64-encoded block by block into a
// sink, the same bytes as the envelope built in memory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/formats/byte_sink.h"
#include "service/formats/byte_source.h"

namespace tidewell::formats {

// The handset's size field is a signed 32-bit number.
inline constexpr uint64_t kMaxEnvelopeFileSize = INT32_MAX;

// Appends the envelope to `out`. Returns false, appending nothing, when the
// data is larger than kMaxEnvelopeFileSize (its size could not be stated).
bool WriteEnvelope(std::optional<std::string_view> fileData,
                   std::optional<std::string_view> fileName, std::string& out);

enum class EnvelopeWriteStatus {
  Written,
  TooLarge,       // size above kMaxEnvelopeFileSize; nothing was written
  SourceChanged,  // the data gave more or fewer than `size` bytes (or a read failed)
  SinkFailed,     // the sink refused a write
};

// Writes the envelope of a file of `size` bytes, whose bytes `data` gives,
// into `out`, reading and encoding in blocks. Unless Written, what `out`
// took is no whole envelope.
EnvelopeWriteStatus WriteEnvelope(ByteSource& data, uint64_t size, std::optional<std::string_view> fileName,
                                  ByteSink& out);

}  // namespace tidewell::formats
