// Everything the engine reads from a handset's responses: packet framing,
// headers, authentication entries and the title list text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>

#include "engine/ansi_text.h"
#include "engine/digest_auth.h"
#include "engine/list_decoding.h"
#include "engine/list_names.h"
#include "engine/obex_codec.h"
#include "engine/record_counter.h"

namespace {

// Parses the bytes as one response, then hands each authentication entry to the digest readers and
// reads the four-byte headers as numbers. Every result is thrown away, so only crashes and
// sanitizer reports count.
void ReadPacket(std::span<const uint8_t> packet, bool connect) {
  wirelet::ResponseView view;
  if (!wirelet::ParseResponse(packet, connect, view)) return;
  wirelet::Digest nonce{};
  const wirelet::Digest expected{};
  for (const wirelet::HeaderEntry& entry : view.headers) {
    if (entry.id == 0x4D) (void)wirelet::ReadHandsetChallenge(entry.Value(), nonce);
    if (entry.id == 0x4E) (void)wirelet::CheckHandsetAnswer(entry.Value(), expected);
    if (entry.id == 0xC3 || entry.id == 0xCB) (void)entry.U32();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  // The same bytes are read once as a plain response and once as a connect response, so both
  // readings of the framing get tried.
  ReadPacket(bytes, false);
  ReadPacket(bytes, true);
  wirelet::HeaderList headers;
  (void)wirelet::ParseHeaders(bytes, headers);

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  wirelet::TitleList list;
  // Names are built only when the title list parses with 0, and then from the list's own line and
  // record counts.
  if (wirelet::ParseTitleList(text, list) == 0) (void)wirelet::MakeNames("telecom/pn_au/", list.lines, list.records);
  (void)wirelet::MakeNames("p/", text, 64);
  (void)wirelet::ListText(text);
  // Every unit of a name's UTF-16 form is a character or half of a whole pair.
  const std::u16string units = wirelet::TextToUtf16(text);
  // Take the units D83D DE00: the high unit moves i on to DE00, which lies in range, and the loop
  // goes on. A lone DE00, or a D83D as the last unit, aborts.
  for (size_t i = 0; i < units.size(); ++i) {
    const bool high = units[i] >= 0xD800 && units[i] <= 0xDBFF;
    const bool low = units[i] >= 0xDC00 && units[i] <= 0xDFFF;
    if (low) std::abort();
    if (high && (++i >= units.size() || units[i] < 0xDC00 || units[i] > 0xDFFF)) std::abort();
  }
  // Cutting the text at size / 2 feeds the counter in two pieces, so a marker split across the
  // cut, such as "END:" then "VCARD", gets tried.
  wirelet::RecordCounter counter("END:VCARD");
  counter.Feed(text.substr(0, size / 2));
  counter.Feed(text.substr(size / 2));
  return 0;
}
