// The authentication dialogue of every client style, right and wrong digests.
#include "tests/emulator/emulator_fixture.h"

namespace emulator_test {
namespace {

// Going by FirstConnect, Bare sends a CONNECT without headers. Plain adds a challenge with
// kClientNonce, and Operator also names a Target.
enum class Style { Bare, Plain, Operator };

// acceptBare is copied into config_.acceptWithoutChallenge. firstCode and secondCode are the
// response codes expected for the two CONNECTs.
struct AuthCase {
  const char* name;
  Style style;
  bool acceptBare;
  std::string password;     // what the client's digest is computed over
  uint8_t firstCode;
  uint8_t secondCode;       // 0: no second CONNECT
};

class AuthenticationTest : public EmulatorTest, public ::testing::WithParamInterface<AuthCase> {};

// The second CONNECT reuses this builder and adds the Response, so both CONNECTs carry the same
// Target and challenge.
Request FirstConnect(Style style) {
  auto request = Request::Connect();
  if (style == Style::Operator) request.Target("ZEV-OPERATOR");
  if (style != Style::Bare) request.Challenge(kClientNonce);
  return request;
}

TEST_P(AuthenticationTest, AnswersEachConnect) {
  const AuthCase& c = GetParam();
  config_.acceptWithoutChallenge = c.acceptBare;
  Start();

  auto first = client_->Exchange(FirstConnect(c.style).Finish(), true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code, c.firstCode);
  // raw[4] is the flags byte, coming after the code, the two length bytes and the version.
  EXPECT_EQ(first->raw[4], 0x00) << "flags";
  if (c.firstCode == 0xC1) {
    // The challenge carries exactly one nonce entry holding the injected nonce.
    const Header* challenge = first->Find(0x4D);
    ASSERT_NE(challenge, nullptr);
    // The entry is tag 0 and length 16, followed by the 16 bytes of kFixedNonce.
    Bytes expected{0x00, 0x10};
    expected.insert(expected.end(), kFixedNonce.begin(), kFixedNonce.end());
    EXPECT_EQ(challenge->value, expected);
    EXPECT_EQ(first->headers.size(), 1u);
  } else {
    // The 7 bytes are the code, two length bytes, version, flags and two max-packet bytes.
    EXPECT_EQ(first->length, 7) << "an accepted mode-1 CONNECT carries no header";
  }
  if (c.secondCode == 0) return;

  // The digest is MD5 over the emulator's kFixedNonce and the row's password. Only the rows using
  // "5863" are accepted, and an empty password is refused as well.
  auto second = client_->Exchange(
      FirstConnect(c.style).Response(Md5Digest(kFixedNonce, c.password)).Finish(), true);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->code, c.secondCode);
  // An operator success carries Who, digest and Connection Id headers, so the 7-byte length
  // applies only to the other styles.
  if (c.secondCode == 0xA0 && c.style != Style::Operator) {
    EXPECT_EQ(second->length, 7) << Hex(second->raw);
  }
  if (c.secondCode == 0xC1) {
    EXPECT_NE(second->Find(0x4D), nullptr) << "a refusal challenges again";
  }

  // Only an authenticated client may fetch objects.
  auto get = client_->Exchange(Request(0x83).Name("telecom/pb.vcf").Finish());
  ASSERT_TRUE(get);
  EXPECT_EQ(get->code, c.secondCode == 0xA0 ? 0xA0 : 0xC1);
}

// operator_wrong uses a password that only starts with the right one.
// bare_challenged_empty_password shows that a challenged bare client still needs the right digest.
INSTANTIATE_TEST_SUITE_P(
    Styles, AuthenticationTest,
    ::testing::Values(AuthCase{"bare_accepted", Style::Bare, true, "", 0xA0, 0},
                      AuthCase{"bare_challenged_right", Style::Bare, false, "5863", 0xC1, 0xA0},
                      AuthCase{"bare_challenged_empty_password", Style::Bare, false, "", 0xC1, 0xC1},
                      AuthCase{"plain_right", Style::Plain, true, "5863", 0xC1, 0xA0},
                      AuthCase{"plain_wrong", Style::Plain, true, "5864", 0xC1, 0xC1},
                      AuthCase{"operator_right", Style::Operator, true, "5863", 0xC1, 0xA0},
                      AuthCase{"operator_wrong", Style::Operator, true, "58631", 0xC1, 0xC1}),
    [](const auto& row) { return std::string(row.param.name); });

using OperatorConnectTest = EmulatorTest;

TEST_F(OperatorConnectTest, SuccessCarriesWhoDigestAndConnectionId) {
  // answerPassword is what the emulator's own digest answers the client's kClientNonce with. It is
  // separate from "5863", which the client proves.
  config_.answerPassword = "4711";
  Start();
  auto answer = ConnectOperator("5863");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->code, 0xA0);
  ASSERT_EQ(answer->headers.size(), 3u) << Hex(answer->raw);

  EXPECT_EQ(answer->headers[0].id, 0x4A);
  EXPECT_EQ(std::string(answer->headers[0].value.begin(), answer->headers[0].value.end()), "ZEV-OPERATOR");
  EXPECT_EQ(answer->headers[1].id, 0x4E);
  const Nonce16 digest = Md5Digest(kClientNonce, "4711");
  Bytes expected{0x00, 0x10};
  expected.insert(expected.end(), digest.begin(), digest.end());
  EXPECT_EQ(answer->headers[1].value, expected);
  EXPECT_EQ(answer->headers[2].id, 0xCB);
  EXPECT_EQ(answer->headers[2].value, (Bytes{0x0A, 0x0B, 0x0C, 0x0D}));

  // Requests with another connection's id are turned away; ours is served.
  auto foreign = client_->Exchange(Request(0x83).ConnectionId(0x01020304).Name("telecom/pb.vcf").Finish());
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->code, 0xD3);
  auto own = client_->Exchange(Request(0x83).ConnectionId(kConnectionId).Name("telecom/pb.vcf").Finish());
  ASSERT_TRUE(own);
  EXPECT_EQ(own->code, 0xA0);

  // The four requests are the two CONNECTs, the foreign GET and our GET. requests[0] records the
  // client's default maximum packet of 0xFFFF.
  ASSERT_TRUE(emulator_.WaitForRequests(4, kAnswerTimeout));
  const auto requests = emulator_.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].connectionId, kConnectionId);
  EXPECT_EQ(requests[3].name, "telecom/pb.vcf");
  EXPECT_EQ(requests[0].connectMaxPacket, 0xFFFF);
}

}  // namespace
}  // namespace emulator_test
