#include "service/formats/envelope_writer.h"

#include "service/formats/base64_codec.h"
#include "service/formats/code_page.h"
#include "service/formats/quoted_printable_codec.h"
#include "service/formats/text_replace.h"

namespace tidewell::formats {

namespace {

constexpr std::string_view kBodyStart = "BODY;ENCODING=BASE64:";
constexpr std::string_view kEnvelopeEnd = "END:VNOTE\n";
constexpr std::string_view kBodyLineEndAndEnvelopeEnd = "\nEND:VNOTE\n";
// File bytes encoded per block of a streamed body.
constexpr size_t kEncodeBlock = 48 * 1024;

// Everything before the body line.
void AppendHeader(uint64_t size, std::optional<std::string_view> fileName, std::string& out) {
  out += "BEGIN:VNOTE\nVERSION:1.1\nSUMMARY:\n";
  if (fileName) {
    // Not flushed: the name stays one line without a trailing soft break.
    out += "X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:";
    // A name that already is UTF-8 (a Linux file name) is not converted twice.
    const std::string utf8 = IsNonAsciiUtf8(*fileName) ? std::string(*fileName) : Windows1252ToUtf8(*fileName);
    std::string name = QuotedPrintableEncode(utf8, false);
    // Readers end an envelope at "END:VNOTE" anywhere in a line; a name
    // holding it would cut the envelope short and lose the file's body.
    ReplaceAll(name, "END:VNOTE", "END=3AVNOTE");
    out += name;
    out += '\n';
  }
  if (size != 0) {
    out += "X-PN-FILESIZE:";
    out += std::to_string(size);
    out += '\n';
  }
  out += "X-PN-INDEX:\n";
}

}  // namespace

bool WriteEnvelope(std::optional<std::string_view> fileData,
                   std::optional<std::string_view> fileName, std::string& out) {
  const uint64_t size = fileData ? fileData->size() : 0;
  if (size > kMaxEnvelopeFileSize) return false;

  AppendHeader(size, fileName, out);
  if (fileData) {
    out += kBodyStart;
    const size_t start = out.size();
    out.resize(start + Base64EncodedSizeBound(fileData->size()));
    Base64Encoder encoder;
    const auto* begin = reinterpret_cast<const uint8_t*>(fileData->data());
    char* end = encoder.Encode(begin, begin + fileData->size(), out.data() + start, true);
    out.resize(static_cast<size_t>(end - out.data()));
    out += '\n';
  }
  out += kEnvelopeEnd;
  return true;
}

EnvelopeWriteStatus WriteEnvelope(ByteSource& data, uint64_t size, std::optional<std::string_view> fileName,
                                  ByteSink& out) {
  if (size > kMaxEnvelopeFileSize) return EnvelopeWriteStatus::TooLarge;
  std::string text;
  AppendHeader(size, fileName, text);
  text += kBodyStart;
  if (!out.Write(text)) return EnvelopeWriteStatus::SinkFailed;

  std::string block(kEncodeBlock, '\0');
  std::string encoded(Base64EncodedSizeBound(kEncodeBlock), '\0');
  Base64Encoder encoder;
  uint64_t read = 0;
  for (;;) {
    const size_t got = data.Read(block.data(), block.size());
    read += got;
    if (read > size) return EnvelopeWriteStatus::SourceChanged;
    const bool last = got == 0;
    const auto* begin = reinterpret_cast<const uint8_t*>(block.data());
    const char* end = encoder.Encode(begin, begin + got, encoded.data(), last);
    if (!out.Write(std::string_view(encoded.data(), static_cast<size_t>(end - encoded.data())))) {
      return EnvelopeWriteStatus::SinkFailed;
    }
    if (last) break;
  }
  if (read != size) return EnvelopeWriteStatus::SourceChanged;
  return out.Write(kBodyLineEndAndEnvelopeEnd) ? EnvelopeWriteStatus::Written : EnvelopeWriteStatus::SinkFailed;
}

}  // namespace tidewell::formats
