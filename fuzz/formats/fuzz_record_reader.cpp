// Reads every record of an arbitrary received object, as the contacts and
// calendar flows do, with their naming limits.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/formats/record_reader.h"

using namespace tidewell::formats;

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
    if (record.names.n.size() > limits.n || record.names.fn.size() > limits.fn ||
        record.names.summary.size() > limits.summary ||
        record.names.description.size() > limits.description)
      std::abort();
    if (record.text.empty() || record.text.back() != '\n') std::abort();
  }
  if (reader.Position() != text.size()) std::abort();
  return 0;
}
