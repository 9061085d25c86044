/*
 * Converts the first record of a type for the handset. It skips lines up to "BEGIN:<type>" and
 * passes each line through ConvertLine until "END:<type>". ConvertLine first decodes a
 * quoted-printable value, then picks one rule: relabel ISO-8859-1 as UTF-8, the text rule, Base64
 * for BODY, or one quoted-printable line for values with breaks. For To Do, each converted line
 * also goes to EventToTodoConverter, and events are renamed once the record is complete.
 */
#include "service/formats/record_conversion.h"

#include <optional>

#include "service/formats/base64_codec.h"
#include "service/formats/code_page.h"
#include "service/formats/line_reader.h"
#include "service/formats/property_line.h"
#include "service/formats/quoted_printable_codec.h"
#include "service/formats/text_compare.h"
#include "service/formats/vcalendar_conversion.h"

namespace tidewell::formats {
namespace {

// A last line without "\n" still matches "END:<type>\n" and ends the record with a line feed.
void EnsureLineFeed(std::string& line) {
  if (line.empty() || line.back() != '\n') line += '\n';
}

// Text values travel to the handset as UTF-8 in quoted-printable.
std::string ApplyTextRule(PropertyLine line) {
  // ConvertLine has already removed any quoted-printable marker, so a remaining "ENCODING=" names
  // another encoding; such a value gets its label but no quoted-printable.
  const bool hadEncoding = line.PropertyContains("ENCODING=");
  const size_t charset = line.property.find("CHARSET=");
  if (charset == std::string::npos) {
    // Values that already are UTF-8 (vCard 3.0 and 4.0 exports, most Linux
    // tools) are marked, not converted a second time.
    if (!IsNonAsciiUtf8(line.value)) line.value = Windows1252ToUtf8(line.value);
    line.property += ";CHARSET=UTF-8";
  } else if (line.property.compare(charset, 13, "CHARSET=UTF-8") != 0) {
    return line.Join();  // another character set: the handset gets it as it is
  }
  if (!hadEncoding) {
    line.property += ";ENCODING=QUOTED-PRINTABLE";
    // Line breaks are stripped, not escaped, so a multi-line text value becomes one line.
    line.value = QuotedPrintableEncode(WithoutLineBreaks(line.value), false);
    line.lineFeed = true;
  }
  return line.Join();
}

std::string EncodeBody(PropertyLine line) {
  line.property += ";ENCODING=BASE64";
  line.value = Base64Encode(WithoutLineBreaks(line.value));
  return line.Join();
}

bool IsTextProperty(std::string_view line) {
  // Prefix match, so NOTE and NICKNAME also take the text rule.
  return StartsWithIgnoringCase(line, "N") || StartsWithIgnoringCase(line, "FN") ||
         StartsWithIgnoringCase(line, "SUMMARY") || StartsWithIgnoringCase(line, "DESCRIPTION");
}

std::string ConvertLine(std::string_view line) {
  PropertyLine parsed = PropertyLine::Parse(line);
  bool multiline = false;
  // Decoding comes first so every rule below sees the raw value; only decoded values can set
  // multiline.
  if (parsed.RemoveFromProperty(";ENCODING=QUOTED-PRINTABLE")) {
    parsed.value = QuotedPrintableDecode(parsed.value);
    multiline = parsed.value.find_first_of("\r\n") != std::string::npos;
  }

  const size_t latin1 = parsed.property.find(";CHARSET=ISO-8859-1");
  if (latin1 != std::string::npos) {
    // Replaces exactly the 19 characters of ";CHARSET=ISO-8859-1"; the new label lets
    // ApplyTextRule go on to quoted-printable.
    parsed.property.replace(latin1, 19, ";CHARSET=UTF-8");
    parsed.value = Windows1252ToUtf8(parsed.value);
    return ApplyTextRule(std::move(parsed));
  }
  if (IsTextProperty(parsed.property)) return ApplyTextRule(std::move(parsed));
  // A quoted-printable BODY lost its marker at the decode step, so it is Base64-encoded from the
  // decoded bytes.
  if (StartsWithIgnoringCase(parsed.property, "BODY") && !parsed.PropertyContains("ENCODING="))
    return EncodeBody(std::move(parsed));
  if (multiline) {
    // Written raw, the line breaks would split the property (an address
    // label) over several lines and the handset would drop all but the first.
    parsed.property += ";ENCODING=QUOTED-PRINTABLE";
    parsed.value = QuotedPrintableOnOneLine(parsed.value);
  }
  return parsed.Join();
}

}  // namespace

const char* RecordConversionResultName(RecordConversionResult result) {
  switch (result) {
    case RecordConversionResult::Converted: return "Converted";
    case RecordConversionResult::EmptyType: return "EmptyType";
    case RecordConversionResult::NoRecord: return "NoRecord";
    case RecordConversionResult::Unterminated: return "Unterminated";
  }
  return "Unknown";
}

RecordConversionResult ConvertRecordForSending(ByteSource& source, std::string_view type,
                                               int kind, const LocalClock& clock,
                                               std::string& out) {
  // An empty type would search for "BEGIN:\n".
  if (type.empty()) return RecordConversionResult::EmptyType;
  const std::string beginLine = "BEGIN:" + std::string(type) + "\n";
  const std::string endLine = "END:" + std::string(type) + "\n";
  LineReader reader(source, LineEnd::Keep);
  std::string line;
  // Lines are compared whole, "\n" included, and without case.
  do {
    if (!reader.Next(line)) return RecordConversionResult::NoRecord;
    EnsureLineFeed(line);
  } while (!EqualsIgnoringCase(line, beginLine));

  std::optional<EventToTodoConverter> toDo;
  if (kind == SERVICE_KIND_TODO) toDo.emplace(clock);
  // The begin line is converted but not shown to the to-do converter.
  std::string record = ConvertLine(line);
  while (reader.Next(line)) {
    EnsureLineFeed(line);
    const std::string converted = ConvertLine(line);
    // The converter sees each line before it is appended, with the record built so far.
    if (toDo) toDo->OnLine(converted, record);
    record += converted;
    // The end test uses the unconverted line, after its converted form has been appended.
    if (EqualsIgnoringCase(line, endLine)) {
      if (toDo) EventToTodoConverter::RenameEvents(record);
      out += record;
      return RecordConversionResult::Converted;
    }
  }
  // The source ended before the end line; nothing was appended to out.
  return RecordConversionResult::Unterminated;
}

RecordConversionResult ConvertRecordForSending(std::string_view source, std::string_view type,
                                               int kind, const LocalClock& clock,
                                               std::string& out) {
  MemoryByteSource bytes(source);
  return ConvertRecordForSending(bytes, type, kind, clock, out);
}

}  // namespace tidewell::formats
