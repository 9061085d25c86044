#include "service/formats/record_reader.h"

#include <optional>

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

// The character set a property names, or empty.
std::string_view CharsetOf(std::string_view property) {
  constexpr std::string_view kCharset = ";CHARSET=";
  const size_t start = property.find(kCharset);
  if (start == std::string_view::npos) return {};
  const std::string_view rest = property.substr(start + kCharset.size());
  return rest.substr(0, rest.find(';'));
}

// A value as UTF-8 text for naming files: a value in another labelled
// character set is converted when that set is known.
std::string NamingText(const PropertyLine& parsed) {
  const std::string_view charset = CharsetOf(parsed.property);
  if (!charset.empty() && charset != "UTF-8") {
    if (std::optional<std::string> converted = CharsetToUtf8(charset, parsed.value)) return *std::move(converted);
  }
  return TextAsUtf8(parsed.value);
}

// A line as the PC gets it, and its value as UTF-8 text for naming files.
struct CleanedLine {
  std::string line;
  std::string text;
};

// The properties whose values name the saved file.
bool IsNamingProperty(std::string_view line) {
  return StartsWithIgnoringCase(line, "N") || StartsWithIgnoringCase(line, "FN") ||
         StartsWithIgnoringCase(line, "SUMMARY") || StartsWithIgnoringCase(line, "DESCRIPTION");
}

// Values labelled UTF-8 become Windows-1252 under an ISO-8859-1 label only
// when that label is true for every character; any other value keeps its
// UTF-8 label and bytes, so that nothing is replaced. The naming text is made
// only for the properties that name files: a photo needs no copy.
CleanedLine CleanLine(std::string_view line, bool naming) {
  PropertyLine parsed = PropertyLine::Parse(line);
  bool multiline = false;
  if (parsed.RemoveFromProperty(";ENCODING=QUOTED-PRINTABLE")) {
    parsed.value = QuotedPrintableDecode(parsed.value);
    multiline = HasLineBreak(parsed.value);
  } else if (parsed.PropertyContains(";ENCODING=BASE64")) {
    std::string decoded = Base64Decode(parsed.value);
    if (!FitsOnTextLine(decoded)) return {parsed.Join(), naming ? TextAsUtf8(parsed.value) : std::string()};
    parsed.RemoveFromProperty(";ENCODING=BASE64");
    parsed.value = std::move(decoded);
  }
  std::string text = naming ? NamingText(parsed) : std::string();
  const size_t charset = parsed.property.find(";CHARSET=UTF-8");
  if (charset != std::string::npos && IsLatin1Utf8(parsed.value)) {
    parsed.property.replace(charset, 14, ";CHARSET=ISO-8859-1");
    parsed.value = Utf8ToWindows1252(parsed.value);
  }
  if (multiline) {
    // A value with line breaks (an address label, a note) written raw would
    // split the property over several lines; it stays quoted-printable.
    parsed.property += ";ENCODING=QUOTED-PRINTABLE";
    parsed.value = QuotedPrintableOnOneLine(parsed.value);
  }
  return {parsed.Join(), std::move(text)};
}

void KeepName(std::string& target, std::string_view text, size_t limit) {
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  target.assign(text);
  CutToCharacters(target, limit);
}

void CollectNames(const CleanedLine& cleaned, const RecordNameLimits& limits, RecordNames& names) {
  const std::string_view line = cleaned.line;
  if (StartsWithIgnoringCase(line, "N")) KeepName(names.n, cleaned.text, limits.n);
  if (StartsWithIgnoringCase(line, "FN")) KeepName(names.fn, cleaned.text, limits.fn);
  if (StartsWithIgnoringCase(line, "SUMMARY")) KeepName(names.summary, cleaned.text, limits.summary);
  if (StartsWithIgnoringCase(line, "DESCRIPTION"))
    KeepName(names.description, cleaned.text, limits.description);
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
    const bool naming = IsNamingProperty(line);
    const CleanedLine cleaned = CleanLine(line, naming);
    if (naming) CollectNames(cleaned, limits, record.names);
    record.text += cleaned.line;
    if (EqualsIgnoringCase(line, endLine)) return true;
  }
  return false;
}

}  // namespace tidewell::formats
