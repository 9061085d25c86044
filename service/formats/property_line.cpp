/*
 * Splits a property line at its first ":" into the name with its parameters and the value,
 * remembers a trailing "\n", and joins the parts back. Two helpers flatten values that hold line
 * breaks. A line that had no ":" gains one on Join.
 */
#include "service/formats/property_line.h"

#include "service/formats/quoted_printable_codec.h"

namespace tidewell::formats {

PropertyLine PropertyLine::Parse(std::string_view line) {
  PropertyLine parsed;
  if (!line.empty() && line.back() == '\n') {
    parsed.lineFeed = true;
    line.remove_suffix(1);
  }
  // With no ":", colon is npos and substr takes the whole line as property, so "X\n" parses to
  // property "X" with an empty value and joins back as "X:\n".
  const size_t colon = line.find(':');
  parsed.property = std::string(line.substr(0, colon));
  if (colon != std::string_view::npos) parsed.value = std::string(line.substr(colon + 1));
  return parsed;
}

std::string PropertyLine::Join() const {
  std::string line;
  line.reserve(property.size() + value.size() + 2);
  line += property;
  line += ':';
  line += value;
  if (lineFeed) line += '\n';
  return line;
}

bool PropertyLine::RemoveFromProperty(std::string_view text) {
  const size_t position = property.find(text);
  if (position == std::string::npos) return false;
  property.erase(position, text.size());
  return true;
}

std::string QuotedPrintableOnOneLine(std::string_view value) {
  std::string encoded;
  while (true) {
    const size_t lineFeed = value.find('\n');
    std::string_view segment = value.substr(0, lineFeed);
    // Only a "\r" right before a "\n" is dropped; a lone final "\r" is encoded as "=0D". Example:
    // "a\r\nb" gives "a=0D=0Ab".
    if (lineFeed != std::string_view::npos && !segment.empty() && segment.back() == '\r')
      segment.remove_suffix(1);
    // The segment holds no "\n" and flush is false, so the encoder adds no line break or soft
    // break.
    encoded += QuotedPrintableEncode(segment, false);
    if (lineFeed == std::string_view::npos) break;
    encoded += "=0D=0A";
    value.remove_prefix(lineFeed + 1);
  }
  return encoded;
}

std::string WithoutLineBreaks(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (const char c : text) {
    if (c != '\r' && c != '\n') result += c;
  }
  return result;
}

}  // namespace tidewell::formats
