// Send-side conversion of an arbitrary PC file as contacts, calendar or to-do.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "service/formats/record_conversion.h"

using namespace tidewell::formats;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte modulo 3 picks the kind: 0 gives contacts, 1 calendar and 2 to-do. Calendar and
  // to-do both use the calendar record type.
  const bool contacts = data[0] % 3 == 0;
  const int kind = contacts ? SERVICE_KIND_CONTACTS : data[0] % 3 == 1 ? SERVICE_KIND_CALENDAR : SERVICE_KIND_TODO;
  const std::string_view type = contacts ? kContactsRecordType : kCalendarRecordType;
  const std::string_view source(reinterpret_cast<const char*>(data) + 1, size - 1);
  // A fixed clock makes each input convert the same way every run.
  const LocalClock clock = [] { return LocalTime{2004, 1, 9, 8, 5}; };
  std::string out;
  const RecordConversionResult result = ConvertRecordForSending(source, type, kind, clock, out);
  // Converted must come with output, and any other result with none.
  if ((result == RecordConversionResult::Converted) == out.empty()) std::abort();
  return 0;
}
