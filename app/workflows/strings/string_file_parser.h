// Reads one language's string table file: UTF-8 text, one "BASEID<TAB>TEXT"
// line per text, ids ascending, '#' comment lines and blank lines allowed.
// TEXT may use the escapes \n, \t and \\ only, so every text stays on one
// line and translators can edit the file with any editor or spreadsheet.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tidewell::app {

inline constexpr int kBaseIdMinimum = 1;
inline constexpr int kBaseIdMaximum = 999;

struct StringFileEntry {
  int baseId = 0;
  std::string text;  // escapes resolved
};

// Fills entries in file order and returns true, or returns false with a
// message naming the line ("line 12: ...") in error.
bool ParseStringFile(std::string_view content, std::vector<StringFileEntry>& entries, std::string& error);

}  // namespace tidewell::app
