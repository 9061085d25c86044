/*
 * Tests the string table that maps ids to texts in each language. A full id is a base id from 1 to
 * 999 plus a block of 1000 per language, with English in the block at 1000. LoadString looks up a
 * full id, while LoadText takes a base id and a language and falls back to English. The tests
 * check the id arithmetic, some exact English texts, that the entry array stays sorted, that
 * translations agree with their English text, and, by scanning the app's sources, that every id
 * the program names has text in every language.
 */
#include "app/workflows/string_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/workflows/string_table_data.h"
#include "app/workflows/strings/translation_check.h"

namespace tidewell::app {
namespace {

constexpr int kIdsPerLanguage = 1000;

struct IdCase {
  int base;
  int language;
  int expected;
};

TEST(StringTable, FullIdIsBasePlusTheLanguageBlock) {
  // Language n lands in block n+1, so 703 in language 1 is 2703 and 501 in language 6 is 7501. The
  // last two cases show that language -1 and language 7 both fall back to the English block.
  const IdCase cases[] = {{101, 0, 1101}, {703, 1, 2703}, {865, 1, 2865}, {501, 5, 6501},
                          {501, 6, 7501}, {101, -1, 1101}, {101, 7, 1101}};
  for (const IdCase& c : cases) {
    EXPECT_EQ(GetStringId(c.base, c.language), c.expected) << c.base << " in language " << c.language;
  }
  EXPECT_EQ(GetEnglishStringId(835), 1835);
}

TEST(StringTable, EnglishTextsKeepTheirExactForm) {
  EXPECT_EQ(LoadString(1101), "Orrin PC File Transfer");
  EXPECT_EQ(LoadText(703, kEnglish), "Error");
  // Two blanks after "and".
  EXPECT_NE(LoadText(820, kEnglish).find("firmly, and  the power"), std::string::npos);
  EXPECT_EQ(LoadText(861, kEnglish),
            "Data conversion failed.\nConfirm that the format of the transfer data is correct.");
  // The hint is followed directly by the list of extensions.
  EXPECT_EQ(LoadText(119, kEnglish), "File Type Support: ");
  EXPECT_EQ(LoadText(252, kEnglish), "&Send (PC->Handset)");
}

TEST(StringTable, UnknownIdsGiveNoText) {
  // Ids with no entry, whether a block's own round number, an unused base id or a block past the
  // last language, give an empty string rather than an error.
  EXPECT_EQ(LoadString(0), "");
  EXPECT_EQ(LoadString(1000), "");
  EXPECT_EQ(LoadString(1999), "");
  EXPECT_EQ(LoadString(9101), "");
  EXPECT_EQ(LoadText(999, kEnglish), "");
  EXPECT_EQ(LoadText(999, 3), "");
}

TEST(StringTable, EntriesAreSortedForTheLookup) {
  // Requiring strictly increasing ids also rules out duplicate ids in the table.
  for (size_t i = 1; i < kStringTableEntries.size(); ++i) {
    ASSERT_LT(kStringTableEntries[i - 1].id, kStringTableEntries[i].id) << "at entry " << i;
  }
}

TEST(StringTable, MissingTranslationFallsBackToEnglish) {
  for (const StringTableEntry& english : kStringTableEntries) {
    // English entries are the ones below 2000, and sorting puts them first, so the loop stops at
    // the first translated id.
    if (english.id >= 2 * kIdsPerLanguage) break;
    // Subtracting 1000 turns the full English id back into a base id; for example, 1703 becomes
    // 703.
    const int base = english.id - kIdsPerLanguage;
    for (int language = 1; language < kLanguageCount; ++language) {
      const std::string translated = LoadString(GetStringId(base, language));
      // LoadText must return the translation when one exists and the English entry otherwise.
      const std::string expected = translated.empty() ? std::string(english.text) : translated;
      EXPECT_EQ(LoadText(base, language), expected) << base << " in language " << language;
    }
  }
}

// Every translated text has an English original and keeps its placeholders
// and access key.
TEST(StringTable, TranslationsMatchEnglish) {
  for (const StringTableEntry& entry : kStringTableEntries) {
    if (entry.id < 2 * kIdsPerLanguage) continue;
    // The base id is the full id modulo 1000, so 2703 gives 703, whose English text is at 1703.
    const int base = entry.id % kIdsPerLanguage;
    const std::string english = LoadString(GetEnglishStringId(base));
    EXPECT_FALSE(english.empty()) << "string " << entry.id << " has no English text " << base;
    EXPECT_EQ(TranslationMismatch(english, entry.text), "") << "string " << entry.id;
  }
}

// The string ids named in the program's sources: literal arguments of the
// text functions, and constants named k...Id, k...String, k...Caption or
// kMenu... (icon ids excepted) with a value from 1 to 999.
std::set<int> StringIdsInSources(const std::filesystem::path& root) {
  // Group 2 captures the first numeric argument. Groups 3 and 4 capture an optional second numeric
  // argument, which is used only for ShowErrorBox.
  static const std::regex kBaseCall(
      R"(\b(LoadText|GetStringId|GetEnglishStringId|ShowErrorId|ShowInfoId|ShowWarningId|ShowErrorBox)\s*\(\s*(\d+)(\s*,\s*(\d+))?)");
  // LoadString takes full ids, so its argument is reduced modulo 1000 when recorded.
  static const std::regex kFullCall(R"(\bLoadString\s*\(\s*(\d+)\s*\))");
  // Group 1 captures the constant's name and group 3 its value. The required comma or semicolon
  // after the number keeps initializers such as "= 5 + x" out.
  static const std::regex kNamedId(R"(\b(k\w*(Id|String|Caption)|kMenu[A-Z]\w*)\s*=\s*(\d+)\s*[,;])");
  std::set<int> ids;
  for (const auto& file : std::filesystem::recursive_directory_iterator(root)) {
    const auto extension = file.path().extension();
    if (extension != ".cpp" && extension != ".h") continue;
    std::ifstream stream(file.path());
    const std::string source((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator it(source.begin(), source.end(), kBaseCall), end; it != end; ++it) {
      ids.insert(std::stoi((*it)[2]));
      // ShowErrorBox(caption, text) names two ids.
      if ((*it)[1] == "ShowErrorBox" && (*it)[4].matched) ids.insert(std::stoi((*it)[4]));
    }
    for (std::sregex_iterator it(source.begin(), source.end(), kFullCall), end; it != end; ++it) {
      // For example, LoadString(1703) records base id 703.
      ids.insert(std::stoi((*it)[1]) % kIdsPerLanguage);
    }
    for (std::sregex_iterator it(source.begin(), source.end(), kNamedId), end; it != end; ++it) {
      const std::string name = (*it)[1];
      const int value = std::stoi((*it)[3]);
      // Names containing Icon and values outside 1 to 999 are dropped, since such constants are
      // not string ids.
      if (name.find("Icon") == std::string::npos && value >= 1 && value < kIdsPerLanguage) ids.insert(value);
    }
  }
  return ids;
}

TEST(StringTable, EveryIdTheProgramUsesHasEnglishText) {
  // The source tree's location comes from the environment; the test fails, rather than skips, when
  // the variable is unset.
  const char* sourceDir = std::getenv("TIDEWELL_SOURCE_DIR");
  ASSERT_NE(sourceDir, nullptr) << "TIDEWELL_SOURCE_DIR names the source tree";
  const std::set<int> ids = StringIdsInSources(std::filesystem::path(sourceDir) / "app");
  // The scan must see the program's texts, or it proves nothing.
  EXPECT_TRUE(ids.contains(703));
  for (const int base : ids) {
    // The loop starts at English, so a used id with no text in any language, English included,
    // fails.
    for (int language = kEnglish; language < kLanguageCount; ++language) {
      EXPECT_NE(LoadString(GetStringId(base, language)), "")
          << "string " << base << " is used but has no text in language " << language;
    }
  }
}

// A translator who leaves a text out is told so here, not by a user who sees
// English in the middle of another language.
TEST(StringTable, EveryEnglishTextIsTranslated) {
  for (const StringTableEntry& english : kStringTableEntries) {
    if (english.id >= 2 * kIdsPerLanguage) break;
    const int base = english.id - kIdsPerLanguage;
    for (int language = 1; language < kLanguageCount; ++language) {
      // This test is stricter than the fallback test: a missing translation fails here even though
      // LoadText would show the English text.
      EXPECT_NE(LoadString(GetStringId(base, language)), "") << "string " << base << " in language " << language;
    }
  }
}

}  // namespace
}  // namespace tidewell::app
