// The vNote texts the handset serves and accepts: media file envelopes, the
// records of a list object, and the codecs inside them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tidewell::emulator {

// Quoted-printable: bytes 0x21..0x7E other than "=" stay, everything else
// becomes "=XX". With lineLimit > 0 soft breaks ("=\r\n") keep every line,
// counting `firstLineUsed` characters already on the first, within the limit.
std::string EncodeQuotedPrintable(std::span<const uint8_t> bytes, std::size_t lineLimit = 0,
                                  std::size_t firstLineUsed = 0);
// Soft breaks ("=" before CRLF or LF) are removed; a malformed "=" stays as it is.
std::string DecodeQuotedPrintable(const std::string& text);

std::string EncodeBase64(std::span<const uint8_t> bytes);
// Skips characters outside the alphabet; false on a malformed quantum.
bool DecodeBase64(const std::string& text, std::vector<uint8_t>& out);

// One media file as the handset serves it (".vnt" object), CRLF line ends.
std::string MediaEnvelope(const std::string& fileName, std::span<const uint8_t> bytes, int index);
// One record of a list object, CRLF line ends.
std::string ListRecord(const std::string& fileName, int index);

struct UnpackedFile {
  std::string name;  // X-PN-FILENAME decoded (UTF-8), as sent
  std::vector<uint8_t> bytes;
};
// Every envelope with a decodable BODY in `text`; others are skipped.
std::vector<UnpackedFile> UnpackEnvelopes(const std::string& text);

}  // namespace tidewell::emulator
