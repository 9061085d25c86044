// The emulator's own codecs: they must be right for the engine's tests to
// mean anything.
#include <gtest/gtest.h>

#include "emulator/vnote_text.h"

namespace tidewell::emulator {
namespace {

// Views the string's bytes without copying them. The span is valid only while the string lives,
// and in each call below it does, because the call ends within the same full expression.
std::span<const uint8_t> AsBytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// One round-trip row: the plain bytes, the line limit (0 in every row but the folded one) and the
// exact expected encoding.
struct QpCase {
  const char* name;
  std::string plain;
  std::size_t lineLimit;
  std::string encoded;
};

class QuotedPrintableTest : public ::testing::TestWithParam<QpCase> {};

TEST_P(QuotedPrintableTest, EncodesAndDecodesBack) {
  const QpCase& c = GetParam();
  EXPECT_EQ(EncodeQuotedPrintable(AsBytes(c.plain), c.lineLimit), c.encoded);
  EXPECT_EQ(DecodeQuotedPrintable(c.encoded), c.plain);
}

// In the folded row, "abcd" plus "=C3" makes 7 characters. Adding "=A9" would pass the limit of 8,
// so the line ends with a soft "=" as its 8th character and "=A9" starts the next line.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedPrintableTest,
    ::testing::Values(QpCase{"plain", "a.jpg", 0, "a.jpg"},
                      QpCase{"space_equals_utf8", "a b=\xC3\xA9", 0, "a=20b=3D=C3=A9"},
                      QpCase{"line_ends", "x\r\ny", 0, "x=0D=0Ay"},
                      // A soft break never splits an "=XX" triple.
                      QpCase{"folded", "abcd\xC3\xA9", 8, "abcd=C3=\r\n=A9"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Base64Test, RoundTripsEveryTailLength) {
  // Sizes 0 to 6 give each remainder modulo 3 twice, so both padding forms and the unpadded form
  // are round-tripped. Bytes counting up from 0xF0 check high byte values.
  for (std::size_t size = 0; size < 7; ++size) {
    std::string bytes;
    for (std::size_t i = 0; i < size; ++i) bytes.push_back(static_cast<char>(0xF0 + i));
    std::vector<uint8_t> decoded;
    ASSERT_TRUE(DecodeBase64(EncodeBase64(AsBytes(bytes)), decoded)) << size;
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), bytes) << size;
  }
  EXPECT_EQ(EncodeBase64(AsBytes("abc")), "YWJj");
  std::vector<uint8_t> decoded;
  EXPECT_FALSE(DecodeBase64("YW=Jj", decoded)) << "data after padding";
}

TEST(EnvelopeTest, ServedEnvelopeUnpacksToTheSameFile) {
  // The explicit length keeps the leading NUL; the constructor that takes only a literal would end
  // the string at that NUL.
  const std::string bytes("\x00\xFFpayload\r\n", 11);
  const std::string name = "clip \xC3\xA9t\xC3\xA9.mp4";
  const auto files = UnpackEnvelopes(MediaEnvelope(name, AsBytes(bytes), 4) + MediaEnvelope("e", {}, 5));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[0].name, name);
  EXPECT_EQ(std::string(files[0].bytes.begin(), files[0].bytes.end()), bytes);
  EXPECT_EQ(files[1].name, "e");
  EXPECT_TRUE(files[1].bytes.empty());
}

TEST(EnvelopeTest, FoldedBase64BodyIsJoined) {
  const auto files = UnpackEnvelopes(
      "BEGIN:VNOTE\r\nVERSION:1.1\r\nX-PN-FILENAME:f\r\nBODY;ENCODING=BASE64:YW\r\nJj\r\nEND:VNOTE\r\n");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(std::string(files[0].bytes.begin(), files[0].bytes.end()), "abc");
}

}  // namespace
}  // namespace tidewell::emulator
