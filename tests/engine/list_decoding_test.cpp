/*
 * Checks the text decoding behind a handset's title lists: quoted-printable and Base64,
 * control-byte filtering, property values decoded by their ENCODING and CHARSET, VNOTE records
 * parsed into a TitleList, and MakeNames turning those list lines into object names. Most checks
 * are tables of input and expected output, named through CaseName so that each row reports on its
 * own.
 */
#include "engine/list_decoding.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

#include "engine/ansi_text.h"
#include "engine/list_names.h"
#include "platform/result_codes.h"

namespace wirelet {
namespace {

// One table row: input goes to the decoder under test, and expected is the exact byte string it
// must return.
struct TextCase {
  const char* name;
  std::string input;
  std::string expected;
};

class QuotedPrintableTest : public testing::TestWithParam<TextCase> {};
TEST_P(QuotedPrintableTest, Decodes) { EXPECT_EQ(DecodeQuotedPrintable(GetParam().input), GetParam().expected); }
// Hex after '=' may be either case. '=' before CRLF is a soft break and vanishes. A decoded CR is
// dropped while the decoded LF stays. An '=' without two hex digits after it, even at the very
// end, passes through unchanged.
INSTANTIATE_TEST_SUITE_P(Values, QuotedPrintableTest,
                         testing::Values(TextCase{"HexOfEitherCase", "=C3=a9t=E9", "\xC3\xA9t\xE9"},
                                         TextCase{"SoftBreak", "ab=\r\ncd", "abcd"},
                                         TextCase{"DecodedCarriageReturnDropped", "a=0D=0Ab", "a\nb"},
                                         TextCase{"LoneEqualsPasses", "a=Zb=", "a=Zb="}),
                         tidewell::test::CaseName());

class Base64Test : public testing::TestWithParam<TextCase> {};
TEST_P(Base64Test, Decodes) { EXPECT_EQ(DecodeBase64(GetParam().input), GetParam().expected); }
// CR, LF and characters outside the alphabet such as '*' are skipped rather than refused. One or
// two '=' shorten the last group to two bytes or one, while four plain characters such as 'YWJj'
// give three.
INSTANTIATE_TEST_SUITE_P(Values, Base64Test,
                         testing::Values(TextCase{"Plain", "aGVsbG8=", "hello"},
                                         TextCase{"LineBreaksAndStrayCharactersSkipped", "aGV\r\nsb*G8=", "hello"},
                                         TextCase{"TwoPadding", "aGk=", "hi"}, TextCase{"OnePadding", "aA==", "h"},
                                         TextCase{"NoPadding", "YWJj", "abc"}),
                         tidewell::test::CaseName());

// Titles keep every character of the handset's UTF-8, whatever script; only
// control bytes that would disturb the list lines are dropped.
class ListTextTest : public testing::TestWithParam<TextCase> {};
// Two-, three- and four-byte sequences pass unchanged; in the last row 0x01 and the tab are
// dropped but CR and LF survive.
TEST_P(ListTextTest, KeepsEveryCharacter) { EXPECT_EQ(ListText(GetParam().input), GetParam().expected); }
INSTANTIATE_TEST_SUITE_P(
    Values, ListTextTest,
    testing::Values(TextCase{"AccentedLatin", "Caf\xC3\xA9 \xC3\x9C", "Caf\xC3\xA9 \xC3\x9C"},
                    TextCase{"EuroAndQuotes", "\xE2\x82\xAC\xE2\x80\x9C\xE2\x84\xA2", "\xE2\x82\xAC\xE2\x80\x9C\xE2\x84\xA2"},
                    TextCase{"GreekDelta", "\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1.jpg", "\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1.jpg"},
                    TextCase{"TraditionalChinese", "\xE7\x9B\xB8\xE7\x89\x87.jpg", "\xE7\x9B\xB8\xE7\x89\x87.jpg"},
                    TextCase{"FourByteEmoji", "\xF0\x9F\x99\x82.png", "\xF0\x9F\x99\x82.png"},
                    TextCase{"ControlsDroppedLineEndsKept", "a\x01\tb\r\n", "ab\r\n"}),
    tidewell::test::CaseName());

// The value starts after the first colon, so 'plain:text' keeps its inner colon. Parameters may
// come in either order. SHIFT_JIS yields an empty string, and a decoded NUL ends the value, so
// 'a=00b' gives only 'a'.
TEST(PropertyValueTest, DecodesByEncodingAndCharset) {
  EXPECT_EQ(DecodePropertyValue("SUMMARY:plain:text"), "plain:text");
  EXPECT_EQ(DecodePropertyValue("SUMMARY;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9"), "Caf\xC3\xA9");
  EXPECT_EQ(DecodePropertyValue("SUMMARY;CHARSET=UTF-8;ENCODING=BASE64:8J+Zgi5wbmc="), "\xF0\x9F\x99\x82.png");
  EXPECT_EQ(DecodePropertyValue("SUMMARY;ENCODING=BASE64:aGVsbG8="), "hello");
  EXPECT_EQ(DecodePropertyValue("SUMMARY;CHARSET=SHIFT_JIS:abc"), "");
  EXPECT_EQ(DecodePropertyValue("SUMMARY;ENCODING=QUOTED-PRINTABLE:a=00b"), "a");
}

// lines is the expected TitleList::lines text, one CRLF-ended line per record, and records is the
// expected record count.
struct ListCase {
  const char* name;
  std::string text;
  std::string lines;
  uint32_t records;
};

class TitleListTest : public testing::TestWithParam<ListCase> {};

TEST_P(TitleListTest, MakesOneLinePerFile) {
  TitleList list;
  ASSERT_EQ(ParseTitleList(GetParam().text, list), tidewell::RS_NORMAL);
  EXPECT_EQ(list.lines, GetParam().lines);
  EXPECT_EQ(list.records, GetParam().records);
}

// Fields are joined by colons with X-PN-INDEX last. A quoted-printable SUMMARY continues onto the
// next physical line after a soft break. Lines outside records, other properties and an unclosed
// BEGIN at the end are ignored, so an index-only record gives just '1'.
INSTANTIATE_TEST_SUITE_P(
    Lists, TitleListTest,
    testing::Values(
        ListCase{"SummaryThenIndex", "BEGIN:VNOTE\r\nSUMMARY:Song\r\nX-PN-INDEX:7\r\nEND:VNOTE\r\n", "Song:7\r\n", 1},
        ListCase{"FilenameSummaryIndex",
                 "BEGIN:VNOTE\r\nX-PN-FILENAME:a.mp3\r\nSUMMARY:A\r\nX-PN-INDEX:12\r\nEND:VNOTE\r\n"
                 "BEGIN:VNOTE\r\nSUMMARY:B\r\nX-PN-INDEX:13\r\nEND:VNOTE\r\n",
                 "a.mp3:A:12\r\nB:13\r\n", 2},
        ListCase{"SoftBrokenQuotedPrintable",
                 "BEGIN:VNOTE\r\nSUMMARY;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=\r\n=C3=A9 "
                 "=CE=94\r\nX-PN-INDEX:3\r\nEND:VNOTE\r\n",
                 "Caf\xC3\xA9 \xCE\x94:3\r\n", 1},
        ListCase{"LinesOutsideRecordsAndTailIgnored",
                 "SUMMARY:x\r\nBEGIN:VNOTE\r\nBODY:y\r\nX-PN-INDEX:1\r\nEND:VNOTE\r\nBEGIN:VNOTE", "1\r\n", 1}),
    tidewell::test::CaseName());

// A BEGIN while a record is open, or an END with none open, fails the whole parse.
TEST(TitleListTest, NestedOrUnopenedRecordIsAnAnalysisError) {
  TitleList list;
  EXPECT_EQ(ParseTitleList("BEGIN:VNOTE\r\nBEGIN:VNOTE\r\n", list), tidewell::RS_ERR_ANALYSIS);
  EXPECT_EQ(ParseTitleList("END:VNOTE\r\n", list), tidewell::RS_ERR_ANALYSIS);
}

// Empty lines and lines without a colon give no name. An index is cut to nine characters, so
// 1234567890123 becomes 123456789. The final 'E:5' has no CRLF and yields nothing, even with a cap
// of 10.
TEST(MakeNamesTest, IndexIsTheTextAfterTheLastColon) {
  const std::string list = "a.mp3:A:12\r\n\r\nno colon\r\nB:13\r\nC:1234567890123\r\nD:4\r\nE:5";
  EXPECT_EQ(MakeNames("telecom/pn_au/", list, 10),
            (std::vector<std::string>{"telecom/pn_au/12.vnt", "telecom/pn_au/13.vnt", "telecom/pn_au/123456789.vnt",
                                      "telecom/pn_au/4.vnt"}));
  EXPECT_EQ(MakeNames("p/", list, 2), (std::vector<std::string>{"p/12.vnt", "p/13.vnt"}));
  // A name must fit its 64-byte slot: 63 bytes do, 64 do not.
  EXPECT_EQ(MakeNames(std::string(56, 'x'), "t:123\r\n", 1).size(), 1u);
  // Prefix plus the seven bytes of '123.vnt' is 56+7 = 63 in the line above and 57+7 = 64 here, so
  // this name is dropped.
  EXPECT_TRUE(MakeNames(std::string(57, 'x'), "t:123\r\n", 1).empty());
}

}  // namespace
}  // namespace wirelet
