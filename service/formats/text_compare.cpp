/*
 * ASCII case-insensitive equality and prefix tests that fold only 'a' to 'z' to upper case and
 * compare byte by byte; strings of different lengths never match.
 */
#include "service/formats/text_compare.h"

namespace tidewell::formats {
namespace {

// Bytes outside 'a'..'z', non-ASCII ones included, pass through unchanged.
constexpr char ToUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  }
  return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace tidewell::formats
