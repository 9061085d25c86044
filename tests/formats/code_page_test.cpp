/*
 * Checks text conversion between Windows-1252 and UTF-8 in both directions, using table rows named
 * through CaseName. Direct tests check that kept bytes survive a round trip, how valid UTF-8 and
 * Latin-1-only UTF-8 are recognised, and the per-character fallback of TextAsUtf8. The last tests
 * cover converting named charsets and cutting a string to a count of characters.
 */
#include "service/formats/code_page.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

#include <string>

namespace tidewell::formats {
namespace {

struct ConversionCase {
  const char* name;
  std::string input;
  std::string expected;
};

class Windows1252ToUtf8Test : public testing::TestWithParam<ConversionCase> {};

TEST_P(Windows1252ToUtf8Test, Converts) {
  EXPECT_EQ(Windows1252ToUtf8(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1252ToUtf8Test,
    testing::Values(ConversionCase{"AsciiAndLineBreaks", "a b\r\n~\x7F", "a b\r\n~\x7F"},
                    ConversionCase{"EAcute", "\xE9", "\xC3\xA9"},
                    ConversionCase{"Euro", "\x80", "\xE2\x82\xAC"},
                    ConversionCase{"LowQuote", "\x82", "\xE2\x80\x9A"},
                    ConversionCase{"FHook", "\x83", "\xC6\x92"},
                    ConversionCase{"SCaron", "\x8A", "\xC5\xA0"},
                    ConversionCase{"TradeMark", "\x99", "\xE2\x84\xA2"},
                    ConversionCase{"YDiaeresis", "\x9F", "\xC5\xB8"},
                    ConversionCase{"ZCaronPositionAsControl", "\x8E\x9E", "\xC2\x8E\xC2\x9E"},
                    ConversionCase{"UnassignedAsControl", "\x81\x8D\x8F\x90\x9D",
                                   "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
                    ConversionCase{"NoBreakSpace", "\xA0", "\xC2\xA0"},
                    ConversionCase{"UUmlaut", "M\xFCller", "M\xC3\xBCller"},
                    ConversionCase{"TabAndControlsDropped", std::string("a\tb\x01\x1F\x00", 6), "ab"}),
    test::CaseName());

class Utf8ToWindows1252Test : public testing::TestWithParam<ConversionCase> {};

TEST_P(Utf8ToWindows1252Test, Converts) {
  EXPECT_EQ(Utf8ToWindows1252(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Utf8ToWindows1252Test,
    testing::Values(ConversionCase{"Ascii", "a b\r\n", "a b\r\n"},
                    ConversionCase{"EAcute", "\xC3\xA9", "\xE9"},
                    ConversionCase{"Euro", "\xE2\x82\xAC", "\x80"},
                    ConversionCase{"EnDashAndQuotes", "\xE2\x80\x93\xE2\x80\x9C\xE2\x80\x9D", "\x96\x93\x94"},
                    ConversionCase{"OELigature", "\xC5\x92", "\x8C"},
                    ConversionCase{"ZCaronBecomesTwoSpaces", "\xC5\xBD", "  "},
                    ConversionCase{"GreekCapitalBecomesOneSpace", "\xCE\x93", " "},
                    ConversionCase{"UnlistedGreekByteByByte", "\xCE\x91", "  "},
                    ConversionCase{"TriangleBecomesOneSpace", "\xE2\x96\xB2", " "},
                    ConversionCase{"CheckMarkBecomesOneSpace", "\xE2\x9C\x93", " "},
                    ConversionCase{"UnlistedThreeByteSequence", "\xE3\x81\x82", "   "},
                    ConversionCase{"TruncatedSequence", "a\xE2\x82", "a  "},
                    ConversionCase{"TabAndControlsDropped", std::string("a\tb\x01\x00", 5), "ab"}),
    test::CaseName());

// Every byte that survives both directions comes back unchanged.
TEST(CodePageTest, Windows1252RoundTripIsIdentity) {
  // All 256 values except the controls the converters drop, which are those below 0x20 other than
  // CR and LF. This includes 0x8E and 0x9E, which travel as C1 controls.
  std::string all;
  for (int b = 0; b < 256; ++b) {
    if (b == '\n' || b == '\r' || b >= 0x20) all += static_cast<char>(b);
  }
  EXPECT_EQ(Utf8ToWindows1252(Windows1252ToUtf8(all)), all);
}

// True only for valid UTF-8 that has at least one non-ASCII character. Plain ASCII, lone
// Windows-1252 bytes, overlong forms, surrogates and cut sequences all give false.
TEST(CodePageTest, RecognisesUtf8) {
  EXPECT_TRUE(IsNonAsciiUtf8("M\xC3\xBCller"));
  EXPECT_TRUE(IsNonAsciiUtf8("\xF0\x9F\x98\x80"));
  EXPECT_FALSE(IsNonAsciiUtf8("Muller"));           // nothing to tell apart
  EXPECT_FALSE(IsNonAsciiUtf8("M\xFCller"));        // Windows-1252
  EXPECT_FALSE(IsNonAsciiUtf8("caf\xE9 cr\xE8me"));  // Windows-1252
  EXPECT_FALSE(IsNonAsciiUtf8("\xC0\xAF"));         // overlong
  EXPECT_FALSE(IsNonAsciiUtf8("\xED\xA0\x80"));     // surrogate
  EXPECT_FALSE(IsNonAsciiUtf8("\xC3"));             // truncated
}

// The ISO-8859-1 label is given only where it is true for every character:
// then the Windows-1252 bytes read back as exactly the same text.
TEST(CodePageTest, Latin1TextIsRecognisedAndRoundTripsExactly) {
  // The accepted cases are the empty string, ASCII with CR LF, characters from U+00A0 to U+00FF,
  // and the C1 controls U+0081 and U+009E. Each must come back unchanged through Windows-1252.
  for (const char* latin1 : {"", "plain ASCII\r\n", "Caf\xC3\xA9 \xC3\xBF\xC2\xA0\xC2\xA5", "\xC2\x81\xC2\x9E"}) {
    EXPECT_TRUE(IsLatin1Utf8(latin1)) << latin1;
    EXPECT_EQ(Windows1252ToUtf8(Utf8ToWindows1252(latin1)), latin1);
  }
  // These are refused: characters Windows-1252 has but Latin-1 lacks (the euro sign, curly
  // quotes), other scripts, emoji, tab (dropped), U+017D, and invalid UTF-8. U+0080 is refused
  // while U+0081 passes; byte 0x80 converts to the euro sign, not back to U+0080.
  for (const char* other : {"\xE2\x82\xAC", "\xE2\x80\x9Cq\xE2\x80\x9D", "\xCE\x94", "\xD0\x96", "\xE7\x9B\xB8",
                            "\xF0\x9F\x99\x82", "a\tb", "\xC2\x80", "\xC5\xBD", "B\xE9la"}) {
    EXPECT_FALSE(IsLatin1Utf8(other)) << other;
  }
}

// The choice is made character by character: valid UTF-8 sequences are copied, and each other byte
// is read as Windows-1252. So "\xF0\x9F\x99" becomes the three characters for 0xF0, 0x9F and 0x99.
TEST(CodePageTest, TextAsUtf8KeepsUtf8AndReadsOtherBytesAsWindows1252) {
  EXPECT_EQ(TextAsUtf8("\xCE\x94\xF0\x9F\x99\x82 \xE7\x9B\xB8"), "\xCE\x94\xF0\x9F\x99\x82 \xE7\x9B\xB8");
  EXPECT_EQ(TextAsUtf8("B\xE9la \x80"), "B\xC3\xA9la \xE2\x82\xAC");
  EXPECT_EQ(TextAsUtf8("\xC3\xA9\xE9"), "\xC3\xA9\xC3\xA9");  // one character of each
  EXPECT_EQ(TextAsUtf8("\xF0\x9F\x99"), "\xC3\xB0\xC5\xB8\xE2\x84\xA2");  // a cut emoji is no UTF-8
}

// The result is nullopt when the label is not recognised, when the set is UTF-7, or when the input
// ends inside a multibyte character.
TEST(CodePageTest, ConvertsKnownLabelledCharsetsOnly) {
  EXPECT_EQ(CharsetToUtf8("Shift_JIS", "\x88\xC0\x93\xA1"), "\xE5\xAE\x89\xE8\x97\xA4");
  EXPECT_EQ(CharsetToUtf8("BIG5", "\xAC\xDB\xA4\xF9"), "\xE7\x9B\xB8\xE7\x89\x87");
  EXPECT_EQ(CharsetToUtf8("KOI8-R", "\xED\xC9\xD2"), "\xD0\x9C\xD0\xB8\xD1\x80");
  EXPECT_EQ(CharsetToUtf8("SHIFT_JIS", "\x88"), std::nullopt);  // cut inside a character
  EXPECT_EQ(CharsetToUtf8("X-UNKNOWN", "abc"), std::nullopt);
  EXPECT_EQ(CharsetToUtf8("UTF-7", "abc"), std::nullopt);  // not a set records use for names
}

// The count is in characters, not bytes: 'a', U+0394 and the emoji are 3 characters but 7 bytes. A
// count of 0 empties the string.
TEST(CodePageTest, CutsBetweenCharacters) {
  std::string text = "a\xCE\x94\xF0\x9F\x99\x82\xE7\x9B\xB8";
  CutToCharacters(text, 3);
  EXPECT_EQ(text, "a\xCE\x94\xF0\x9F\x99\x82");
  CutToCharacters(text, 0);
  EXPECT_EQ(text, "");
}

}  // namespace
}  // namespace tidewell::formats
