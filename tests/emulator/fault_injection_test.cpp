// Misbehaviour on request: exact wire bytes of deformed answers, and the
// transport faults (chunks, noise, hang-up, silence).
#include "tests/emulator/emulator_fixture.h"

namespace emulator_test {
namespace {

using tidewell::emulator::FaultKind;
using tidewell::emulator::FaultRule;
using tidewell::emulator::RequestKind;

// Takes the first count bytes of kFixedNonce, so count may be at most 16.
Bytes NonceBytes(std::size_t count) { return Bytes(kFixedNonce.begin(), kFixedNonce.begin() + static_cast<std::ptrdiff_t>(count)); }

// Joins the parts in the order given.
Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// configure applies the deformation to config_ before Start copies it into the emulator.
struct WireCase {
  const char* name;
  std::function<void(EmulatorConfig&)> configure;
  Bytes expected;  // the whole answer to a mode-1 style CONNECT (handset max 0x1000)
};

class ConnectAnswerTest : public EmulatorTest, public ::testing::WithParamInterface<WireCase> {};

// Reads exactly as many bytes as expected, then requires silence for 50 ms, so any extra trailing
// bytes fail the test.
TEST_P(ConnectAnswerTest, IsSentExactly) {
  GetParam().configure(config_);
  Start();
  ASSERT_TRUE(client_->Send(Request::Connect().Finish()));
  const Bytes& expected = GetParam().expected;
  EXPECT_EQ(Hex(client_->ReadBytes(expected.size())), Hex(expected));
  EXPECT_TRUE(client_->ReadBytes(1, std::chrono::milliseconds(50)).empty()) << "nothing after the answer";
}

// The rule hits the first Connect request. value is the fault's parameter, such as a length or a
// byte count, and code is the response code it uses.
FaultRule OnConnect(FaultKind kind, uint32_t value, uint8_t code = 0xC3) {
  return FaultRule{RequestKind::Connect, 1, kind, code, value};
}

// Code, length 7, version 0x10, flags 0 and the handset's maximum packet of 0x1000.
const Bytes kAccepted{0xA0, 0x00, 0x07, 0x10, 0x00, 0x10, 0x00};
const Bytes kChallengeHead{0xC1};

// short_connect_answer_5 states and sends only 5 bytes. truncated_4 keeps length 7 but sends only
// 4. In challenge, 0x1C is 28 bytes: the 7-byte answer plus a 21-byte header, which is 3 header
// bytes, the 2 entry bytes and 16 nonce bytes.
INSTANTIATE_TEST_SUITE_P(
    Deformations, ConnectAnswerTest,
    ::testing::Values(
        WireCase{"plain_accept", [](EmulatorConfig&) {}, kAccepted},
        WireCase{"flags_not_zero", [](EmulatorConfig& c) { c.auth.flagsNotZero = true; },
                 {0xA0, 0x00, 0x07, 0x10, 0x01, 0x10, 0x00}},
        WireCase{"refused_forbidden", [](EmulatorConfig& c) { c.faults = {OnConnect(FaultKind::Refuse, 0, 0xC3)}; },
                 {0xC3, 0x00, 0x07, 0x10, 0x00, 0x10, 0x00}},
        WireCase{"short_connect_answer_5", [](EmulatorConfig& c) { c.faults = {OnConnect(FaultKind::ShortPacket, 5)}; },
                 {0xA0, 0x00, 0x05, 0x10, 0x00}},
        WireCase{"packet_length_2", [](EmulatorConfig& c) { c.faults = {OnConnect(FaultKind::ShortPacket, 2)}; },
                 {0xA0, 0x00, 0x02}},
        WireCase{"header_length_1", [](EmulatorConfig& c) { c.faults = {OnConnect(FaultKind::BadHeaderLength, 1)}; },
                 {0xA0, 0x00, 0x0A, 0x10, 0x00, 0x10, 0x00, 0x48, 0x00, 0x01}},
        WireCase{"header_past_packet", [](EmulatorConfig& c) { c.faults = {OnConnect(FaultKind::BadHeaderLength, 0x100)}; },
                 {0xA0, 0x00, 0x0A, 0x10, 0x00, 0x10, 0x00, 0x48, 0x01, 0x00}},
        WireCase{"truncated_4", [](EmulatorConfig& c) { c.faults = {OnConnect(FaultKind::TruncatedPacket, 4)}; },
                 {0xA0, 0x00, 0x07, 0x10}},
        WireCase{"noise_before", [](EmulatorConfig& c) { c.faults = {OnConnect(FaultKind::Garbage, 8)}; },
                 Concat({{'\r', '\n', 'O', 'K', '\r', '\n', '\r', '\n'}, kAccepted})},
        WireCase{"no_challenge_for_plain_client", [](EmulatorConfig& c) { c.auth.noChallenge = true; }, kAccepted},
        WireCase{"challenge", [](EmulatorConfig& c) { c.acceptWithoutChallenge = false; },
                 Concat({{0xC1, 0x00, 0x1C, 0x10, 0x00, 0x10, 0x00, 0x4D, 0x00, 0x15, 0x00, 0x10}, NonceBytes(16)})},
        WireCase{"nonce_15",
                 [](EmulatorConfig& c) {
                   c.acceptWithoutChallenge = false;
                   // With one nonce byte less, the header length is 0x14 and the packet length
                   // 0x1B.
                   c.auth.nonceLength = 15;
                 },
                 Concat({{0xC1, 0x00, 0x1B, 0x10, 0x00, 0x10, 0x00, 0x4D, 0x00, 0x14, 0x00, 0x0F}, NonceBytes(15)})},
        WireCase{"nonce_17",
                 [](EmulatorConfig& c) {
                   c.acceptWithoutChallenge = false;
                   // The 17th byte, 0xA5, follows the 16 fixed nonce bytes, and both lengths grow
                   // by one.
                   c.auth.nonceLength = 17;
                 },
                 Concat({{0xC1, 0x00, 0x1D, 0x10, 0x00, 0x10, 0x00, 0x4D, 0x00, 0x16, 0x00, 0x11}, NonceBytes(16), {0xA5}})},
        WireCase{"entry_past_header",
                 [](EmulatorConfig& c) {
                   c.acceptWithoutChallenge = false;
                   // The entry still claims 16 bytes, but the header length of 13 leaves room for
                   // only 8 of them.
                   c.auth.authEntryPastHeader = true;
                 },
                 Concat({{0xC1, 0x00, 0x14, 0x10, 0x00, 0x10, 0x00, 0x4D, 0x00, 0x0D, 0x00, 0x10}, NonceBytes(8)})},
        WireCase{"realm_after_nonce",
                 [](EmulatorConfig& c) {
                   c.acceptWithoutChallenge = false;
                   // The extra entry follows the nonce, adding 4 to both the header and the packet
                   // length.
                   c.auth.extraChallengeEntries = {0x02, 0x02, 'r', 'm'};
                 },
                 Concat({{0xC1, 0x00, 0x20, 0x10, 0x00, 0x10, 0x00, 0x4D, 0x00, 0x19, 0x00, 0x10}, NonceBytes(16),
                         {0x02, 0x02, 'r', 'm'}})},
        WireCase{"challenge_without_header",
                 [](EmulatorConfig& c) {
                   c.acceptWithoutChallenge = false;
                   // The answer carries the challenge code but no challenge header, so it has the
                   // same 7 bytes as an acceptance.
                   c.auth.challengeWithoutHeader = true;
                 },
                 {0xC1, 0x00, 0x07, 0x10, 0x00, 0x10, 0x00}}),
    [](const auto& row) { return std::string(row.param.name); });

using FaultTest = EmulatorTest;

// Each fault shows up in the success answer: Who is altered and the digest differs from the right
// one. The Connection Id header is missing, and an extra 0x05 header appears.
TEST_F(FaultTest, OperatorAnswerFaults_ShowInTheSuccessHeaders) {
  config_.auth.badWho = true;
  config_.auth.wrongDigest = true;
  config_.auth.noConnectionId = true;
  config_.auth.extraHeaderOnConnectSuccess = true;
  Start();
  auto answer = ConnectOperator("5863");
  ASSERT_TRUE(answer);
  ASSERT_EQ(answer->code, 0xA0);
  const Header* who = answer->Find(0x4A);
  ASSERT_NE(who, nullptr);
  EXPECT_EQ(std::string(who->value.begin(), who->value.end()), "ZEV-OPERATOX");
  const Header* response = answer->Find(0x4E);
  ASSERT_NE(response, nullptr);
  const Nonce16 right = Md5Digest(kClientNonce, "5863");
  // The first two bytes of the value are the entry tag and length, so only the digest itself is
  // compared.
  EXPECT_NE(Bytes(response->value.begin() + 2, response->value.end()), Bytes(right.begin(), right.end()));
  EXPECT_EQ(answer->Find(0xCB), nullptr);
  EXPECT_NE(answer->Find(0x05), nullptr);
}

TEST_F(FaultTest, UnauthorizedOnSecondConnect_EvenWithTheRightDigest) {
  config_.auth.refuseCorrectDigest = true;
  Start();
  auto answer = ConnectOperator("5863");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, 0xC1);
}

TEST_F(FaultTest, DatabaseFullAtTheSecondRecord_OthersAreStored) {
  // The rule refuses the second PutObject with 0xE0. The third is still stored under telecom/, so
  // the file holds records 1 and 3.
  config_.faults = {FaultRule{RequestKind::PutObject, 2, FaultKind::Refuse, 0xE0, 0}};
  Start();
  ConnectBare();
  std::vector<uint8_t> codes;
  for (const char* record : {"BEGIN:VCARD\r\nN:1\r\nEND:VCARD\r\n", "BEGIN:VCARD\r\nN:2\r\nEND:VCARD\r\n",
                             "BEGIN:VCARD\r\nN:3\r\nEND:VCARD\r\n"}) {
    auto answer = client_->Exchange(Request(0x82).Name("pb.vcf").Body(record, true).Finish());
    ASSERT_TRUE(answer);
    codes.push_back(answer->code);
  }
  EXPECT_EQ(codes, (std::vector<uint8_t>{0xA0, 0xE0, 0xA0}));
  EXPECT_EQ(ReadStoreFile("telecom/pb.vcf"), "BEGIN:VCARD\r\nN:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nN:3\r\nEND:VCARD\r\n");
}

// Each 1000-byte packet carries fewer than 1000 body bytes after its headers, so 3000 bytes need
// four answers. One-byte chunks and split length bytes change neither the bytes nor that count.
TEST_F(FaultTest, OneByteChunksAndSplitLength_DeliverTheSameBytes) {
  WriteStoreFile("telecom/cal.vcs", std::string(3000, 'q'));
  config_.maxPacket = 1000;
  config_.transport.chunkSize = 1;
  config_.transport.splitLengthBytes = true;
  Start();
  ConnectBare();
  std::string body;
  const auto answers = client_->GetAll("telecom/cal.vcs", body);
  EXPECT_EQ(body, std::string(3000, 'q'));
  EXPECT_EQ(answers.size(), 4u);
}

TEST_F(FaultTest, LimitedRate_DeliversTheSameBytesInSlices) {
  WriteStoreFile("telecom/cal.vcs", std::string(3000, 'r'));
  config_.maxPacket = 1000;
  // The rate only slices the writes. The packets, and therefore the four answers, stay the same.
  config_.transport.bytesPerSecond = 50000;  // slices of 1000 bytes
  Start();
  ConnectBare();
  std::string body;
  const auto answers = client_->GetAll("telecom/cal.vcs", body);
  EXPECT_EQ(body, std::string(3000, 'r'));
  EXPECT_EQ(answers.size(), 4u);
}

TEST_F(FaultTest, HangUpAfterTenBytes_CutsTheAnswerAndDropsTheLine) {
  WriteStoreFile("telecom/pb.vcf", std::string(100, 'x'));
  // The byte count runs across the whole session: the 7-byte CONNECT answer uses 7 of the 10, and
  // the line drops afterwards.
  config_.transport.hangUpAfterBytes = 10;
  Start();
  ASSERT_TRUE(client_->Send(Request::Connect().Finish()));
  EXPECT_EQ(client_->ReadBytes(7).size(), 7u);
  ASSERT_TRUE(client_->Send(Request(0x83).Name("telecom/pb.vcf").Finish()));
  EXPECT_EQ(client_->ReadBytes(200).size(), 3u) << "3 of the 10 bytes are left for the GET answer";
  EXPECT_TRUE(emulator_.WaitForHangUp(kAnswerTimeout));
  EXPECT_FALSE(emulator_.Running());
}

TEST_F(FaultTest, HangUpInsteadOfAnAnswer_ThenARestartServesAgain) {
  // Instead of answering the first GetObject, the emulator hangs up. Stopping it and starting
  // again with the faults cleared begins a fresh session, whose records hold only its CONNECT and
  // GET.
  config_.faults = {FaultRule{RequestKind::GetObject, 1, FaultKind::HangUp, 0, 0}};
  Start();
  ConnectBare();
  ASSERT_TRUE(client_->Send(Request(0x83).Name("telecom/pb.vcf").Finish()));
  EXPECT_TRUE(emulator_.WaitForHangUp(kAnswerTimeout));
  EXPECT_TRUE(client_->ReadBytes(1, std::chrono::milliseconds(100)).empty());

  emulator_.Stop();
  config_.faults.clear();
  Start();
  ConnectBare();
  auto answer = client_->Exchange(Request(0x83).Name("telecom/pb.vcf").Finish());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, 0xA0);
  EXPECT_EQ(emulator_.Requests().size(), 2u) << "records start afresh";
}

TEST_F(FaultTest, NoiseBetweenPackets_FollowsEveryAnswer) {
  // Four noise bytes follow each answer, here the start of the same noise seen in noise_before, so
  // 7 + 4 = 11 bytes arrive.
  config_.transport.garbageBetweenPackets = 4;
  Start();
  ASSERT_TRUE(client_->Send(Request::Connect().Finish()));
  EXPECT_EQ(Hex(client_->ReadBytes(11)), Hex(Concat({kAccepted, {'\r', '\n', 'O', 'K'}})));
}

TEST_F(FaultTest, SilenceLastsUntilTheNextConnect) {
  // After the first Get, neither that GET nor the following DISCONNECT (0x81) is answered, and
  // both are recorded with response code 0. Only a new CONNECT is answered again, starting a
  // second session.
  config_.faults = {FaultRule{RequestKind::Get, 1, FaultKind::Silence, 0, 0}};
  Start();
  ConnectBare();
  ASSERT_TRUE(client_->Send(Request(0x83).Name("telecom/pb.vcf").Finish()));
  ASSERT_TRUE(client_->Send(Request(0x81).Finish()));
  ASSERT_TRUE(emulator_.WaitForRequests(3, kAnswerTimeout));
  EXPECT_TRUE(client_->ReadBytes(1, std::chrono::milliseconds(100)).empty());
  const auto requests = emulator_.Requests();
  EXPECT_EQ(requests[1].responseCode, 0);
  EXPECT_EQ(requests[2].responseCode, 0);
  ConnectBare();
  EXPECT_EQ(emulator_.SessionCount(), 2);
}

TEST_F(FaultTest, LengthHeaderSwitchedOff_AndDisconnectWithHeaders) {
  WriteStoreFile("telecom/pb.vcf", "abc");
  // Without the Length header the whole body fits in one answer: length 9 is the 3 fixed bytes
  // plus an End of Body header of 6, which is 3 header bytes and "abc".
  config_.sendLength = false;
  config_.auth.disconnectWithHeaders = true;
  Start();
  ConnectBare();
  std::string body;
  const auto answers = client_->GetAll("telecom/pb.vcf", body);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(Hex(answers[0].raw), Hex({0xA0, 0x00, 0x09, 0x49, 0x00, 0x06, 'a', 'b', 'c'}));
  auto bye = client_->Exchange(Request(0x81).Finish());
  ASSERT_TRUE(bye);
  // The DISCONNECT answer carries a Connection Id header with kConnectionId's four bytes.
  EXPECT_EQ(Hex(bye->raw), Hex({0xA0, 0x00, 0x08, 0xCB, 0x0A, 0x0B, 0x0C, 0x0D}));
}

}  // namespace
}  // namespace emulator_test
