/*
 * Tests the string file parser and the translation checker. The first tests feed whole files to
 * ParseStringFile and check each entry's id and its text after escapes are resolved. A
 * parameterized suite feeds malformed files and compares the exact error message, which names the
 * line for a fault on one line and names the whole file for invalid UTF-8. The last tests check
 * the order Placeholders reports and TranslationMismatch's verdict on access keys, placeholders
 * and line breaks.
 */
#include "app/workflows/strings/string_file_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/workflows/strings/translation_check.h"
#include "tests/support/case_name.h"

namespace tidewell::app {
namespace {

TEST(StringFileParser, ReadsIdsAndResolvesTheThreeEscapes) {
  std::vector<StringFileEntry> entries;
  std::string error;
  // The file mixes a comment line, a blank line and CRLF endings, and it ends without a line feed.
  // The three entries therefore show that comments and blanks are skipped, a carriage return
  // before the line feed is dropped, trailing blanks in the text are kept and the unterminated
  // last line still counts.
  const std::string file =
      "\xEF\xBB\xBF# comment\r\n"
      "\n"
      "1\tFirst line\\nSecond\\tcolumn \\\\ end\r\n"
      "119\tFile Type Support: \n"
      "999\tCaf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC";  // no final line feed
  ASSERT_TRUE(ParseStringFile(file, entries, error)) << error;
  ASSERT_EQ(entries.size(), 3U);
  EXPECT_EQ(entries[0].baseId, 1);
  // Each escape becomes one character: backslash-n a line feed, backslash-t a tab and a doubled
  // backslash a single one.
  EXPECT_EQ(entries[0].text, "First line\nSecond\tcolumn \\ end");
  EXPECT_EQ(entries[1].text, "File Type Support: ");
  EXPECT_EQ(entries[2].baseId, 999);
  EXPECT_EQ(entries[2].text, "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC");
}

TEST(StringFileParser, EmptyTextIsAllowed) {
  std::vector<StringFileEntry> entries;
  std::string error;
  // A tab directly before the line feed gives an entry with empty text, not an error.
  ASSERT_TRUE(ParseStringFile("5\t\n", entries, error)) << error;
  ASSERT_EQ(entries.size(), 1U);
  EXPECT_EQ(entries[0].text, "");
}

struct BadFileCase {
  const char* name;
  const char* content;
  const char* expectedError;
};

class StringFileParserRejects : public testing::TestWithParam<BadFileCase> {};

TEST_P(StringFileParserRejects, NamesTheLine) {
  std::vector<StringFileEntry> entries;
  std::string error;
  EXPECT_FALSE(ParseStringFile(GetParam().content, entries, error));
  // The message is compared whole, so rewording any parser error means updating these cases.
  EXPECT_EQ(error, GetParam().expectedError);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StringFileParserRejects,
    testing::Values(
        BadFileCase{"NoTab", "101 Title\n", "line 1: no tab between the id and the text"},
        BadFileCase{"SpacesAroundTab", "1\tA\n2 \tB\n", "line 2: the id is not a number from 1 to 999"},
        BadFileCase{"IdZero", "0\tA\n", "line 1: the id is not a number from 1 to 999"},
        BadFileCase{"IdTooLarge", "1000\tA\n", "line 1: the id is not a number from 1 to 999"},
        BadFileCase{"NegativeId", "-1\tA\n", "line 1: the id is not a number from 1 to 999"},
        BadFileCase{"Duplicate", "5\tA\n#\n5\tB\n", "line 3: id 5 appears twice"},
        BadFileCase{"Descending", "6\tA\n5\tB\n", "line 2: ids must be in ascending order"},
        BadFileCase{"UnknownEscape", "5\tC:\\temp\\x\n", "line 1: unknown escape \\x (only \\n, \\t and \\\\)"},
        BadFileCase{"TrailingBackslash", "5\tA\\\n", "line 1: lone backslash at the end of the text (write \\\\)"},
        BadFileCase{"SecondTab", "5\tA\tB\n", "line 1: control character in the text (write \\n or \\t)"},
        BadFileCase{"LoneCarriageReturn", "5\tA\rB\n", "line 1: control character in the text (write \\n or \\t)"},
        BadFileCase{"Latin1Byte", "5\tCaf\xE9\n", "the file is not valid UTF-8"},
        BadFileCase{"OverlongSlash", "5\t\xC0\xAF\n", "the file is not valid UTF-8"},
        BadFileCase{"Surrogate", "5\t\xED\xA0\x80\n", "the file is not valid UTF-8"},
        BadFileCase{"TruncatedSequence", "5\t\xE6\x97", "the file is not valid UTF-8"}),
    test::CaseName());

TEST(TranslationCheck, FindsPlaceholdersInOrder) {
  // Each conversion is returned with its flags, width and length, in order of appearance. A
  // doubled percent is skipped, and the 0x before %08X is not part of the placeholder.
  EXPECT_EQ(Placeholders("%s:%ld (0x%08X) 100%% done, %lu left, %-5d"),
            (std::vector<std::string>{"%s", "%ld", "%08X", "%lu", "%-5d"}));
  // A percent sign followed by neither a conversion letter nor another percent, including one at
  // the very end, is not a placeholder.
  EXPECT_TRUE(Placeholders("50%! and 100%").empty());
}

struct TranslationCase {
  const char* english;
  const char* translation;
  bool matches;
};

class TranslationCheckCases : public testing::TestWithParam<TranslationCase> {};

TEST_P(TranslationCheckCases, ComparesPlaceholdersAccessKeysAndLineBreaks) {
  // An empty result means the translation fits; otherwise the description is printed on failure.
  const std::string problem = TranslationMismatch(GetParam().english, GetParam().translation);
  EXPECT_EQ(problem.empty(), GetParam().matches) << problem;
}

// An access key must be present in both texts or in neither, but it may sit on a different letter,
// and a doubled ampersand is a literal ampersand. Placeholders must agree in count, order and
// type. Line breaks must agree too, a trailing one included.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranslationCheckCases,
    testing::Values(TranslationCase{"&Upload", "&Envoyer", true}, TranslationCase{"&Upload", "Envoyer", false},
                    TranslationCase{"OK", "&OK", false}, TranslationCase{"&Add...", "Hinzu&f\xC3\xBCgen...", true},
                    TranslationCase{"Save && quit", "Sichern && beenden", true},
                    TranslationCase{"%s(%d, 0x%08X)", "%s(%d, 0x%08X)", true},
                    TranslationCase{"%s(%d, 0x%08X)", "%s(%d)", false},
                    TranslationCase{"%s:%ld", "%ld:%s", false}, TranslationCase{"%d files", "%s fichiers", false},
                    TranslationCase{"100%% done", "100%% fini", true},
                    TranslationCase{"Failed.\nCheck the cable.", "Echec.\nVerifiez le cable.", true},
                    TranslationCase{"Failed.\nCheck the cable.", "Echec. Verifiez le cable.", false},
                    TranslationCase{"Failed.", "Echec.\n", false}));

}  // namespace
}  // namespace tidewell::app
