// Reads every record of an arbitrary received object, as the contacts and
// calendar flows do, with their naming limits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/formats/code_page.h"
#include "service/formats/record_reader.h"

using namespace tidewell::formats;

namespace {

bool IsNamingText(const std::string& text, size_t limit) {
  size_t characters = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  return characters <= limit && TextAsUtf8(text) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  static const char* const kTypes[] = {"VCARD", "VEVENT", "VTODO"};
  const std::string_view type = kTypes[data[0] % 3];
  const RecordNameLimits limits = data[0] % 3 == 0 ? kContactNameLimits : kCalendarNameLimits;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  MemoryByteSource source(text);
  LineReader reader(source, LineEnd::Keep);
  Record record;
  while (ReadRecord(reader, type, limits, record)) {
    // Names are UTF-8 text for file names, cut to the limits in characters.
    if (!IsNamingText(record.names.n, limits.n) || !IsNamingText(record.names.fn, limits.fn) ||
        !IsNamingText(record.names.summary, limits.summary) ||
        !IsNamingText(record.names.description, limits.description))
      std::abort();
    if (record.text.empty() || record.text.back() != '\n') std::abort();
  }
  if (reader.Position() != text.size()) std::abort();
  return 0;
}
