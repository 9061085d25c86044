// Rewrites the first record of a PC contacts or calendar file (vCard 2.1 /
// vCalendar 1.0 in Windows-1252) into the handset's form before sending:
// text properties (N*, FN, SUMMARY, DESCRIPTION) in UTF-8 and
// quoted-printable, BODY in Base64, ISO-8859-1 values in UTF-8. Values
// without CHARSET that already are UTF-8 are marked ";CHARSET=UTF-8" and not
// converted again. Other quoted-printable values are sent decoded, except
// those holding line breaks, which stay one quoted-printable line. For kind
// To Do, events are sent as to-dos with a DUE line.
#pragma once

#include <string>
#include <string_view>

#include "platform/transfer_codes.h"
#include "service/formats/byte_source.h"
#include "service/formats/local_clock.h"

namespace tidewell::formats {

// The record type names of the send flows.
inline constexpr std::string_view kContactsRecordType = "VCARD";
inline constexpr std::string_view kCalendarRecordType = "VCALENDAR";

enum class RecordConversionResult {
  Converted,
  EmptyType,       // no type name given
  NoRecord,        // no "BEGIN:<type>" line in the source
  Unterminated,    // the source ended inside the record
};
const char* RecordConversionResultName(RecordConversionResult result);

// Reads the source (raw bytes: "\r\n" or "\n" line ends) up to the end of its
// first record of `type` and, on Converted, appends the converted record to
// `out` ("\n" line ends, for a text-mode file). Otherwise appends nothing.
// The rest of the source is not read.
RecordConversionResult ConvertRecordForSending(ByteSource& source, std::string_view type,
                                               int kind, const LocalClock& clock,
                                               std::string& out);
RecordConversionResult ConvertRecordForSending(std::string_view source, std::string_view type,
                                               int kind, const LocalClock& clock,
                                               std::string& out);

}  // namespace tidewell::formats
