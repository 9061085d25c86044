/*
 * Checks the Base64 codec in three ways. Parameterised rows check one-shot encoding with padding
 * and a decoder that skips stray input, and each row is named after its `name` member through
 * CaseName. One direct test checks the decoder's counts of what it skipped, and another checks
 * that the encoder never inserts line breaks. The last test feeds the streaming encoder and
 * decoder in pieces of many sizes and requires the same bytes that a single call gives.
 */
#include "service/formats/base64_codec.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

#include <random>
#include <string>

namespace tidewell::formats {
namespace {

// One row for both suites; `name` becomes the gtest case name, so it must be a valid identifier
// and unique within its suite.
struct CodecCase {
  const char* name;
  std::string input;
  std::string expected;
};

class Base64EncodeTest : public testing::TestWithParam<CodecCase> {};

TEST_P(Base64EncodeTest, EncodesWithPadding) {
  EXPECT_EQ(Base64Encode(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, Base64EncodeTest,
                         testing::Values(CodecCase{"Empty", "", ""},
                                         CodecCase{"ThreeLetters", "abc", "YWJj"},
                                         CodecCase{"OneLetterPadsTwice", "a", "YQ=="},
                                         CodecCase{"TwoLettersPadOnce", "ab", "YWI="},
                                         CodecCase{"HighBytes", std::string("\xFF\xFE\x00", 3), "//4A"}),
                         test::CaseName());

// Decoder rules that differ from textbook decoders: they are what files
// written by the other side rely on.
class Base64DecodeTest : public testing::TestWithParam<CodecCase> {};

TEST_P(Base64DecodeTest, Decodes) { EXPECT_EQ(Base64Decode(GetParam().input), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Base64DecodeTest,
    testing::Values(CodecCase{"Plain", "YWJj", "abc"},
                    CodecCase{"LineBreaksSkipped", "YW\r\nJj\n", "abc"},
                    CodecCase{"StrayCharactersSkipped", "Y W!J*j", "abc"},
                    CodecCase{"PadInFirstPlaceGivesNothing", "=WJjYWJj", "abc"},
                    CodecCase{"PadInSecondPlaceGivesNothing", "Y=JjYWJj", "abc"},
                    CodecCase{"PadInThirdPlaceGivesOneByte", "YW=j", "a"},
                    CodecCase{"PadInFourthPlaceGivesTwoBytes", "YWI=", "ab"},
                    CodecCase{"GroupsAfterPaddedGroupDecoded", "YQ==YWJj", "aabc"},
                    CodecCase{"IncompleteFinalGroupDropped", "YWJjYW", "abc"},
                    CodecCase{"OnlyPadding", "====", ""}),
    test::CaseName());

// The expected counts fix how the five characters outside the alphabet (space, '!', '*', CR, LF)
// are classed: three count as errors and one as a blank. The output buffer of 16 bytes is larger
// than the 3 decoded bytes, and `true` marks this as the final input.
TEST(Base64CodecTest, CountsSkippedCharacters) {
  const std::string text = "Y W!J*j\r\n";
  Base64Decoder decoder;
  std::string out(16, '\0');
  auto* first = reinterpret_cast<uint8_t*>(out.data());
  decoder.Decode(text.data(), text.data() + text.size(), first, true);
  EXPECT_EQ(decoder.ErrorCount(), 3u);
  EXPECT_EQ(decoder.Seen().letters, 4u);
  EXPECT_EQ(decoder.Seen().blanks, 1u);
  EXPECT_EQ(decoder.Seen().padding, 0u);
}

// 100000 bytes are 33333 full groups plus one byte, so 33334 groups of 4 characters give 133336,
// with the last group padded twice.
TEST(Base64CodecTest, NeverBreaksLongLines) {
  const std::string encoded = Base64Encode(std::string(100000, 'x'));
  EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
  EXPECT_EQ(encoded.size(), 133336u);
}

// Feeding the codecs in pieces must give what one call gives: the envelope
// writer and readers stream.
TEST(Base64CodecTest, StreamingMatchesOneShotForEverySplit) {
  // A fixed seed keeps the data the same on every run. 301 bytes are 100 groups plus one byte, so
  // the final group needs padding and the end-of-input flag matters.
  std::mt19937 random(7);
  std::string bytes(301, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  const std::string encoded = Base64Encode(bytes);
  // The CRLF goes in after character 100, which is a group boundary. Small piece sizes still split
  // it across calls, and pieces of 1 separate CR from LF.
  std::string wrapped = encoded.substr(0, 100) + "\r\n" + encoded.substr(100);

  for (size_t piece : {1u, 2u, 3u, 4u, 5u, 7u, 64u}) {
    Base64Encoder encoder;
    // The bound plus 8 bytes of slack. The final size is taken from the returned pointer, not from
    // this bound.
    std::string streamed(Base64EncodedSizeBound(bytes.size()) + 8, '\0');
    char* out = streamed.data();
    const auto* in = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t at = 0; at < bytes.size(); at += piece) {
      const size_t count = std::min(piece, bytes.size() - at);
      // Only the call that carries the last byte passes true, so the encoder must hold the
      // leftover byte until then and only then pad it.
      out = encoder.Encode(in + at, in + at + count, out, at + count == bytes.size());
    }
    streamed.resize(static_cast<size_t>(out - streamed.data()));
    EXPECT_EQ(streamed, encoded) << "piece " << piece;

    Base64Decoder decoder;
    std::string decoded(wrapped.size(), '\0');
    auto* o = reinterpret_cast<uint8_t*>(decoded.data());
    auto* const first = o;
    for (size_t at = 0; at < wrapped.size(); at += piece) {
      const size_t count = std::min(piece, wrapped.size() - at);
      // As for encoding, true goes only with the last piece. Groups, and the CRLF, are cut at
      // every offset the piece size allows.
      o = decoder.Decode(wrapped.data() + at, wrapped.data() + at + count, o, at + count == wrapped.size());
    }
    decoded.resize(static_cast<size_t>(o - first));
    EXPECT_EQ(decoded, bytes) << "piece " << piece;
  }
}

}  // namespace
}  // namespace tidewell::formats
