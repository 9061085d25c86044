/*
 * Table-driven checks of two name cleaners. RecordFileBaseName turns a received record name into
 * one UTF-8 file base name. SplitMediaFileName turns a received media name into a folder part and
 * a file name. Each parameter row feeds one received string and compares the result with the
 * expected bytes. Each row's label becomes the test's name.
 */
#include <gtest/gtest.h>

#include <string>

#include "service/received_name.h"

namespace tidewell::service {
namespace {

// Builds the expected output of the long-name case: count copies of one three-byte UTF-8
// character. Euros(80) is 240 bytes.
std::string Euros(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "\xE2\x82\xAC";
  return text;
}

// One row for RecordNames: label names the test, received is the input and expected is the exact
// result.
struct RecordNameCase {
  const char* label;
  std::string received;  // UTF-8 from the record reader; other bytes are Windows-1252
  std::string expected;  // UTF-8 file base name
};

// Has no members of its own; it only binds the RecordNameCase rows to gtest's parameter machinery.
class RecordNames : public ::testing::TestWithParam<RecordNameCase> {};

TEST_P(RecordNames, BecomeSafeBaseNames) {
  EXPECT_EQ(RecordFileBaseName(GetParam().received), GetParam().expected);
}

// Refused characters are deleted outright, so "../../etc/passwd" keeps its dots. A name left
// empty, ".", or ".." after deletion becomes NoName. A tab is dropped while 0x7F becomes "_".
// Literals such as "\x7F" "c" are split so that the following letter is not read as another hex
// digit. In the long case, 90 input bytes give 90 three-byte characters (270 bytes), and the
// result is cut to 80 whole ones.
INSTANTIATE_TEST_SUITE_P(
    ReceivedNames, RecordNames,
    ::testing::Values(
        RecordNameCase{"Plain", "Ann", "Ann"},
        RecordNameCase{"RefusedCharactersGo", "a\"*/:<>?\\|b\r\n", "ab"},
        RecordNameCase{"YenSignGoes", "a\xA5z", "az"},
        RecordNameCase{"OnlyRefusedIsNoName", "/:\\", "NoName"},
        RecordNameCase{"EmptyIsNoName", "", "NoName"},
        RecordNameCase{"TraversalLosesItsSlashes", "../../etc/passwd", "....etcpasswd"},
        RecordNameCase{"ControlCharactersDropOrBecomeUnderscore", "a\tb\x7F" "c", "ab_c"},
        RecordNameCase{"Windows1252BecomesUtf8", "M\xFCller", "M\xC3\xBCller"},
        RecordNameCase{"Utf8KeepsEveryCharacter",
                       "M\xC3\xBCller \xE2\x80\x9C\xE2\x82\xAC\xE2\x80\x9D \xCE\x94\xCE\xAD \xD0\x96 \xE7\x9B\xB8 \xF0\x9F\x99\x82",
                       "M\xC3\xBCller \xE2\x80\x9C\xE2\x82\xAC\xE2\x80\x9D \xCE\x94\xCE\xAD \xD0\x96 \xE7\x9B\xB8 \xF0\x9F\x99\x82"},
        RecordNameCase{"Utf8YenSignGoes", "a\xC2\xA5z\xE7\x9B\xB8", "az\xE7\x9B\xB8"},
        RecordNameCase{"Utf8C1ControlBecomesUnderscore", "a\xC2\x85" "b", "a_b"},
        // The printable signs 0xA0..0xBF become two-byte characters whose second
        // byte looks like a C1 control's: they are kept.
        RecordNameCase{"PrintableSignsA0ToBFKept", "\xA9 \xB0\xBD\xA3", "\xC2\xA9 \xC2\xB0\xC2\xBD\xC2\xA3"},
        RecordNameCase{"KeepsParentheses", "Ann (work)", "Ann (work)"},
        RecordNameCase{"DotIsNoName", ".", "NoName"},
        RecordNameCase{"DotDotLeftAfterRefusedCharactersIsNoName", "\"..\"", "NoName"},
        RecordNameCase{"BytesWithoutACharacterBecomeUnderscore", "a\x90" "b\x81", "a_b_"},
        // 90 euro signs are 270 bytes of UTF-8: cut to whole characters.
        RecordNameCase{"LongNameCutAtACharacter", std::string(90, '\x80'), Euros(80)}),
    [](const auto& row) { return std::string(row.param.label); });

// One row for MediaNames; an empty folder means the file goes straight into the target folder.
struct MediaNameCase {
  const char* label;
  std::string received;
  std::string folder;
  std::string name;
};

class MediaNames : public ::testing::TestWithParam<MediaNameCase> {};

TEST_P(MediaNames, StayInsideTheTargetFolder) {
  const MediaFileName result = SplitMediaFileName(GetParam().received);
  EXPECT_EQ(result.folder, GetParam().folder);
  EXPECT_EQ(result.name, GetParam().name);
}

// Only the first backslash splits folder from name, so "A\\B\\c.jpg" gives "A" and "B_c.jpg".
// Folders "", "." and ".." are dropped. Unlike record names, slashes and controls here become "_"
// rather than vanishing. A 304-byte name is cut to 242 letters plus ".jpg", 246 bytes, while a
// folder is cut to 255 bytes.
INSTANTIATE_TEST_SUITE_P(
    ReceivedNames, MediaNames,
    ::testing::Values(
        MediaNameCase{"Plain", "a.jpg", "", "a.jpg"},
        MediaNameCase{"SubFolder", "Photos\\a.jpg", "Photos", "a.jpg"},
        MediaNameCase{"OnlyFirstBackslashSplits", "A\\B\\c.jpg", "A", "B_c.jpg"},
        MediaNameCase{"ParentFolderDropped", "..\\a.jpg", "", "a.jpg"},
        MediaNameCase{"DotFolderDropped", ".\\a.jpg", "", "a.jpg"},
        MediaNameCase{"EmptyFolderDropped", "\\a.jpg", "", "a.jpg"},
        MediaNameCase{"SlashInFolderReplaced", "../x\\a.jpg", ".._x", "a.jpg"},
        MediaNameCase{"SlashInNameReplaced", "../../etc/passwd", "", ".._.._etc_passwd"},
        MediaNameCase{"DotDotNameIsNoName", "..", "", "NoName"},
        MediaNameCase{"EmptyNameIsNoName", "", "", "NoName"},
        MediaNameCase{"EmptyNameInFolder", "Photos\\", "Photos", "NoName"},
        MediaNameCase{"ControlCharactersReplaced", "a\r\nb", "", "a__b"},
        MediaNameCase{"BytesWithoutACharacterReplaced", "\x81\\b\x8E", "_", "b_"},
        MediaNameCase{"Windows1252BecomesUtf8", "caf\xE9.mp3", "", "caf\xC3\xA9.mp3"},
        MediaNameCase{"Utf8NamesKeepEveryCharacter", "\xCE\x86\xCE\xBB\xCE\xBC\xCF\x80\xCE\xBF\xCF\x85\\\xF0\x9F\x99\x82 \xE7\x9B\xB8\xE7\x89\x87.png",
                      "\xCE\x86\xCE\xBB\xCE\xBC\xCF\x80\xCE\xBF\xCF\x85", "\xF0\x9F\x99\x82 \xE7\x9B\xB8\xE7\x89\x87.png"},
        MediaNameCase{"PrintableSignsA0ToBFKept", "\xA9\xB0\\\xBD\xA3.jpg", "\xC2\xA9\xC2\xB0", "\xC2\xBD\xC2\xA3.jpg"},
        MediaNameCase{"LongNameKeepsItsExtension", std::string(300, 'a') + ".jpg", "", std::string(242, 'a') + ".jpg"},
        MediaNameCase{"LongFolderCut", std::string(300, 'f') + "\\a", std::string(255, 'f'), "a"}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace tidewell::service
