// ASCII case-insensitive comparisons used by the record parsers; property
// names and record delimiters are ASCII, so no locale is involved.
#pragma once

#include <string_view>

namespace tidewell::formats {

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix);

}  // namespace tidewell::formats
