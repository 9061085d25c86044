/*
 * Builds and reads OBEX packets as plain bytes. Request appends headers through EncodeHeaders, and
 * Finish writes the total length into bytes 1 and 2. ParseResponse checks the fixed part and the
 * length field, then ParseHeaders splits the rest into entries that point into the caller's
 * packet, so the packet must outlive the view. Both directions lay out each header by FormOf.
 */
#include "engine/obex_codec.h"

#include "engine/ansi_text.h"
#include "engine/byte_cursor.h"

namespace wirelet {

const char* ResponseCodeName(uint8_t code) {
  // Setting the final bit lets a code match the table with or without it, so 0x20 and 0xA0 both
  // give "Success".
  switch (code | kFinalBit) {
    case response::kContinue: return "Continue";
    case response::kSuccess: return "Success";
    case response::kBadRequest: return "Bad Request";
    case response::kUnauthorized: return "Unauthorized";
    case response::kForbidden: return "Forbidden";
    case response::kDatabaseFull: return "Database Full";
    case response::kDatabaseLocked: return "Database Locked";
    default: return "Unknown response";
  }
}

uint32_t HeaderEntry::U32() const {
  if (length != 4 || value == nullptr) return 0;
  ByteCursor cursor(Value());
  return cursor.U32();
}

size_t EncodedSize(const HeaderEntry& entry) {
  switch (FormOf(entry.id)) {
    case HeaderForm::Text:
    case HeaderForm::Bytes: return size_t{entry.length} + 3;
    case HeaderForm::OneByte: return 2;
    case HeaderForm::FourByte: return 5;
  }
  return 0;
}

size_t HeaderListSize(std::span<const HeaderEntry> entries) {
  size_t total = 0;
  for (const HeaderEntry& entry : entries) total += EncodedSize(entry);
  return total;
}

void EncodeHeaders(std::vector<uint8_t>& out, std::span<const HeaderEntry> entries) {
  for (const HeaderEntry& entry : entries) {
    out.push_back(entry.id);
    switch (FormOf(entry.id)) {
      case HeaderForm::Text:
      case HeaderForm::Bytes: {
        // The wire length counts the id and the length field themselves and is written high byte
        // first, so a 5-byte value gives 8, sent as 0x00 0x08.
        const uint16_t wireLength = static_cast<uint16_t>(entry.length + 3);
        out.push_back(static_cast<uint8_t>(wireLength >> 8));
        out.push_back(static_cast<uint8_t>(wireLength));
        out.insert(out.end(), entry.value, entry.value + entry.length);
        break;
      }
      // Fixed-size headers take their bytes from the value and pad a short or missing value with
      // zeros; bytes past the form's size are not sent.
      case HeaderForm::OneByte:
        out.push_back(entry.length >= 1 ? entry.value[0] : 0);
        break;
      case HeaderForm::FourByte:
        for (size_t i = 0; i < 4; ++i) out.push_back(i < entry.length ? entry.value[i] : 0);
        break;
    }
  }
}

bool HeaderList::Add(const HeaderEntry& entry) {
  if (count_ == kMaxHeaders) return false;
  entries_[count_++] = entry;
  return true;
}

bool ParseHeaders(std::span<const uint8_t> area, HeaderList& out) {
  // Cleared first, so a failed parse leaves no entries from an earlier packet.
  out = HeaderList{};
  ByteCursor cursor(area);
  while (!cursor.AtEnd() && out.Count() < kMaxHeaders) {
    HeaderEntry entry;
    entry.id = cursor.U8();
    switch (FormOf(entry.id)) {
      case HeaderForm::Text:
      case HeaderForm::Bytes: {
        const uint16_t wireLength = cursor.U16();
        // A length below 3 cannot cover its own id and length field.
        if (cursor.Ok() && wireLength < 3) return false;
        entry.length = static_cast<uint16_t>(wireLength - 3);
        entry.value = cursor.Bytes(entry.length).data();
        break;
      }
      case HeaderForm::OneByte:
        entry.length = 1;
        entry.value = cursor.Bytes(1).data();
        break;
      case HeaderForm::FourByte:
        entry.length = 4;
        entry.value = cursor.Bytes(4).data();
        break;
    }
    // A read past the area in any step of this header rejects the whole area.
    if (!cursor.Ok()) return false;
    out.Add(entry);
  }
  return true;
}

bool ParseResponse(std::span<const uint8_t> packet, bool connectResponse, ResponseView& out) {
  out = ResponseView{};
  ByteCursor cursor(packet);
  out.code = cursor.U8();
  out.length = cursor.U16();
  if (connectResponse) {
    out.version = cursor.U8();
    out.flags = cursor.U8();
    out.maxPacket = cursor.U16();
  }
  // The header area starts after 3 bytes, or after 7 for a CONNECT response, and the announced
  // length must equal the packet size exactly.
  if (!cursor.Ok() || out.length != packet.size()) return false;
  return ParseHeaders(packet.subspan(cursor.Offset()), out.headers);
}

// The two zero bytes hold the place of the packet length until Finish writes it.
Request::Request(uint8_t opcode) : bytes_{opcode, 0, 0} {}

Request Request::Connect(uint16_t maxPacket) {
  Request request(opcode::kConnect);
  request.bytes_.push_back(kObexVersion);
  request.bytes_.push_back(0x00);  // flags
  request.bytes_.push_back(static_cast<uint8_t>(maxPacket >> 8));
  request.bytes_.push_back(static_cast<uint8_t>(maxPacket));
  return request;
}

void Request::Add(const HeaderEntry& entry) { EncodeHeaders(bytes_, std::span(&entry, 1)); }

void Request::AddBytes(uint8_t id, std::span<const uint8_t> value) {
  Add(HeaderEntry{id, static_cast<uint16_t>(value.size()), value.data()});
}

void Request::AddFourBytes(uint8_t id, const std::array<uint8_t, 4>& value) {
  Add(HeaderEntry{id, 4, value.data()});
}

std::span<const uint8_t> Request::Finish() {
  // A packet beyond the 16-bit length field gives an empty span; otherwise the span points into
  // bytes_, and each call rewrites the length.
  if (bytes_.size() > kMaxPacketLength) return {};
  WriteU16(bytes_.data() + 1, static_cast<uint16_t>(bytes_.size()));
  return bytes_;
}

std::vector<uint8_t> NameToUtf16(std::string_view name, size_t outSize) {
  std::vector<uint8_t> out;
  if (name.empty()) return out;
  const std::u16string units = TextToUtf16(name);
  // Each UTF-16 unit takes two bytes, plus two for the terminator, so "ab" needs 6 bytes (00 61 00
  // 62 00 00), and the default 128 holds at most 63 units.
  if (2 * (units.size() + 1) > outSize) return out;
  out.reserve(2 * (units.size() + 1));
  for (const char16_t unit : units) {
    out.push_back(static_cast<uint8_t>(unit >> 8));
    out.push_back(static_cast<uint8_t>(unit));
  }
  out.push_back(0);
  out.push_back(0);
  return out;
}

}  // namespace wirelet
