#include "service/formats/envelope_writer.h"

#include "service/formats/base64_codec.h"
#include "service/formats/code_page.h"
#include "service/formats/quoted_printable_codec.h"
#include "service/formats/text_replace.h"

namespace tidewell::formats {

bool WriteEnvelope(std::optional<std::string_view> fileData,
                   std::optional<std::string_view> fileName, std::string& out) {
  const uint64_t size = fileData ? fileData->size() : 0;
  if (size > kMaxEnvelopeFileSize) return false;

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
  if (fileData) {
    out += "BODY;ENCODING=BASE64:";
    const size_t start = out.size();
    out.resize(start + Base64EncodedSizeBound(fileData->size()));
    Base64Encoder encoder;
    const auto* begin = reinterpret_cast<const uint8_t*>(fileData->data());
    char* end = encoder.Encode(begin, begin + fileData->size(), out.data() + start, true);
    out.resize(static_cast<size_t>(end - out.data()));
    out += '\n';
  }
  out += "END:VNOTE\n";
  return true;
}

}  // namespace tidewell::formats
