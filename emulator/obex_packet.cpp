/*
 * Turns raw OBEX request bytes into a ParsedRequest and composes response packets, with the
 * big-endian integer helpers and the UTF-16BE/UTF-8 conversions that Name headers need.
 * ParseRequest reads the opcode and length, then the extra CONNECT fields, then walks the headers.
 * Each header's size follows from the top two bits of its identifier. Parsing stops with malformed
 * set at the first header that doesn't fit. ResponseBuilder appends fields after a zeroed length
 * placeholder, and Finish fills that placeholder last, so headers can be added in any order before
 * it.
 */
#include "emulator/obex_packet.h"

#include <algorithm>

namespace tidewell::emulator {

namespace {

// Largest packet the 16-bit length field can express; both header values and finished responses
// are clipped to it.
constexpr std::size_t kMaxPacket = 0xFFFF;

enum class HeaderForm { Text, Bytes, OneByte, FourBytes };

// The top two bits of an identifier fix its encoding: 0x00 and 0x40 carry a 2-byte length after
// the id, 0x80 one value byte, 0xC0 four; e.g. 0x01 is Text, 0x48 Bytes, 0xCB FourBytes.
HeaderForm FormOf(uint8_t id) {
  switch (id & 0xC0) {
    case 0x00: return HeaderForm::Text;
    case 0x40: return HeaderForm::Bytes;
    case 0x80: return HeaderForm::OneByte;
    default: return HeaderForm::FourBytes;
  }
}

// Encodes one code point as 1 to 4 UTF-8 bytes chosen by range; e.g. U+00E9 is below 0x800, so it
// gives 0xC3 0xA9.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

}  // namespace

// Big-endian reads and writes, the byte order of every OBEX length and 4-byte header.
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

uint32_t ReadU32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

void WriteU16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value >> 8);
  p[1] = static_cast<uint8_t>(value & 0xFF);
}

const RecordedHeader* ParsedRequest::Find(uint8_t id) const {
  for (const auto& header : headers) {
    if (header.id == id) return &header;
  }
  return nullptr;
}

ParsedRequest ParseRequest(std::span<const uint8_t> packet) {
  ParsedRequest request;
  // Fewer than 3 bytes leaves no room for opcode and length, so the result is flagged malformed
  // with default fields.
  if (packet.size() < 3) {
    request.malformed = true;
    return request;
  }
  request.opcode = packet[0];
  // The declared length is recorded as read; the header walk below is bounded by packet.size(),
  // not by this field.
  request.length = ReadU16(&packet[1]);
  std::size_t at = 3;
  request.isConnect = request.opcode == obex::kOpConnect;
  // CONNECT puts version, flags and a 2-byte maximum packet size before its headers, so headers
  // start at offset 7 instead of 3.
  if (request.isConnect) {
    if (packet.size() < 7) {
      request.malformed = true;
      return request;
    }
    request.version = packet[3];
    request.flags = packet[4];
    request.maxPacket = ReadU16(&packet[5]);
    at = 7;
  }
  // Each header is stored without its id and length prefix; when a header doesn't fit, the headers
  // already collected stay in the result.
  while (at < packet.size()) {
    const uint8_t id = packet[at];
    const std::size_t left = packet.size() - at;
    std::size_t size = 0;
    std::size_t valueAt = 0;
    switch (FormOf(id)) {
      case HeaderForm::Text:
      case HeaderForm::Bytes:
        if (left < 3) {
          request.malformed = true;
          return request;
        }
        size = ReadU16(&packet[at + 1]);
        valueAt = 3;
        break;
      case HeaderForm::OneByte:
        size = 2;
        valueAt = 1;
        break;
      case HeaderForm::FourBytes:
        size = 5;
        valueAt = 1;
        break;
    }
    // A length field below 3 or past the packet's end marks the packet malformed; e.g. a Text
    // header at offset 3 of a 10-byte packet declaring 12 bytes fails because 12 > 7.
    if (size < valueAt || size > left) {
      request.malformed = true;
      return request;
    }
    RecordedHeader header;
    header.id = id;
    header.value.assign(packet.begin() + static_cast<std::ptrdiff_t>(at + valueAt),
                        packet.begin() + static_cast<std::ptrdiff_t>(at + size));
    request.headers.push_back(std::move(header));
    at += size;
  }
  return request;
}

// Mirrors the parser's sizing so a caller can check a header fits before adding it; e.g. a Bytes
// header with 100 value bytes takes 103.
std::size_t EncodedHeaderSize(uint8_t id, std::size_t valueLength) {
  switch (FormOf(id)) {
    case HeaderForm::Text:
    case HeaderForm::Bytes: return valueLength + 3;
    case HeaderForm::OneByte: return 2;
    case HeaderForm::FourBytes: return 5;
  }
  // Not reached: FormOf returns one of the four handled forms.
  return 0;
}

// Two zero bytes reserve the length field that Finish fills in.
ResponseBuilder::ResponseBuilder(uint8_t code) : bytes_{code, 0, 0} {}

ResponseBuilder& ResponseBuilder::ConnectFields(uint8_t version, uint8_t flags, uint16_t maxPacket) {
  bytes_.push_back(version);
  bytes_.push_back(flags);
  bytes_.push_back(static_cast<uint8_t>(maxPacket >> 8));
  bytes_.push_back(static_cast<uint8_t>(maxPacket & 0xFF));
  return *this;
}

ResponseBuilder& ResponseBuilder::Bytes(uint8_t id, std::span<const uint8_t> value) {
  // A value longer than 65,532 bytes is cut so its 3-byte prefix plus value still fits the 16-bit
  // length; the written length counts that prefix.
  const std::size_t length = std::min(value.size(), kMaxPacket - 3);
  bytes_.push_back(id);
  bytes_.push_back(static_cast<uint8_t>((length + 3) >> 8));
  bytes_.push_back(static_cast<uint8_t>((length + 3) & 0xFF));
  bytes_.insert(bytes_.end(), value.begin(), value.begin() + static_cast<std::ptrdiff_t>(length));
  return *this;
}

// The string's bytes go out as they are, with no re-encoding and no terminator added.
ResponseBuilder& ResponseBuilder::Text(uint8_t id, const std::string& value) {
  const auto* data = reinterpret_cast<const uint8_t*>(value.data());
  return Bytes(id, std::span<const uint8_t>(data, value.size()));
}

// No length field follows the id: the 4-byte form's size is fixed at 5.
ResponseBuilder& ResponseBuilder::U32(uint8_t id, uint32_t value) {
  bytes_.push_back(id);
  for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<uint8_t>(value >> shift));
  return *this;
}

// An oversized response is clipped to 65,535 bytes, which can cut a header mid-value, and then the
// final size is written into bytes 1 and 2.
std::vector<uint8_t> ResponseBuilder::Finish() {
  if (bytes_.size() > kMaxPacket) bytes_.resize(kMaxPacket);
  WriteU16(&bytes_[1], static_cast<uint16_t>(bytes_.size()));
  return bytes_;
}

std::string Utf16BeToUtf8(std::span<const uint8_t> value) {
  std::string out;
  std::size_t i = 0;
  // Reads 2-byte units while two bytes remain, so an odd trailing byte is ignored; the first zero
  // unit, the Name terminator, ends the text.
  while (i + 1 < value.size()) {
    uint32_t unit = ReadU16(&value[i]);
    i += 2;
    if (unit == 0) break;
    // A high surrogate followed by a low one combines into one code point: 0xD83D 0xDE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < value.size()) {
      const uint32_t low = ReadU16(&value[i]);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        i += 2;
        AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
        continue;
      }
    }
    // A lone surrogate of either kind becomes U+FFFD instead of being encoded as itself.
    if (unit >= 0xD800 && unit <= 0xDFFF) unit = 0xFFFD;
    AppendUtf8(out, unit);
  }
  return out;
}

std::vector<uint8_t> Utf8ToUtf16Be(const std::string& text) {
  std::vector<uint8_t> out;
  auto put = [&out](uint32_t unit) {
    out.push_back(static_cast<uint8_t>(unit >> 8));
    out.push_back(static_cast<uint8_t>(unit & 0xFF));
  };
  std::size_t i = 0;
  while (i < text.size()) {
    // The lead byte sets how many continuation bytes follow and which of its low bits start the
    // code point; a stray continuation byte (0x80-0xBF) becomes U+FFFD on its own.
    const auto lead = static_cast<uint8_t>(text[i]);
    int extra = 0;
    uint32_t cp = lead;
    if (lead >= 0xF0 && lead < 0xF8) {
      extra = 3;
      cp = lead & 0x07;
    } else if (lead >= 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if (lead >= 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if (lead >= 0x80) {
      cp = 0xFFFD;
    }
    ++i;
    for (int k = 0; k < extra; ++k) {
      // A missing or non-continuation byte ends the sequence as U+FFFD, and that byte is left to
      // start the next character.
      if (i >= text.size() || (static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
        cp = 0xFFFD;
        break;
      }
      cp = (cp << 6) | (static_cast<uint8_t>(text[i]) & 0x3F);
      ++i;
    }
    // Code points above U+FFFF split into a surrogate pair, e.g. U+1F600 gives 0xD83D 0xDE00;
    // anything past U+10FFFF becomes U+FFFD.
    if (cp >= 0x10000 && cp <= 0x10FFFF) {
      cp -= 0x10000;
      put(0xD800 + (cp >> 10));
      put(0xDC00 + (cp & 0x3FF));
    } else {
      put(cp > 0x10FFFF ? 0xFFFD : cp);
    }
  }
  // Every result ends with the 2-byte zero terminator of a Name header, so an empty string yields
  // 00 00.
  put(0);
  return out;
}

// Readable name for a response code; any code not listed gives "other".
const char* ResponseCodeName(uint8_t code) {
  switch (code) {
    case obex::kRespContinue: return "Continue";
    case obex::kRespSuccess: return "Success";
    case obex::kRespBadRequest: return "Bad Request";
    case obex::kRespUnauthorized: return "Unauthorized";
    case obex::kRespForbidden: return "Forbidden";
    case obex::kRespNotFound: return "Not Found";
    case obex::kRespNotImplemented: return "Not Implemented";
    case obex::kRespServiceUnavailable: return "Service Unavailable";
    case obex::kRespDatabaseFull: return "Database Full";
    case obex::kRespDatabaseLocked: return "Database Locked";
    default: return "other";
  }
}

}  // namespace tidewell::emulator
