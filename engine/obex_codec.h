// OBEX packets and headers as this client builds and reads them. Pure
// functions over bytes: nothing here knows of the serial link.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace wirelet {

namespace opcode {
inline constexpr uint8_t kConnect = 0x80;
inline constexpr uint8_t kDisconnect = 0x81;
inline constexpr uint8_t kPut = 0x02;
inline constexpr uint8_t kPutFinal = 0x82;
inline constexpr uint8_t kGetFinal = 0x83;
inline constexpr uint8_t kAbort = 0xFF;
}  // namespace opcode

inline constexpr uint8_t kFinalBit = 0x80;

namespace header {
inline constexpr uint8_t kName = 0x01;
inline constexpr uint8_t kTarget = 0x46;
inline constexpr uint8_t kBody = 0x48;
inline constexpr uint8_t kEndOfBody = 0x49;
inline constexpr uint8_t kWho = 0x4A;
inline constexpr uint8_t kAuthChallenge = 0x4D;
inline constexpr uint8_t kAuthResponse = 0x4E;
inline constexpr uint8_t kLength = 0xC3;
inline constexpr uint8_t kConnectionId = 0xCB;
}  // namespace header

// Response codes with the final bit set, as the handset sends them.
namespace response {
inline constexpr uint8_t kContinue = 0x90;
inline constexpr uint8_t kSuccess = 0xA0;
inline constexpr uint8_t kBadRequest = 0xC0;
inline constexpr uint8_t kUnauthorized = 0xC1;
inline constexpr uint8_t kForbidden = 0xC3;
inline constexpr uint8_t kDatabaseFull = 0xE0;
inline constexpr uint8_t kDatabaseLocked = 0xE1;
}  // namespace response

// "Success", "Database Full", ...; "Unknown response" for codes outside the table.
const char* ResponseCodeName(uint8_t code);

inline constexpr size_t kMaxHeaders = 10;
inline constexpr size_t kMaxPacketLength = 65535;
inline constexpr size_t kPacketFixedPart = 3;
inline constexpr size_t kConnectFixedPart = 7;
inline constexpr uint8_t kObexVersion = 0x10;
// The smallest maximum packet length OBEX allows a peer to announce.
inline constexpr uint16_t kMinimumPeerPacket = 255;

// OBEX fixes a header's wire form by the top two bits of its identifier.
enum class HeaderForm { Text, Bytes, OneByte, FourByte };
constexpr HeaderForm FormOf(uint8_t id) { return static_cast<HeaderForm>(id >> 6); }

// One header; the value is borrowed (from a response buffer or the composer).
struct HeaderEntry {
  uint8_t id = 0;
  uint16_t length = 0;
  const uint8_t* value = nullptr;

  std::span<const uint8_t> Value() const { return {value, length}; }
  uint32_t U32() const;  // big-endian value of a 4-byte header
};

size_t EncodedSize(const HeaderEntry& entry);
size_t HeaderListSize(std::span<const HeaderEntry> entries);
// Appends the wire form of each entry to `out`.
void EncodeHeaders(std::vector<uint8_t>& out, std::span<const HeaderEntry> entries);

class HeaderList {
 public:
  // False (and nothing added) when the list already holds kMaxHeaders.
  bool Add(const HeaderEntry& entry);
  size_t Count() const { return count_; }
  bool Empty() const { return count_ == 0; }
  const HeaderEntry* begin() const { return entries_.data(); }
  const HeaderEntry* end() const { return entries_.data() + count_; }
  std::span<const HeaderEntry> Entries() const { return {entries_.data(), count_}; }

 private:
  std::array<HeaderEntry, kMaxHeaders> entries_{};
  size_t count_ = 0;
};

// Parses a header area. Headers after the tenth are not exposed. False when a
// header is malformed: a length-prefixed header whose length is below 3 or runs
// past the area, or a fixed-size header cut short. Entries point into `area`.
bool ParseHeaders(std::span<const uint8_t> area, HeaderList& out);

// A response packet split into its parts. The views point into the packet.
struct ResponseView {
  uint8_t code = 0;
  uint16_t length = 0;
  // CONNECT responses only:
  uint8_t version = 0;
  uint8_t flags = 0;
  uint16_t maxPacket = 0;
  HeaderList headers;
};

// False when the packet is not a well-formed response: shorter than its fixed
// part (3, or 7 for a CONNECT response), a length field that disagrees with
// the packet, or malformed headers.
bool ParseResponse(std::span<const uint8_t> packet, bool connectResponse, ResponseView& out);

// A request packet under construction: the operation code, room for the
// length, CONNECT's fixed part, then headers in the order they are added.
class Request {
 public:
  explicit Request(uint8_t opcode);
  static Request Connect(uint16_t maxPacket);

  void Add(const HeaderEntry& entry);
  void AddBytes(uint8_t id, std::span<const uint8_t> value);
  // A 4-byte header whose value is already in wire order.
  void AddFourBytes(uint8_t id, const std::array<uint8_t, 4>& value);

  size_t Size() const { return bytes_.size(); }
  // Writes the total length and hands out the packet; empty when it would
  // exceed the 16-bit packet length.
  std::span<const uint8_t> Finish();

 private:
  std::vector<uint8_t> bytes_;
};

// The Name header value of a PC name (UTF-8, other bytes as Windows-1252, see
// TextToUtf16): UTF-16 big-endian, surrogate pairs included, with a two-byte
// terminator, at most outSize bytes. An empty name, or one whose UTF-16 form
// with terminator exceeds outSize, gives no value bytes.
std::vector<uint8_t> NameToUtf16(std::string_view name, size_t outSize = 128);

}  // namespace wirelet
