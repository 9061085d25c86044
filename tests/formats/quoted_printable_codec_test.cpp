/*
 * Tests the quoted-printable codec in both its one-shot and streaming forms. Encode cases pin
 * which bytes are escaped and how line ends and flushing are written. Decode cases pin how
 * malformed escapes are copied rather than rejected. The streaming tests feed the same input in
 * small pieces and expect the same bytes as one call, and a round trip over all 256 byte values
 * checks that decoding undoes encoding.
 */
#include "service/formats/quoted_printable_codec.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

#include <string>

namespace tidewell::formats {
namespace {

struct EncodeCase {
  const char* name;
  std::string input;
  // When true, an open last line is closed with a soft break "=\n". Empty input, or input that
  // already ends in a line feed, gets nothing added.
  bool flush;
  std::string expected;
};

class QuotedPrintableEncodeTest : public testing::TestWithParam<EncodeCase> {};

TEST_P(QuotedPrintableEncodeTest, Encodes) {
  EXPECT_EQ(QuotedPrintableEncode(GetParam().input, GetParam().flush), GetParam().expected);
}

// Escaped are "=", carriage return, control bytes, DEL, bytes above 0x7F, and a full stop at the
// start of a line. A blank or tab just before a line feed is kept by putting "=\n" ahead of the
// real "\n", and long lines are never broken for length.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedPrintableEncodeTest,
    testing::Values(
        EncodeCase{"EqualsSign", "a=b", false, "a=3Db"},
        EncodeCase{"BlankBeforeLineFeedKeptBySoftBreak", "end \n", false, "end =\n\n"},
        EncodeCase{"TabBeforeLineFeedKeptBySoftBreak", "a\t\nb", false, "a\t=\n\nb"},
        EncodeCase{"FullStopAtLineStart", ".name", false, "=2Ename"},
        EncodeCase{"FullStopAfterLineFeed", "a\n.b", false, "a\n=2Eb"},
        EncodeCase{"FullStopInsideLine", "a.b", false, "a.b"},
        EncodeCase{"CarriageReturnEncoded", "a\r\nb", false, "a=0D\nb"},
        EncodeCase{"DeleteAndHighBytes", "\x7F\xC3\xBC", false, "=7F=C3=BC"},
        EncodeCase{"ControlByte", std::string("\x00\x01", 2), false, "=00=01"},
        EncodeCase{"NoSoftBreaksForLength", std::string(200, 'x'), false, std::string(200, 'x')},
        EncodeCase{"FlushEndsOpenLine", "abc", true, "abc=\n"},
        EncodeCase{"FlushAfterLineFeedAddsNothing", "abc\n", true, "abc\n"},
        EncodeCase{"FlushOfEmptyInput", "", true, ""}),
    test::CaseName());

TEST(QuotedPrintableCodecTest, EncoderContinuesLineAcrossCalls) {
  QuotedPrintableEncoder encoder;
  int linePosition = 0;
  // Encode writes through a raw pointer and returns the new end, so the buffer must be big enough
  // beforehand. Here 16 bytes holds the 8 bytes written.
  std::string out(16, '\0');
  const std::string first = "a ";
  const std::string second = "\n.";
  char* end = encoder.Encode(reinterpret_cast<const uint8_t*>(first.data()),
                             reinterpret_cast<const uint8_t*>(first.data()) + first.size(),
                             out.data(), linePosition, false);
  // linePosition is the column in the output line, 2 after "a ". Together with the encoder's own
  // state, it lets the next call know that the blank ended the previous text and that "." follows
  // a line feed.
  EXPECT_EQ(linePosition, 2);
  end = encoder.Encode(reinterpret_cast<const uint8_t*>(second.data()),
                       reinterpret_cast<const uint8_t*>(second.data()) + second.size(), end,
                       linePosition, false);
  out.resize(static_cast<size_t>(end - out.data()));
  EXPECT_EQ(out, "a =\n\n=2E");  // the blank of the first call still gets its soft break
  // After the line feed the column restarts, and "=2E" is 3 bytes long.
  EXPECT_EQ(linePosition, 3);
}

struct DecodeCase {
  const char* name;
  std::string input;
  std::string expected;
};

class QuotedPrintableDecodeTest : public testing::TestWithParam<DecodeCase> {};

TEST_P(QuotedPrintableDecodeTest, Decodes) {
  EXPECT_EQ(QuotedPrintableDecode(GetParam().input), GetParam().expected);
}

// Streaming must not change the result wherever the input is cut.
TEST_P(QuotedPrintableDecodeTest, StreamingMatchesOneShot) {
  const std::string& input = GetParam().input;
  // Pieces of 1 to 4 bytes split "=XX" escapes and "=\r\n" soft breaks at every possible point, so
  // the decoder has to hold a partial sequence until the next call.
  for (size_t piece = 1; piece <= 4; ++piece) {
    QuotedPrintableDecoder decoder;
    // The decoded output in these cases is never longer than the input, so this size leaves room.
    // The resize afterwards trims it to what was written.
    std::string out(input.size() + 2, '\0');
    auto* first = reinterpret_cast<uint8_t*>(out.data());
    uint8_t* o = first;
    for (size_t at = 0; at < input.size(); at += piece) {
      const size_t count = std::min(piece, input.size() - at);
      o = decoder.Decode(input.data() + at, input.data() + at + count, o, false);
    }
    // An empty final call with flush set releases or drops whatever is still held. For example,
    // the "=4" left over from "ab=4" produces nothing.
    o = decoder.Decode(input.data() + input.size(), input.data() + input.size(), o, true);
    out.resize(static_cast<size_t>(o - first));
    EXPECT_EQ(out, GetParam().expected) << "piece " << piece;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedPrintableDecodeTest,
    testing::Values(
        DecodeCase{"Escape", "a=3Db", "a=b"},
        DecodeCase{"LowerCaseHex", "=c3=bc", "\xC3\xBC"},
        DecodeCase{"DecodedCarriageReturnDropped", "a=0D=0Ab", "a\nb"},
        DecodeCase{"LiteralCarriageReturnCopied", "a\r\nb", "a\r\nb"},
        DecodeCase{"SoftBreak", "ab=\ncd", "abcd"},
        DecodeCase{"SoftBreakWithCarriageReturn", "ab=\r\ncd", "abcd"},
        DecodeCase{"EqualsAtEndGivesNothing", "ab=", "ab"},
        DecodeCase{"EqualsWithOneDigitAtEndGivesNothing", "ab=4", "ab"},
        // Not an escape: the "=" is copied and what follows is read normally.
        DecodeCase{"EqualsBeforeNonHex", "a=Gb", "a=Gb"},
        DecodeCase{"EqualsBeforeHexThenNonHex", "=4G", "=4G"},
        DecodeCase{"EqualsBeforeEscape", "==41", "=A"},
        DecodeCase{"EqualsBeforeDigitThenEscape", "=4=41", "=4A"},
        DecodeCase{"EqualsCarriageReturnWithoutLineFeed", "=\rx", "=\rx"},
        DecodeCase{"EqualsBeforeBlank", "a = b", "a = b"}),
    test::CaseName());

TEST(QuotedPrintableCodecTest, EncodeThenDecodeGivesBackEveryByte) {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  // The trailing blank and tab before line feeds, and the full stop at a line start, exercise the
  // soft-break and full-stop escapes in the round trip.
  bytes += " \n\t\n.\n";
  // Every byte survives except the carriage return, which the decoder drops
  // on purpose.
  std::string expected = bytes;
  // The byte table holds exactly one carriage return, and the appended tail holds none, so a
  // single erase matches what the decoder drops.
  expected.erase(expected.find('\r'), 1);
  EXPECT_EQ(QuotedPrintableDecode(QuotedPrintableEncode(bytes, true)), expected);
}

}  // namespace
}  // namespace tidewell::formats
