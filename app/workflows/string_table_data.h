// The compiled string table: every text of every language, sorted by full
// string id. Generated at build time from strings/<language>.tsv.
#pragma once

#include <span>
#include <string_view>

namespace tidewell::app {

struct StringTableEntry {
  int id;
  std::string_view text;
};

extern const std::span<const StringTableEntry> kStringTableEntries;

}  // namespace tidewell::app
