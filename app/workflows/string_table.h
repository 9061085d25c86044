// Every user-visible text by id: base id (1..999) + 1000 * (language + 1).
// Log lines always use the English block. The texts live in one table file
// per language (strings/<language>.tsv) compiled into the program.
#pragma once

#include <string>

namespace tidewell::app {

inline constexpr int kLanguageCount = 7;
inline constexpr int kEnglish = 0;

// base + 1000 * (language + 1); a language outside 0..6 counts as English.
int GetStringId(int base, int language);
// base + 1000: the English text, for log lines.
int GetEnglishStringId(int base);

// The UTF-8 text of a full string id, or "" when the table has none.
std::string LoadString(int id);
// The UTF-8 text of a base id in a language (English when that language lacks it).
std::string LoadText(int base, int language);

}  // namespace tidewell::app
