// OBEX packets as the handset sees them: requests parsed from bytes,
// responses composed into bytes. Pure functions, no I/O.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/handset_emulator.h"

namespace tidewell::emulator {

struct ParsedRequest {
  uint8_t opcode = 0;
  uint16_t length = 0;
  bool isConnect = false;
  uint8_t version = 0;
  uint8_t flags = 0;
  uint16_t maxPacket = 0;
  std::vector<RecordedHeader> headers;
  bool malformed = false;  // a header ran past the packet or had a length below 3

  const RecordedHeader* Find(uint8_t id) const;
};

// `packet` is one whole packet whose length field equals packet.size().
ParsedRequest ParseRequest(std::span<const uint8_t> packet);

// Encoded size of a header with `valueLength` value bytes, by the top two bits
// of its identifier (OBEX: text / bytes carry a 2-byte length, then 1 or 4 bytes).
std::size_t EncodedHeaderSize(uint8_t id, std::size_t valueLength);

class ResponseBuilder {
 public:
  explicit ResponseBuilder(uint8_t code);
  // CONNECT responses carry version, flags and maximum packet length first.
  ResponseBuilder& ConnectFields(uint8_t version, uint8_t flags, uint16_t maxPacket);
  ResponseBuilder& Bytes(uint8_t id, std::span<const uint8_t> value);
  ResponseBuilder& Text(uint8_t id, const std::string& value);
  ResponseBuilder& U32(uint8_t id, uint32_t value);
  std::size_t Size() const { return bytes_.size(); }
  // Writes the length field; the result is at most 65,535 bytes long.
  std::vector<uint8_t> Finish();

 private:
  std::vector<uint8_t> bytes_;
};

uint16_t ReadU16(const uint8_t* p);
uint32_t ReadU32(const uint8_t* p);
void WriteU16(uint8_t* p, uint16_t value);

// Name header value (UTF-16BE, optional NUL terminator) to UTF-8; unpaired
// surrogates become U+FFFD.
std::string Utf16BeToUtf8(std::span<const uint8_t> value);
// UTF-8 to a Name header value with its 2-byte terminator.
std::vector<uint8_t> Utf8ToUtf16Be(const std::string& text);

const char* ResponseCodeName(uint8_t code);

}  // namespace tidewell::emulator
