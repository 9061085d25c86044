#include "service/formats/line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace tidewell::formats {
namespace {

std::vector<std::string> ReadAll(std::string_view input, LineEnd lineEnd) {
  MemoryByteSource source(input);
  LineReader reader(source, lineEnd);
  std::vector<std::string> lines;
  std::string line;
  while (reader.Next(line)) lines.push_back(line);
  return lines;
}

// Each logical line read as a head and its pieces, joined again.
std::vector<std::string> ReadAllInPieces(std::string_view input, size_t& largestPart) {
  MemoryByteSource source(input);
  LineReader reader(source, LineEnd::Strip);
  std::vector<std::string> lines;
  std::string head;
  std::string piece;
  largestPart = 0;
  while (reader.NextHead(head)) {
    largestPart = std::max(largestPart, head.size());
    while (reader.NextPiece(piece)) {
      largestPart = std::max(largestPart, piece.size());
      head += piece;
    }
    lines.push_back(head);
  }
  EXPECT_EQ(reader.Position(), input.size());
  return lines;
}

struct LineCase {
  const char* name;
  std::string input;
  LineEnd lineEnd;
  std::vector<std::string> expected;
};

class LineReaderTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineReaderTest, BuildsLogicalLines) {
  EXPECT_EQ(ReadAll(GetParam().input, GetParam().lineEnd), GetParam().expected);
}

// Streaming a line gives exactly the line, whatever the table's line ends.
TEST_P(LineReaderTest, HeadAndPiecesJoinToTheSameLines) {
  size_t largestPart = 0;
  EXPECT_EQ(ReadAllInPieces(GetParam().input, largestPart), ReadAll(GetParam().input, LineEnd::Strip));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineReaderTest,
    testing::Values(
        LineCase{"Empty", "", LineEnd::Strip, {}},
        LineCase{"StripKeepsCarriageReturn", "A:1\r\nB:2", LineEnd::Strip, {"A:1\r", "B:2"}},
        LineCase{"KeepRemovesCarriageReturn", "A:1\r\nB:2\n", LineEnd::Keep, {"A:1\n", "B:2\n"}},
        LineCase{"KeepLastLineWithoutLineFeed", "A:1\nB:2", LineEnd::Keep, {"A:1\n", "B:2"}},
        LineCase{"LinesWithoutColonDropped", "junk\n\nA:1\n", LineEnd::Strip, {"A:1"}},
        LineCase{"OtherEncodingDropped", "A;ENCODING=8BIT:x\nB:2\n", LineEnd::Strip, {"B:2"}},
        LineCase{"NulBytesDropped", std::string("A:\0x\0\n", 6), LineEnd::Strip, {"A:x"}},
        LineCase{"Base64ContinuationJoined",
                 "BODY;ENCODING=BASE64:YW\r\nJj\r\n  ZA==\r\nEND:VNOTE\r\n", LineEnd::Keep,
                 {"BODY;ENCODING=BASE64:YWJj  ZA==\n", "END:VNOTE\n"}},
        LineCase{"QuotedPrintableSoftBreaksJoined",
                 "NOTE;ENCODING=QUOTED-PRINTABLE:a=\nb=\r\nc\nX:1\n", LineEnd::Keep,
                 {"NOTE;ENCODING=QUOTED-PRINTABLE:abc\n", "X:1\n"}},
        LineCase{"QuotedPrintableSoftBreakAtEnd", "N;ENCODING=QUOTED-PRINTABLE:a=", LineEnd::Strip,
                 {"N;ENCODING=QUOTED-PRINTABLE:a"}},
        // After a soft break an empty line leaves the value ending in "=",
        // which is taken as one more soft break.
        LineCase{"QuotedPrintableEmptyLinesAfterSoftBreaks",
                 "N;ENCODING=QUOTED-PRINTABLE:a===\n\n\nb=\n\nX:1\n", LineEnd::Strip,
                 {"N;ENCODING=QUOTED-PRINTABLE:ab", "X:1"}},
        LineCase{"QuotedPrintableEqualsKeptAtEnd", "N;ENCODING=QUOTED-PRINTABLE:a==\n", LineEnd::Strip,
                 {"N;ENCODING=QUOTED-PRINTABLE:a="}},
        // A bare "BASE64" parameter is not the handset's form: no joining.
        LineCase{"BareBase64NotJoined", "PHOTO;BASE64:YW\nJj\nX:1\n", LineEnd::Strip,
                 {"PHOTO;BASE64:YW", "X:1"}}),
    test::CaseName());

TEST(LineFlagsTest, ParsesParametersWithCase) {
  const ParameterFlags flags = ParseParameterFlags("X;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a;b");
  EXPECT_TRUE(flags.charset);
  EXPECT_TRUE(flags.quotedPrintable);
  EXPECT_FALSE(flags.base64);
  EXPECT_FALSE(ParseParameterFlags("X;encoding=base64:a").base64);
  EXPECT_TRUE(ParseParameterFlags("X;ENCODING=b:a").otherEncoding);
  EXPECT_FALSE(ParseParameterFlags("X;ENCODING=:a").otherEncoding);
  EXPECT_FALSE(ParseParameterFlags("ENCODING=BASE64:a").base64);  // the name itself is skipped
}

// The physical line buffer is bounded: a line longer than it arrives in
// pieces. A Base64 body (no ":" inside) is joined back whole; other long
// lines are cut at the buffer size and the rest, holding no ":", is dropped.
TEST(LineReaderLimitsTest, LongLinesAreReadInBoundedPieces) {
  const std::string body(300000, 'Q');
  auto lines = ReadAll("BODY;ENCODING=BASE64:" + body + "\nEND:VNOTE\n", LineEnd::Strip);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "BODY;ENCODING=BASE64:" + body);

  lines = ReadAll("NOTE:" + body + "\nX:1\n", LineEnd::Strip);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].size(), kPhysicalLineBufferSize - 1);
  EXPECT_EQ(lines[1], "X:1");
}

// A body line of any length streams in parts no longer than a physical line.
TEST(LineReaderLimitsTest, LongLineStreamsInBoundedParts) {
  const std::string body(1000000, 'Q');
  const std::string input = "BODY;ENCODING=BASE64:" + body + "\r\nQQ\r\nEND:VNOTE\r\n";
  size_t largestPart = 0;
  EXPECT_EQ(ReadAllInPieces(input, largestPart),
            (std::vector<std::string>{"BODY;ENCODING=BASE64:" + body + "\rQQ\r", "END:VNOTE\r"}));
  EXPECT_EQ(largestPart, kPhysicalLineBufferSize - 1);
}

// A line left before its end is skipped by the next head.
TEST(LineReaderLimitsTest, UnfinishedLineIsSkipped) {
  MemoryByteSource source("BODY;ENCODING=BASE64:YW\nJj\nZA\nX:1\n");
  LineReader reader(source, LineEnd::Strip);
  std::string text;
  ASSERT_TRUE(reader.NextHead(text));
  ASSERT_TRUE(reader.NextPiece(text));
  EXPECT_EQ(text, "Jj");
  ASSERT_TRUE(reader.NextHead(text));
  EXPECT_EQ(text, "X:1");
  EXPECT_FALSE(reader.NextPiece(text));
}

TEST(LineReaderPositionTest, PeekDoesNotConsume) {
  const std::string input = "junk\nA:1\r\nBODY;ENCODING=BASE64:YW\nJj\nB:2\n";
  MemoryByteSource source(input);
  LineReader reader(source, LineEnd::Keep);
  ASSERT_NE(reader.Peek(), nullptr);
  EXPECT_EQ(*reader.Peek(), "A:1\n");
  EXPECT_EQ(reader.Position(), 0u);
  std::string line;
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "A:1\n");
  EXPECT_EQ(reader.Position(), 10u);
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(line, "BODY;ENCODING=BASE64:YWJj\n");
  EXPECT_EQ(reader.Position(), 37u);  // the read-ahead line is not counted yet
  ASSERT_TRUE(reader.Next(line));
  EXPECT_EQ(reader.Position(), input.size());
  EXPECT_FALSE(reader.Next(line));
  EXPECT_EQ(reader.Peek(), nullptr);
}

}  // namespace
}  // namespace tidewell::formats
