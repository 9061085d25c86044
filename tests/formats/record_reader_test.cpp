/*
 * Tests ReadRecord, which takes the next BEGIN/END block of the requested type from a LineReader
 * and returns it as cleaned text plus short naming values. Each test builds its input, reads
 * through the Read helper or a reader of its own, and then compares record.text and record.names.
 * In the cleaned text, CR LF line ends become LF and continued lines are joined. Text values are
 * decoded from quoted-printable and base64, and charset labels follow the parameterised cases.
 * Reads consume lines from the shared reader, so repeated calls walk through records in order, and
 * an input that ends before END makes the read fail.
 */
#include "service/formats/record_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"

namespace tidewell::formats {
namespace {

// Wraps the input in a MemoryByteSource and a LineReader that keeps line ends, then reads one
// record of the given type. The contact name limits apply unless a test passes others, and the
// source and reader live only for this call.
bool Read(std::string_view input, std::string_view type, Record& record,
          const RecordNameLimits& limits = kContactNameLimits) {
  MemoryByteSource source(input);
  LineReader reader(source, LineEnd::Keep);
  return ReadRecord(reader, type, limits, record);
}

// The junk line before BEGIN is skipped, and the lower-case begin:vcard still matches "VCARD" and
// is kept as written. Reading stops at the first END, so the trailing BEGIN is never consumed.
TEST(RecordReaderTest, CleansValuesForThePc) {
  Record record;
  ASSERT_TRUE(Read("junk:1\r\n"
                   "begin:vcard\r\n"
                   "VERSION:2.1\r\n"
                   "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Ann=\r\n"
                   "a\r\n"
                   "FN;CHARSET=UTF-8:Ann M\xC3\xBCller\r\n"
                   "NOTE;ENCODING=BASE64:YSBiIGM=\r\n"
                   "TEL;CELL:123\r\n"
                   "END:VCARD\r\n"
                   "BEGIN:VCARD\r\n",
                   "VCARD", record));
  // The N value ends its first line with a soft-break '=', so the next line is joined on before
  // quoted-printable decoding. The base64 NOTE is decoded and loses its ENCODING parameter, while
  // VERSION and TEL pass through with only their line ends changed.
  EXPECT_EQ(record.text,
            "begin:vcard\n"
            "VERSION:2.1\n"
            "N;CHARSET=ISO-8859-1:M\xFCller;Anna\n"
            "FN;CHARSET=ISO-8859-1:Ann M\xFCller\n"
            "NOTE:a b c\n"
            "TEL;CELL:123\n"
            "END:VCARD\n");
  EXPECT_EQ(record.names.fn, "Ann M\xC3\xBCller");  // names are UTF-8 text for file names
  EXPECT_EQ(record.names.n, "a b c");  // NOTE begins with N too; the last one counts
}

// A UTF-8 value becomes Windows-1252 under an ISO-8859-1 label only when the
// label is true for every character; any other value keeps its UTF-8 label
// and bytes, one line as the rules for the line say, and names it exactly.
struct CharsetCase {
  // Case name given to the suite through test::CaseName.
  const char* name;
  // The property line as sent, placed between BEGIN and END.
  std::string line;
  // The line expected in record.text after cleaning.
  std::string cleaned;
  // The FN naming value expected in record.names.fn.
  std::string nameText;
};

class CharsetRuleTest : public testing::TestWithParam<CharsetCase> {};

// Each case's line is wrapped in a minimal VCARD, so the test compares only that line's cleaning
// and the FN naming value it yields.
TEST_P(CharsetRuleTest, KeepsEveryCharacter) {
  Record record;
  ASSERT_TRUE(Read("BEGIN:VCARD\n" + GetParam().line + "END:VCARD\n", "VCARD", record));
  EXPECT_EQ(record.text, "BEGIN:VCARD\n" + GetParam().cleaned + "END:VCARD\n");
  EXPECT_EQ(record.names.fn, GetParam().nameText);
}

// In the multiline case the decoded value holds CR LF, so the line keeps its quoted-printable form
// while names.fn holds the decoded text with a single line feed. In the last three cases the line
// keeps its label and bytes exactly as sent, yet names.fn is still UTF-8 converted from them.
INSTANTIATE_TEST_SUITE_P(
    Values, CharsetRuleTest,
    testing::Values(
        CharsetCase{"Latin1AccentsAsToday", "FN;CHARSET=UTF-8:Caf\xC3\xA9 \xC3\x9C\xC2\xA0\n",
                    "FN;CHARSET=ISO-8859-1:Caf\xE9 \xDC\xA0\n", "Caf\xC3\xA9 \xC3\x9C\xC2\xA0"},
        CharsetCase{"EuroIsNotLatin1", "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:5 =E2=82=AC\n",
                    "FN;CHARSET=UTF-8:5 \xE2\x82\xAC\n", "5 \xE2\x82\xAC"},
        CharsetCase{"CurlyQuotes", "FN;CHARSET=UTF-8:\xE2\x80\x9C" "Ann\xE2\x80\x9D\n",
                    "FN;CHARSET=UTF-8:\xE2\x80\x9C" "Ann\xE2\x80\x9D\n", "\xE2\x80\x9C" "Ann\xE2\x80\x9D"},
        CharsetCase{"GreekWithLatin1", "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=CE=94=CE=AD =C3=A9\n",
                    "FN;CHARSET=UTF-8:\xCE\x94\xCE\xAD \xC3\xA9\n", "\xCE\x94\xCE\xAD \xC3\xA9"},
        CharsetCase{"CyrillicBase64", "FN;CHARSET=UTF-8;ENCODING=BASE64:0JzQuNGA\n",
                    "FN;CHARSET=UTF-8:\xD0\x9C\xD0\xB8\xD1\x80\n", "\xD0\x9C\xD0\xB8\xD1\x80"},
        CharsetCase{"TraditionalChinese", "FN;CHARSET=UTF-8:\xE9\x99\xB3\xE5\xA4\xA7\xE6\x96\x87\n",
                    "FN;CHARSET=UTF-8:\xE9\x99\xB3\xE5\xA4\xA7\xE6\x96\x87\n", "\xE9\x99\xB3\xE5\xA4\xA7\xE6\x96\x87"},
        CharsetCase{"FourByteEmoji", "FN;CHARSET=UTF-8:Ann \xF0\x9F\x99\x82\n",
                    "FN;CHARSET=UTF-8:Ann \xF0\x9F\x99\x82\n", "Ann \xF0\x9F\x99\x82"},
        CharsetCase{"MultilineStaysQuotedPrintable",
                    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=CE=94=0D=0A=E2=82=AC\n",
                    "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=CE=94=0D=0A=E2=82=AC\n", "\xCE\x94\n\xE2\x82\xAC"},
        CharsetCase{"TabIsKept", "FN;CHARSET=UTF-8:a\tb\n", "FN;CHARSET=UTF-8:a\tb\n", "a\tb"},
        CharsetCase{"BytesThatAreNoUtf8StayAsSent", "FN;CHARSET=UTF-8:B\xE9la\n", "FN;CHARSET=UTF-8:B\xE9la\n",
                    "B\xC3\xA9la"},
        CharsetCase{"ShiftJisKeepsItsBytesAndNamesInJapanese", "FN;CHARSET=SHIFT_JIS:\x88\xC0\x93\xA1\n",
                    "FN;CHARSET=SHIFT_JIS:\x88\xC0\x93\xA1\n", "\xE5\xAE\x89\xE8\x97\xA4"},
        CharsetCase{"UnlabelledUtf8NamesItsFile", "FN:\xE5\xAE\x89\xE8\x97\xA4\n", "FN:\xE5\xAE\x89\xE8\x97\xA4\n",
                    "\xE5\xAE\x89\xE8\x97\xA4"}),
    test::CaseName());

// Naming values are cut to the caller's limit in characters, never inside one.
TEST(RecordReaderTest, CutsNamesBetweenCharacters) {
  std::string chinese;
  for (int i = 0; i < 70; ++i) chinese += "\xE7\x9B\xB8";
  Record record;
  ASSERT_TRUE(Read("BEGIN:VCARD\nFN;CHARSET=UTF-8:" + chinese + "\nEND:VCARD\n", "VCARD", record));
  // 70 three-byte characters are sent, and the contact FN limit of 64 characters keeps 64 × 3 =
  // 192 bytes, a whole number of characters.
  EXPECT_EQ(record.names.fn, chinese.substr(0, 64 * 3));
}

TEST(RecordReaderTest, KeepsMultilineValuesOnOneLine) {
  Record record;
  ASSERT_TRUE(Read("BEGIN:VCARD\nLABEL;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Stra=C3=9Fe 1=0D=0A=\nBonn\n"
                   "END:VCARD\n",
                   "VCARD", record));
  // The trailing soft break joins the next line onto the value. The value is recoded under the
  // single-byte label but stays quoted-printable, because its decoded CR LF would otherwise split
  // the record across lines.
  EXPECT_EQ(record.text,
            "BEGIN:VCARD\nLABEL;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Stra=DFe 1=0D=0ABonn\n"
            "END:VCARD\n");
}

// A photo cannot travel on a text line: decoding it would cut the record
// apart at its line-feed bytes, so it stays encoded.
TEST(RecordReaderTest, KeepsBinaryBase64Encoded) {
  Record record;
  ASSERT_TRUE(Read("BEGIN:VCARD\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\n CgoK\nEND:VCARD\n",
                   "VCARD", record));
  // The folded continuation begins with a space, and it is joined with that space kept.
  // ENCODING=BASE64 remains because the value is not decoded.
  EXPECT_EQ(record.text,
            "BEGIN:VCARD\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ CgoK\nEND:VCARD\n");
}

TEST(RecordReaderTest, CutsNamingValuesToTheirLimits) {
  Record record;
  const std::string summary(200, 's');
  ASSERT_TRUE(Read("BEGIN:VEVENT\nSUMMARY:" + summary + "\nDESCRIPTION:d\nEND:VEVENT\n", "VEVENT",
                   record, kCalendarNameLimits));
  // kCalendarNameLimits cut the 200-character SUMMARY naming value to its first 90 characters, and
  // the one-character DESCRIPTION stays as it is.
  EXPECT_EQ(record.names.summary, summary.substr(0, 90));
  EXPECT_EQ(record.names.description, "d");
  EXPECT_NE(record.text.find(summary), std::string::npos);  // the record itself is whole
}

TEST(RecordReaderTest, ReadsRecordsOneAfterAnother) {
  const std::string input =
      "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nSUMMARY:a\nEND:VEVENT\n"
      "BEGIN:VTODO\nSUMMARY:b\nEND:VTODO\nEND:VCALENDAR";
  MemoryByteSource source(input);
  LineReader reader(source, LineEnd::Keep);
  Record record;
  // One reader serves every call. This read skips the VCALENDAR header lines and stops right after
  // END:VEVENT.
  ASSERT_TRUE(ReadRecord(reader, "VEVENT", kCalendarNameLimits, record));
  EXPECT_EQ(record.text, "BEGIN:VEVENT\nSUMMARY:a\nEND:VEVENT\n");
  ASSERT_NE(reader.Peek(), nullptr);
  // Peek shows the next line still unconsumed, so the following read starts at the VTODO's BEGIN.
  EXPECT_EQ(*reader.Peek(), "BEGIN:VTODO\n");
  ASSERT_TRUE(ReadRecord(reader, "VTODO", kCalendarNameLimits, record));
  // The same Record is reused, and its names now hold the VTODO's values.
  EXPECT_EQ(record.names.summary, "b");
  // Only END:VCALENDAR remains, with no final line feed. No VTODO begins before the input ends, so
  // this read fails.
  EXPECT_FALSE(ReadRecord(reader, "VTODO", kCalendarNameLimits, record));
}

TEST(RecordReaderTest, EndLineWithoutFinalLineFeedEndsTheRecord) {
  Record record;
  ASSERT_TRUE(Read("BEGIN:VCARD\nFN:A\nEND:VCARD", "VCARD", record));
  // A line feed is added after the END line that lacked one, so the record text still ends with a
  // line feed.
  EXPECT_EQ(record.text, "BEGIN:VCARD\nFN:A\nEND:VCARD\n");
}

TEST(RecordReaderTest, FailsWhenTheInputEndsInsideTheRecord) {
  Record record;
  // The cases are: no END before the input runs out, no BEGIN at all, and a BEGIN whose type
  // merely starts with VCARD. The last shows the type must match in full, so the END:VCARD that
  // follows closes nothing.
  EXPECT_FALSE(Read("BEGIN:VCARD\nFN:A\n", "VCARD", record));
  EXPECT_FALSE(Read("FN:A\n", "VCARD", record));
  EXPECT_FALSE(Read("BEGIN:VCARDX\nEND:VCARD\n", "VCARD", record));
}

}  // namespace
}  // namespace tidewell::formats
