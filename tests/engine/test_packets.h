// Hand-assembled OBEX packets for scripted exchanges, written out here rather
// than built with the engine's codec so that a codec fault shows up.
#pragma once

#include <openssl/evp.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace wirelet::test {

using Bytes = std::vector<uint8_t>;

inline Bytes TextBytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

inline Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

inline Bytes BytesHeader(uint8_t id, const Bytes& value) {
  const size_t length = value.size() + 3;
  return Concat({{id, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)}, value});
}

inline Bytes U32Header(uint8_t id, uint32_t value) {
  return {id, static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 8),
          static_cast<uint8_t>(value)};
}

inline Bytes NameHeader(std::string_view ascii) {
  Bytes value;
  for (char c : ascii) {
    value.push_back(0);
    value.push_back(static_cast<uint8_t>(c));
  }
  if (!ascii.empty()) value.insert(value.end(), {0, 0});
  return BytesHeader(0x01, value);
}

inline Bytes Packet(uint8_t code, std::initializer_list<Bytes> headers) {
  Bytes body = Concat(headers);
  const size_t length = body.size() + 3;
  return Concat({{code, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)}, body});
}

inline Bytes ConnectPacket(uint8_t code, uint16_t maxPacket, std::initializer_list<Bytes> headers,
                           uint8_t flags = 0) {
  Bytes body = Concat(headers);
  const size_t length = body.size() + 7;
  return Concat({{code, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length), 0x10, flags,
                  static_cast<uint8_t>(maxPacket >> 8), static_cast<uint8_t>(maxPacket)},
                 body});
}

inline Bytes Md5Of(const Bytes& input) {
  Bytes digest(16);
  unsigned int size = 0;
  EVP_Digest(input.data(), input.size(), digest.data(), &size, EVP_md5(), nullptr);
  return digest;
}

// tag 0, length 16, then the 16 bytes.
inline Bytes DigestEntryOf(const Bytes& digest) { return Concat({{0x00, 0x10}, digest}); }

inline Bytes AnswerFor(const Bytes& nonce, std::string_view password) {
  return Md5Of(Concat({nonce, {':'}, TextBytes(password)}));
}

}  // namespace wirelet::test
