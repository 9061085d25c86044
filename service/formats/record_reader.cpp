#include "service/formats/record_reader.h"

#include "service/formats/base64_codec.h"
#include "service/formats/code_page.h"
#include "service/formats/property_line.h"
#include "service/formats/quoted_printable_codec.h"
#include "service/formats/text_compare.h"

namespace tidewell::formats {
namespace {

// A record line that ends the input without a line feed still ends a line.
void EnsureLineFeed(std::string& line) {
  if (line.empty() || line.back() != '\n') line += '\n';
}

// Decoded Base64 that a text line cannot carry (a photo, or text with line
// breaks) stays encoded: writing it raw would break the record apart.
bool FitsOnTextLine(std::string_view bytes) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if ((b < 0x20 && b != '\t') || b == 0x7F) return false;
  }
  return true;
}

bool HasLineBreak(std::string_view value) { return value.find_first_of("\r\n") != std::string_view::npos; }

std::string CleanLine(std::string_view line) {
  PropertyLine parsed = PropertyLine::Parse(line);
  bool multiline = false;
  if (parsed.RemoveFromProperty(";ENCODING=QUOTED-PRINTABLE")) {
    parsed.value = QuotedPrintableDecode(parsed.value);
    multiline = HasLineBreak(parsed.value);
  } else if (parsed.PropertyContains(";ENCODING=BASE64")) {
    std::string decoded = Base64Decode(parsed.value);
    if (!FitsOnTextLine(decoded)) return parsed.Join();
    parsed.RemoveFromProperty(";ENCODING=BASE64");
    parsed.value = std::move(decoded);
  }
  const size_t charset = parsed.property.find(";CHARSET=UTF-8");
  if (charset != std::string::npos) {
    parsed.property.replace(charset, 14, ";CHARSET=ISO-8859-1");
    parsed.value = Utf8ToWindows1252(parsed.value);
  }
  if (multiline) {
    // A value with line breaks (an address label, a note) written raw would
    // split the property over several lines; it stays quoted-printable.
    parsed.property += ";ENCODING=QUOTED-PRINTABLE";
    parsed.value = QuotedPrintableOnOneLine(parsed.value);
  }
  return parsed.Join();
}

void KeepName(std::string& target, std::string_view line, size_t limit) {
  const PropertyLine parsed = PropertyLine::Parse(line);
  std::string_view value = parsed.value;
  if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
  target.assign(value.substr(0, limit));
}

void CollectNames(std::string_view line, const RecordNameLimits& limits, RecordNames& names) {
  if (StartsWithIgnoringCase(line, "N")) KeepName(names.n, line, limits.n);
  if (StartsWithIgnoringCase(line, "FN")) KeepName(names.fn, line, limits.fn);
  if (StartsWithIgnoringCase(line, "SUMMARY")) KeepName(names.summary, line, limits.summary);
  if (StartsWithIgnoringCase(line, "DESCRIPTION"))
    KeepName(names.description, line, limits.description);
}

}  // namespace

bool ReadRecord(LineReader& reader, std::string_view type, const RecordNameLimits& limits,
                Record& record) {
  record = Record{};
  const std::string beginLine = "BEGIN:" + std::string(type) + "\n";
  const std::string endLine = "END:" + std::string(type) + "\n";
  std::string line;
  do {
    if (!reader.Next(line)) return false;
    EnsureLineFeed(line);
  } while (!EqualsIgnoringCase(line, beginLine));
  record.text = line;

  while (reader.Next(line)) {
    EnsureLineFeed(line);
    const std::string cleaned = CleanLine(line);
    CollectNames(cleaned, limits, record.names);
    record.text += cleaned;
    if (EqualsIgnoringCase(line, endLine)) return true;
  }
  return false;
}

}  // namespace tidewell::formats
