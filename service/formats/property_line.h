// One property line taken apart: "NAME;PARAM=...:value\n".
#pragma once

#include <string>
#include <string_view>

namespace tidewell::formats {

struct PropertyLine {
  std::string property;  // name and parameters, before the first ":"
  std::string value;     // after the first ":", without the final "\n"
  bool lineFeed = false; // the line ended with "\n"

  // Parses `line`; a line without ":" becomes a property with an empty value.
  static PropertyLine Parse(std::string_view line);
  std::string Join() const;

  // Removes the first occurrence of `text` from the property part; false
  // when it does not occur.
  bool RemoveFromProperty(std::string_view text);
  bool PropertyContains(std::string_view text) const {
    return property.find(text) != std::string::npos;
  }
};

// Quoted-printable for a value that must stay on one line: each line break
// ("\n" or "\r\n") becomes "=0D=0A", the rest is encoded as usual.
std::string QuotedPrintableOnOneLine(std::string_view value);

// Removes every "\r" and "\n".
std::string WithoutLineBreaks(std::string_view text);

}  // namespace tidewell::formats
