// Reads one vCard or vCalendar record ("VCARD", "VEVENT" or "VTODO") out of a
// received object and cleans it for the PC:
//  - lines before "BEGIN:<type>" are skipped; the record ends with
//    "END:<type>"; both compared whole and without case, both part of the text;
//  - a ";ENCODING=QUOTED-PRINTABLE" value is joined, the parameter removed
//    and the value decoded, unless it holds line breaks (an address label):
//    then it is written back as one quoted-printable line ("=0D=0A"), so that
//    the property stays on one line; a ";ENCODING=BASE64" value is decoded
//    likewise unless its bytes are binary (a photo), which stay encoded;
//  - a ";CHARSET=UTF-8" value whose every character is in ISO-8859-1 gets
//    ";CHARSET=ISO-8859-1" and is converted to Windows-1252; any other value
//    keeps its UTF-8 label and bytes (nothing is replaced by spaces);
//  - every line of the text ends with "\n".
// Four values are copied out for naming the file (see RecordNames).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "service/formats/line_reader.h"

namespace tidewell::formats {

// How many characters of each naming value the caller keeps; longer values are cut.
struct RecordNameLimits {
  size_t n = 0;
  size_t fn = 0;
  size_t summary = 0;
  size_t description = 0;
};
// The limits of the contacts and the calendar receive flows.
inline constexpr RecordNameLimits kContactNameLimits{33, 64, 1024, 1024};
inline constexpr RecordNameLimits kCalendarNameLimits{32, 1024, 90, 1024};

// Decoded values as UTF-8 text (see TextAsUtf8), without name, parameters,
// ":" or line end, cut to the limits in characters. When a property occurs
// more than once, the last one counts. "n" is taken from every property whose
// name begins with "N" (NOTE and NICKNAME too).
struct RecordNames {
  std::string n;
  std::string fn;
  std::string summary;
  std::string description;
};

struct Record {
  std::string text;
  RecordNames names;
};

// Reads the next record of `type` from the reader's position. `reader` must
// use LineEnd::Keep. False when the input ends before the record's end line
// (or before its begin line); `record` then holds a partial record.
bool ReadRecord(LineReader& reader, std::string_view type, const RecordNameLimits& limits,
                Record& record);

}  // namespace tidewell::formats
