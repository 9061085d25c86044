// The emulator checks the nonce a client challenges it with, as the handset
// relies on the engine's: MD5 of one zero byte, or with Target MD5 of the UTC
// minute "YYYYMMDDThhmm00:0419".
#include "tests/emulator/emulator_fixture.h"

namespace emulator_test {
namespace {

// A fixed clock, handed to config_.utcNow, makes the minute strings below deterministic.
constexpr std::time_t kNow = 1'797'081'784;  // 2026-12-12 13:23:04 UTC

// A one-shot EVP digest. length receives the count of written bytes and is not used afterwards.
Nonce16 Md5OfText(const std::string& text) {
  Nonce16 digest{};
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest.data(), &length, EVP_md5(), nullptr);
  return digest;
}

// kThisMinute is kNow's minute in the header's format, and the next two step that minute back by
// one and by two. kSecondsKept keeps kNow's seconds instead of 00.
const Nonce16 kThisMinute = Md5OfText("20261212T132300:0419");
const Nonce16 kMinuteBefore = Md5OfText("20261212T132200:0419");
const Nonce16 kTwoMinutesBefore = Md5OfText("20261212T132100:0419");
const Nonce16 kSecondsKept = Md5OfText("20261212T132304:0419");
const Nonce16 kOneZeroByte = Md5OfText(std::string(1, '\0'));

// expectedCode is 0xC1 when the nonce passes and the emulator goes on to challenge, and 0xC3 when
// it refuses the CONNECT.
struct NonceCase {
  const char* name;
  bool serviceNamed;
  Nonce16 nonce;
  uint8_t expectedCode;
};

class ClientNonceTest : public EmulatorTest, public ::testing::WithParamInterface<NonceCase> {};

TEST_P(ClientNonceTest, FirstConnectIsChallengedOrRefused) {
  config_.checkClientNonce = true;
  config_.utcNow = [] { return kNow; };
  Start();
  auto request = Request::Connect();
  if (GetParam().serviceNamed) request.Target("ZEV-OPERATOR");
  auto answer = client_->Exchange(request.Challenge(GetParam().nonce).Finish(), true);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, GetParam().expectedCode) << Hex(answer->raw);
}

// With Target, only this minute and the one before pass. Without Target, only MD5 of one zero byte
// passes, so each style's valid nonce fails for the other.
INSTANTIATE_TEST_SUITE_P(
    Nonces, ClientNonceTest,
    ::testing::Values(NonceCase{"operator_this_minute", true, kThisMinute, 0xC1},
                      NonceCase{"operator_minute_before", true, kMinuteBefore, 0xC1},
                      NonceCase{"operator_two_minutes_before", true, kTwoMinutesBefore, 0xC3},
                      NonceCase{"operator_seconds_not_zeroed", true, kSecondsKept, 0xC3},
                      NonceCase{"operator_one_zero_byte", true, kOneZeroByte, 0xC3},
                      NonceCase{"operator_arbitrary", true, kClientNonce, 0xC3},
                      NonceCase{"plain_one_zero_byte", false, kOneZeroByte, 0xC1},
                      NonceCase{"plain_minute_text", false, kThisMinute, 0xC3},
                      NonceCase{"plain_arbitrary", false, kClientNonce, 0xC3}),
    [](const auto& row) { return std::string(row.param.name); });

class ClientNonceDialogueTest : public EmulatorTest {
 protected:
  // Connects once with this minute's nonce, then answers the emulator's
  // challenge while challenging it with `secondNonce`; returns the second answer.
  std::optional<Answer> ConnectTwiceChallengingWith(const Nonce16& secondNonce) {
    config_.checkClientNonce = true;
    config_.utcNow = [] { return kNow; };
    Start();
    // Unless the first CONNECT is challenged, ADD_FAILURE records it and std::nullopt makes the
    // caller's ASSERT_TRUE stop the test.
    auto first = client_->Exchange(Request::Connect().Target("ZEV-OPERATOR").Challenge(kThisMinute).Finish(), true);
    if (!first || first->code != 0xC1) {
      ADD_FAILURE() << "first connect was not challenged";
      return std::nullopt;
    }
    // The second CONNECT carries the right digest, so only its fresh challenge nonce decides the
    // answer.
    return client_->Exchange(Request::Connect()
                                 .Target("ZEV-OPERATOR")
                                 .Challenge(secondNonce)
                                 .Response(Md5Digest(kFixedNonce, "5863"))
                                 .Finish(),
                             true);
  }
};

TEST_F(ClientNonceDialogueTest, SecondConnectWithAWrongNonceIsRefusedAndConnectsNothing) {
  auto second = ConnectTwiceChallengingWith(kClientNonce);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->code, 0xC3);
  // Even with a correct digest in it, the refused CONNECT leaves the session unauthenticated, so
  // the GET is met with 0xC1.
  auto get = client_->Exchange(Request(0x83).Name("telecom/pb.vcf").Finish());
  ASSERT_TRUE(get);
  EXPECT_EQ(get->code, 0xC1) << "not connected";
}

TEST_F(ClientNonceDialogueTest, RightNoncesConnect) {
  auto second = ConnectTwiceChallengingWith(kThisMinute);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->code, 0xA0);
}

}  // namespace
}  // namespace emulator_test
