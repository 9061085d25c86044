/*
 * Checks the engine's digest authentication helpers against fixed inputs and parameter tables. A
 * password string is split into space-separated fields. The answer digest is MD5 over the nonce, a
 * colon and the password, with the password length capped. The engine's own nonce depends on the
 * mode. The handset's challenge is read by walking tag-length entries, its answer is compared with
 * the expected digest, and each check reports an EntryCheck.
 */
#include "engine/digest_auth.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

#include "tests/engine/test_packets.h"

namespace wirelet {
namespace {

using test::Bytes;

// One split case: the field index counts from 0. The expected text is empty when the index is past
// the last field or when the field is longer than 127 bytes.
struct FieldCase {
  const char* name;
  std::string text;
  size_t index;
  std::string expected;
};

class PasswordFieldTest : public testing::TestWithParam<FieldCase> {};

TEST_P(PasswordFieldTest, SplitsAtSingleSpaces) {
  EXPECT_EQ(PasswordField(GetParam().text, GetParam().index), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, PasswordFieldTest,
                         testing::Values(FieldCase{"NoSpaceWhole", "5863", 0, "5863"},
                                         FieldCase{"NoSpaceSecondMissing", "5863", 1, ""},
                                         FieldCase{"First", "1111 2222", 0, "1111"},
                                         FieldCase{"Second", "1111 2222", 1, "2222"},
                                         FieldCase{"BetweenSeparators", "a b c", 1, "b"},
                                         FieldCase{"EmptyBetweenDoubleSpace", "a  c", 1, ""},
                                         FieldCase{"TooLong", std::string(128, 'x') + " y", 0, ""},
                                         FieldCase{"LongestKept", std::string(127, 'x'), 0, std::string(127, 'x')}),
                         tidewell::test::CaseName());

TEST(DigestTest, AnswerIsMd5OfNonceColonPassword) {
  Digest nonce;
  for (size_t i = 0; i < nonce.size(); ++i) nonce[i] = static_cast<uint8_t>(i);
  const Bytes nonceBytes(nonce.begin(), nonce.end());
  const Digest answer = AnswerDigest(nonce, "5863");
  EXPECT_EQ(Bytes(answer.begin(), answer.end()), test::AnswerFor(nonceBytes, "5863"));
  // The digest input has room for 111 password bytes.
  const Digest cut = AnswerDigest(nonce, std::string(120, 'p'));
  EXPECT_EQ(Bytes(cut.begin(), cut.end()), test::AnswerFor(nonceBytes, std::string(111, 'p')));
}

TEST(DigestTest, EngineNonceIsTheMinuteTextOrOneZeroByte) {
  const std::time_t when = 1'797'081'784;  // 2026-12-12 13:23:04 UTC
  const Digest timed = EngineNonce(4, when);
  // Mode 4 hashes the time text with its seconds zeroed, so 13:23:04 becomes 132300. Mode 2 hashes
  // one zero byte, whatever the time.
  EXPECT_EQ(Bytes(timed.begin(), timed.end()), test::Md5Of(test::TextBytes("20261212T132300:0419")));
  const Digest plain = EngineNonce(2, when);
  EXPECT_EQ(Bytes(plain.begin(), plain.end()), test::Md5Of(Bytes{0}));
}

struct EntryCase {
  const char* name;
  Bytes value;
  EntryCheck expected;
};

// A nonce entry holding 16 bytes of 0x11.
Bytes Nonce() { return test::DigestEntryOf(Bytes(16, 0x11)); }

// The Nonce15 row is 20 bytes long, so its trailing 3-byte entry is never walked and the short
// nonce alone is refused. EntryPastHeader claims 0x30 = 48 bytes with only 16 present.
// UnknownTagSkipped passes over a 3-byte entry with tag 0x07 to reach the nonce.
class ChallengeEntriesTest : public testing::TestWithParam<EntryCase> {};

TEST_P(ChallengeEntriesTest, AcceptsOnlyANonce) {
  Digest nonce{};
  const Bytes& value = GetParam().value;
  // The value gets its own heap buffer, and the span covers exactly its bytes, so the reader is
  // handed nothing beyond the value.
  auto exact = std::make_unique<uint8_t[]>(value.size() + 1);
  std::copy(value.begin(), value.end(), exact.get());
  EXPECT_EQ(ReadHandsetChallenge(std::span<const uint8_t>(exact.get(), value.size()), nonce), GetParam().expected);
  // 18 bytes is the 2-byte entry head plus 16 nonce bytes. Only when the value is that long is the
  // copied nonce checked against 0x11.
  if (GetParam().expected == EntryCheck::Accepted && value.size() >= 18) {
    EXPECT_EQ(nonce[0], 0x11);
  }
}

// The walk starts no entry in the last three value bytes: a 3-byte options
// entry after the nonce is never looked at, a 4-byte realm entry is.
INSTANTIATE_TEST_SUITE_P(
    Entries, ChallengeEntriesTest,
    testing::Values(EntryCase{"NonceOnly", Nonce(), EntryCheck::Accepted},
                    EntryCase{"NonceThenOptions", test::Concat({Nonce(), {0x01, 0x01, 0x00}}), EntryCheck::Accepted},
                    EntryCase{"NonceThenRealm", test::Concat({Nonce(), {0x02, 0x02, 0x00, 0x41}}), EntryCheck::Refused},
                    EntryCase{"OptionsFirst", test::Concat({{0x01, 0x01, 0x00}, Nonce()}), EntryCheck::Refused},
                    EntryCase{"Nonce15", test::Concat({{0x00, 0x0F}, Bytes(15, 1), {0x09, 0x00, 0x00}}),
                              EntryCheck::Refused},
                    EntryCase{"Nonce17", test::Concat({{0x00, 0x11}, Bytes(17, 1)}), EntryCheck::Refused},
                    EntryCase{"UnknownTagSkipped", test::Concat({{0x07, 0x01, 0x00}, Nonce()}), EntryCheck::Accepted},
                    EntryCase{"EntryPastHeader", test::Concat({{0x00, 0x30}, Bytes(16, 1)}), EntryCheck::Refused}),
    tidewell::test::CaseName());

TEST(HandsetAnswerTest, DigestMustMatch) {
  Digest expected{};
  expected.fill(0x22);
  // A digest entry passes only when its 16 bytes equal the expected digest. One differing byte
  // value is refused, and so is a 15-byte entry.
  EXPECT_EQ(CheckHandsetAnswer(test::DigestEntryOf(Bytes(16, 0x22)), expected), EntryCheck::Accepted);
  EXPECT_EQ(CheckHandsetAnswer(test::DigestEntryOf(Bytes(16, 0x23)), expected), EntryCheck::Refused);
  EXPECT_EQ(CheckHandsetAnswer(test::Concat({{0x00, 0x0F}, Bytes(15, 0x22), {0, 0, 0}}), expected),
            EntryCheck::Refused);
}

}  // namespace
}  // namespace wirelet
