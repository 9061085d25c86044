// In-place replacement used by the calendar conversions.
#pragma once

#include <string>
#include <string_view>

namespace tidewell::formats {

// Replaces every occurrence of `pattern` (non-empty) in `text`. Scanning goes
// on at the last character of each replacement, so that patterns framed by
// line feeds also match on consecutive lines ("\nDUE:\nDUE:\n").
void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement);

}  // namespace tidewell::formats
