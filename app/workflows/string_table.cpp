/*
 * Maps a base id and language to a full string id and finds its text by binary search in the
 * compiled table, which is sorted by full id. LoadText falls back to the English block when the
 * language has no text.
 */
#include "app/workflows/string_table.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "app/workflows/string_table_data.h"

namespace tidewell::app {
namespace {

constexpr int kIdsPerLanguage = 1000;

std::optional<std::string_view> FindText(int id) {
  const auto found = std::lower_bound(kStringTableEntries.begin(), kStringTableEntries.end(), id,
                                      [](const StringTableEntry& entry, int wanted) { return entry.id < wanted; });
  if (found == kStringTableEntries.end() || found->id != id) return std::nullopt;
  return found->text;
}

}  // namespace

int GetStringId(int base, int language) {
  if (language < kEnglish || language >= kLanguageCount) language = kEnglish;
  // Example: base 12 in language 2 gives 12 + 1000 * 3 = 3012; in English (0) it gives 1012.
  return base + kIdsPerLanguage * (language + 1);
}

int GetEnglishStringId(int base) { return GetStringId(base, kEnglish); }

std::string LoadString(int id) { return std::string(FindText(id).value_or(std::string_view())); }

std::string LoadText(int base, int language) {
  if (const auto text = FindText(GetStringId(base, language))) return std::string(*text);
  return LoadString(GetEnglishStringId(base));
}

}  // namespace tidewell::app
