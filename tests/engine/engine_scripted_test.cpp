// The engine against a scripted handset: every request checked byte for
// byte, replies handed out whole or in odd pieces.
#include <gtest/gtest.h>

#include <cerrno>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "engine/engine.h"
#include "engine/serial_link.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "tests/support/case_name.h"
#include "tests/support/file_bytes.h"
#include "tests/support/notice_recorder.h"
#include "tests/support/temp_folder.h"
#include "tests/engine/scripted_peer.h"
#include "tests/engine/test_packets.h"

namespace wirelet {
namespace {

namespace fs = std::filesystem;
using namespace tidewell;
using test::Bytes;
using test::BytesHeader;
using test::ConnectPacket;
using test::NameHeader;
using test::Packet;
using test::Step;
using test::TextBytes;

// Builds engine hooks with no pause after opening the port and a fixed UTC clock, so every run
// sees the same minute; the modes 4 and 5 challenges below depend on that minute. The deadline
// defaults to ten seconds, and timeout tests pass a shorter or longer one.
EngineHooks FastHooks(uint32_t deadlineMs = 10'000) {
  EngineHooks hooks;
  hooks.timing.openPauseMs = 0;
  hooks.timing.deadlineMs = deadlineMs;
  hooks.utcNow = [] { return std::time_t{1'797'081'784}; };
  return hooks;
}

// Canned packets shared by the scripts: the CONNECT the engine sends when no challenge is involved
// (largest packet 0xFFFF, no headers), DISCONNECT, and the bare success and continue replies.
const Bytes kPlainConnect = ConnectPacket(0x80, 0xFFFF, {});
const Bytes kDisconnect = Packet(0x81, {});
const Bytes kOk = Packet(0xA0, {});
const Bytes kContinue = Packet(0x90, {});
// The nonce the handset sends in its challenge. AnswerFor hashes it with a password to build the
// reply the engine must send.
const Bytes kHandsetNonce = TextBytes("0123456789abcdef");

// The handset's success reply to CONNECT, telling the engine the largest packet it accepts; the
// engine sizes its requests from this value.
Bytes Accept(uint16_t maxPacket) { return ConnectPacket(0xA0, maxPacket, {}); }

using tidewell::test::ReadBytes;
using tidewell::test::WriteBytes;

// Fixture that gives each test its own temporary folder, a notice recorder standing in for the
// window, and a detail value preset to -99 so a test can tell whether the engine wrote it.
class ScriptedEngineTest : public testing::Test {
 protected:
  // Returns the full path as a string. Callers must keep that string alive, because TransferItem
  // only stores its c_str pointer.
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteBytes(Folder() / name, bytes);
    return (Folder() / name).string();
  }
  const fs::path& Folder() const { return folder_.Path(); }

  // Finish gives one message per mismatch between the script and what the engine did, such as
  // unexpected bytes or steps never reached. Each message becomes its own test failure.
  static void ExpectScriptUsed(test::ScriptedPeer& peer) {
    for (const std::string& failure : peer.Finish()) ADD_FAILURE() << failure;
  }

  tidewell::test::TempFolder folder_{"wirelet-scripted"};
  tidewell::test::NoticeRecorder notices_;
  int detail_ = -99;
};

// The two CONNECTs of modes 2 and 3: our challenge carries MD5 of one zero
// byte, the answer MD5 over the handset's nonce, ":" and the password.
std::vector<Step> AuthenticatedConnect(uint16_t maxPacket) {
  // The first CONNECT is refused with the handset's challenge and a 0x0400 maximum. The retry must
  // carry the answer and already use the handset's maximum.
  return {{ConnectPacket(0x80, 0xFFFF, {BytesHeader(0x4D, test::DigestEntryOf(test::Md5Of({0})))}),
           ConnectPacket(0xC1, maxPacket, {BytesHeader(0x4D, test::DigestEntryOf(kHandsetNonce))})},
          {ConnectPacket(0x80, maxPacket,
                         {BytesHeader(0x4E, test::DigestEntryOf(test::AnswerFor(kHandsetNonce, "5863")))}),
           Accept(maxPacket)}};
}

// Fills 10000 bytes with a repeating a to z pattern, so a body that is misplaced or cut short
// shows up as wrong bytes.
TEST_F(ScriptedEngineTest, Mode1SendsAFileInPacketsOfThePeersSize) {
  std::string data(10'000, 'x');
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>('a' + i % 26);
  const std::string path = Write("big.vnt", data);

  // 1024 - 6 - the 17-byte Name header leaves 1001 bytes in the first Body,
  // then 1018 per packet; the last packet is End of Body with 0x82.
  std::vector<Step> steps = {{kPlainConnect, Accept(1024)}};
  // The loop sends 1001 bytes, then eight packets of 1018 (9145 in total), then a last packet of
  // 855. The percentages come to 10, 20, 30, 40, 50, 60, 71, 81, 91 and 100.
  size_t sent = 0;
  std::vector<intptr_t> expectedPercent;
  for (bool first = true; sent < data.size(); first = false) {
    const size_t chunk = std::min<size_t>(first ? 1001 : 1018, data.size() - sent);
    // Only the packet that empties the data gets End of Body and the final bit. Every earlier
    // packet is acknowledged with continue.
    const bool last = sent + chunk == data.size();
    const Bytes body = BytesHeader(last ? 0x49 : 0x48, TextBytes(data.substr(sent, chunk)));
    steps.push_back({first ? Packet(last ? 0x82 : 0x02, {NameHeader("pb.vcf"), body})
                           : Packet(last ? 0x82 : 0x02, {body}),
                     last ? kOk : kContinue});
    sent += chunk;
    expectedPercent.push_back(static_cast<intptr_t>(sent * 100 / data.size()));
  }
  // Checks that the script's first PUT fills exactly the 1024 bytes the handset allowed.
  EXPECT_EQ(steps[1].expect.size(), 1024u);
  steps.push_back({kDisconnect, kOk});
  test::ScriptedPeer peer(steps);

  Engine engine(FastHooks());
  // The remote name "pb.vcf" differs from the local file name. The engine must send the item's
  // remote name, not the name of the file on disk.
  TransferItem item{path.c_str(), 1, "pb.vcf", "", "END:VNOTE", 17, 0, 0};
  EXPECT_EQ(engine.PutObjectData(notices_.Window(), peer.Path().c_str(), 1, "", &item, 1, &detail_), RS_NORMAL);
  ExpectScriptUsed(peer);
  // Mode 1 sends no challenge, but two authentication-challenge notices are still expected, with 0
  // and then 1 in the second field.
  EXPECT_EQ(detail_, 1);  // files of the item sent
  EXPECT_EQ(notices_.LParams(WM_STATUSNOTICE_DATAOBJECT), expectedPercent);
  const std::vector<tidewell::test::Notice> auth = notices_.Only(WM_STATUSNOTICE_AUTHCHALLENGE);
  EXPECT_EQ(auth, (std::vector<tidewell::test::Notice>{{WM_STATUSNOTICE_AUTHCHALLENGE, 0, 0, false},
                                             {WM_STATUSNOTICE_AUTHCHALLENGE, 1, 0, false}}));
  EXPECT_TRUE(notices_.Only(WM_STATUSNOTICE_RESPONSE).empty());
  EXPECT_EQ(notices_.Only(WM_STATUSNOTICE_DATAEND), (std::vector<tidewell::test::Notice>{{WM_STATUSNOTICE_DATAEND, 17, 100, false}}));
}

// An empty source still produces one final PUT whose End of Body header is just its three header
// bytes, and progress jumps straight to 100.
TEST_F(ScriptedEngineTest, EmptyFileIsOneFinalPutWithEmptyEndOfBody) {
  const std::string path = Write("empty.vnt", "");
  test::ScriptedPeer peer({{kPlainConnect, Accept(1024)},
                           {Packet(0x82, {NameHeader("x.vnt"), {0x49, 0x00, 0x03}}), kOk},
                           {kDisconnect, kOk}});
  Engine engine(FastHooks());
  TransferItem item{path.c_str(), 1, "x.vnt", "", "", 17, 0, 0};
  EXPECT_EQ(engine.PutObjectData(notices_.Window(), peer.Path().c_str(), 1, "", &item, 1, &detail_), RS_NORMAL);
  ExpectScriptUsed(peer);
  EXPECT_EQ(notices_.LParams(WM_STATUSNOTICE_DATAOBJECT), std::vector<intptr_t>{100});
}

// The handset advertises 100, and the engine works with 255 instead. With 255, the 300 bytes split
// into 232 and 68.
TEST_F(ScriptedEngineTest, MaximumBelowTheObexMinimumIsRaisedTo255) {
  const std::string data(300, 'r');
  const std::string path = Write("pb.vcf", data);
  // 255 - 6 - 17 leaves 232 bytes for the first Body; the rest goes last.
  test::ScriptedPeer peer(
      {{kPlainConnect, Accept(100)},
       {Packet(0x02, {NameHeader("pb.vcf"), BytesHeader(0x48, TextBytes(data.substr(0, 232)))}), kContinue},
       {Packet(0x82, {BytesHeader(0x49, TextBytes(data.substr(232)))}), kOk},
       {kDisconnect, kOk}});
  Engine engine(FastHooks());
  TransferItem item{path.c_str(), 1, "pb.vcf", "", "END:VCARD", 1, 0, 0};
  EXPECT_EQ(engine.PutObjectData(notices_.Window(), peer.Path().c_str(), 1, "", &item, 1, &detail_), RS_NORMAL);
  ExpectScriptUsed(peer);
  // Contacts sent whole report progress by file, not by byte.
  EXPECT_EQ(notices_.LParams(WM_STATUSNOTICE_DATAOBJECT), (std::vector<intptr_t>{0, 0}));
}

// 3 bytes of packet header, 17 of Name and 3 of End of Body leave 39977 data bytes for a
// 40000-byte PUT. The script expects this large request as one write that matches byte for byte.
TEST_F(ScriptedEngineTest, RequestOf40000BytesIsWrittenWhole) {
  const std::string data(39'977, 'q');
  const std::string path = Write("pb.vcf", data);
  const Bytes put = Packet(0x82, {NameHeader("pb.vcf"), BytesHeader(0x49, TextBytes(data))});
  ASSERT_EQ(put.size(), 40'000u);
  test::ScriptedPeer peer({{kPlainConnect, Accept(0xFFFF)}, {put, kOk}, {kDisconnect, kOk}});
  Engine engine(FastHooks());
  TransferItem item{path.c_str(), 1, "pb.vcf", "", "END:VCARD", 1, 0, 0};
  EXPECT_EQ(engine.PutObjectData(notices_.Window(), peer.Path().c_str(), 1, "", &item, 1, &detail_), RS_NORMAL);
  ExpectScriptUsed(peer);
}

// A contacts receive whose first data packet is `firstPacketSize` bytes and
// splits the second "END:VCARD" between two packets; the replies are handed
// out in the pieces of each row.
struct DeliveryCase {
  // Label used for the generated test name.
  const char* name;
  // Sizes of the pieces in which each reply is handed out; an empty list sends each reply whole.
  std::vector<size_t> chunks;
  // Total size of the first data reply, length header included.
  size_t firstPacketSize;
};

class DeliveryTest : public ScriptedEngineTest, public testing::WithParamInterface<DeliveryCase> {};

// With 600 bytes, firstData is 589. The first card takes 29 bytes, and the filler takes 18 + 536
// 'n' + 6 = 560. The first packet therefore ends right after "END:", and "VCARD\r\n" opens the
// second. The whole object is 589 + 7 + 29 = 625 bytes.
TEST_P(DeliveryTest, ContactsArriveWholeAndRecordsAreCounted) {
  const std::string card = "BEGIN:VCARD\r\nN:a\r\nEND:VCARD\r\n";
  const Bytes name = NameHeader("telecom/pb.vcf");
  // Packet: 3 + Length 5 + Body 3 + data.
  const size_t firstData = GetParam().firstPacketSize - 11;
  const std::string filler = "BEGIN:VCARD\r\nNOTE:" + std::string(firstData - card.size() - 18 - 6, 'n') + "\r\nEND:";
  const std::string object = card + filler + "VCARD\r\n" + card;
  const std::string first = object.substr(0, firstData);
  const std::string second = object.substr(firstData);

  // Mode 2 with password "5863" needs the two-step CONNECT. The info log is fetched before the
  // contacts and reports three records.
  std::vector<Step> steps = AuthenticatedConnect(0x0400);
  steps.push_back({Packet(0x83, {NameHeader("telecom/pb/info.log")}),
                   Packet(0xA0, {BytesHeader(0x49, TextBytes("Total-Records:3\r\n"))})});
  steps.push_back({Packet(0x83, {name}),
                   Packet(0x90, {test::U32Header(0xC3, static_cast<uint32_t>(object.size())),
                                 BytesHeader(0x48, TextBytes(first))})});
  steps.push_back({Packet(0x83, {}), Packet(0xA0, {BytesHeader(0x49, TextBytes(second))})});
  steps.push_back({kDisconnect, kOk});
  // Every reply in the script, CONNECTs and DISCONNECT included, is split the same way, so the
  // engine's reassembly of responses is tested at each step.
  for (Step& step : steps) step.chunks = GetParam().chunks;
  // The reply at index 3 is the first data packet. The check confirms that the filler arithmetic
  // gives exactly the size the row asks for.
  ASSERT_EQ(steps[3].reply.size(), GetParam().firstPacketSize);
  test::ScriptedPeer peer(steps);

  const std::string target = (Folder() / "pb.vcf").string();
  Engine engine(FastHooks());
  TransferItem item{target.c_str(), 1, "telecom/pb.vcf", "telecom/pb/info.log", "END:VCARD", 1, 0, 0};
  EXPECT_EQ(engine.GetObjectData(notices_.Window(), peer.Path().c_str(), 2, "5863", &item, 1, &detail_), RS_NORMAL);
  ExpectScriptUsed(peer);
  EXPECT_EQ(ReadBytes(target), object);
  // 33 is 1 * 100 / 3: one finished card out of the three the info log reported. This holds
  // because the second card's END:VCARD is cut across the two packets.
  EXPECT_EQ(notices_.LParams(WM_STATUSNOTICE_DATAOBJECT), (std::vector<intptr_t>{33, 100}));
  EXPECT_EQ(notices_.Only(WM_STATUSNOTICE_RESPONSE).size(), 2u);
}

// The 20000 and 40000 byte cases exceed the 0x0400 maximum the handset itself advertised. The
// engine has to accept responses larger than that.
INSTANTIATE_TEST_SUITE_P(Deliveries, DeliveryTest,
                         testing::Values(DeliveryCase{"Whole", {}, 600}, DeliveryCase{"OneByteAtATime", {1}, 600},
                                         DeliveryCase{"LengthBytesApart", {2, 1}, 600},
                                         DeliveryCase{"ThousandByteChunks", {1000}, 20'000},
                                         DeliveryCase{"Response40000Whole", {}, 40'000}),
                         tidewell::test::CaseName());

// Connect-and-disconnect calls (GetObjectData in mode 1) against malformed,
// refusing or unusual answers.
struct AnswerCase {
  // Label used for the generated test name.
  const char* name;
  // Raw bytes the handset sends back for the CONNECT.
  Bytes connectReply;
  Bytes disconnectReply;  // empty: DISCONNECT is not expected
  // Result code the engine must return.
  int expected;
};

class MalformedAnswerTest : public ScriptedEngineTest, public testing::WithParamInterface<AnswerCase> {};

// The two-second deadline keeps any case that wrongly waits for more bytes short. The item path
// does not exist, which is fine because mode 1 GetObjectData only connects and disconnects.
TEST_P(MalformedAnswerTest, EndsAsExpected) {
  std::vector<Step> steps = {{kPlainConnect, GetParam().connectReply}};
  if (!GetParam().disconnectReply.empty()) steps.push_back({kDisconnect, GetParam().disconnectReply});
  test::ScriptedPeer peer(steps);
  Engine engine(FastHooks(2'000));
  TransferItem item{"/nonexistent", 1, "x", "", "", 17, 0, 0};
  EXPECT_EQ(engine.GetObjectData(notices_.Window(), peer.Path().c_str(), 1, "", &item, 1, &detail_),
            GetParam().expected)
      << ResultCodeName(GetParam().expected);
  ExpectScriptUsed(peer);
}

// A reply shorter than a packet header is a communications error. A success reply that breaks the
// CONNECT layout maps to RS_ERR_AUTHORITY, while a refusal maps by its code even without the fixed
// part. A faulty DISCONNECT reply is a communications error, unless it is a refusal, which gives
// RS_ERR_DBLOCK.
INSTANTIATE_TEST_SUITE_P(
    Answers, MalformedAnswerTest,
    testing::Values(AnswerCase{"PacketLengthBelowThree", {0xA0, 0x00, 0x02}, {}, RS_ERR_COM},
                    AnswerCase{"ConnectSuccessWithoutFixedPart", {0xA0, 0x00, 0x03}, {}, RS_ERR_AUTHORITY},
                    AnswerCase{"ShortRefusalIsStillMapped", {0xC3, 0x00, 0x03}, {}, RS_ERR_FORBIDDEN},
                    AnswerCase{"ConnectHeaderPastPacket", ConnectPacket(0xA0, 1024, {{0x48, 0x00, 0x09}}), {},
                               RS_ERR_AUTHORITY},
                    AnswerCase{"ConnectFlagsNotZero", ConnectPacket(0xA0, 1024, {}, 0x01), {}, RS_ERR_AUTHORITY},
                    AnswerCase{"DisconnectHeaderLengthTwo", Accept(1024), {0xA0, 0x00, 0x06, 0x48, 0x00, 0x02},
                               RS_ERR_COM},
                    AnswerCase{"DisconnectSuccessWithHeaders", Accept(1024),
                               Packet(0xA0, {test::U32Header(0xCB, 1)}), RS_ERR_COM},
                    AnswerCase{"DisconnectRefused", Accept(1024), Packet(0xE1, {}), RS_ERR_DBLOCK},
                    // A peer that names the connection although none was asked for.
                    AnswerCase{"ConnectSuccessWithConnectionId", ConnectPacket(0xA0, 1024, {test::U32Header(0xCB, 7)}),
                               kOk, RS_NORMAL}),
    tidewell::test::CaseName());

// Both replies arrive in the same read. The DISCONNECT step sends nothing, so the engine can only
// pass by keeping the bytes left over after the first response and parsing them as the second.
TEST_F(ScriptedEngineTest, LeftoverBytesStartTheNextResponse) {
  // The handset answers CONNECT and, early, the DISCONNECT that follows.
  test::ScriptedPeer peer({{kPlainConnect, test::Concat({Accept(1024), kOk})}, {kDisconnect, {}}});
  Engine engine(FastHooks());
  TransferItem item{"/nonexistent", 1, "x", "", "", 17, 0, 0};
  EXPECT_EQ(engine.GetObjectData(notices_.Window(), peer.Path().c_str(), 1, "", &item, 1, &detail_), RS_NORMAL);
  ExpectScriptUsed(peer);
}

// Modes 4 and 5 name the service and challenge with MD5 of the UTC minute of
// the fixed clock (13:23:04 counts as 13:23:00) followed by ":0419", in both
// CONNECTs.
const Bytes kServiceTarget = BytesHeader(0x46, TextBytes("ZEV-OPERATOR"));
// The challenge header both CONNECTs of modes 4 and 5 must carry, built from the fixed clock's
// minute.
const Bytes kMinuteChallenge = BytesHeader(0x4D, test::DigestEntryOf(test::Md5Of(TextBytes("20261212T132300:0419"))));

// The password holds two words. "5863" answers the handset's nonce, and "7777" is what the
// handset's answer to the engine's own nonce must match. The connection id from the accept must be
// repeated in the DISCONNECT.
TEST_F(ScriptedEngineTest, Mode4ChallengesWithTheMinuteNonceAndChecksTheAnswer) {
  const Bytes engineNonce = test::Md5Of(TextBytes("20261212T132300:0419"));
  test::ScriptedPeer peer(
      {{ConnectPacket(0x80, 0xFFFF, {kServiceTarget, kMinuteChallenge}),
        ConnectPacket(0xC1, 0x0400, {BytesHeader(0x4D, test::DigestEntryOf(kHandsetNonce))})},
       {ConnectPacket(0x80, 0x0400,
                      {kServiceTarget, kMinuteChallenge,
                       BytesHeader(0x4E, test::DigestEntryOf(test::AnswerFor(kHandsetNonce, "5863")))}),
        ConnectPacket(0xA0, 0x0400,
                      {BytesHeader(0x4A, TextBytes("ZEV-OPERATOR")),
                       BytesHeader(0x4E, test::DigestEntryOf(test::AnswerFor(engineNonce, "7777"))),
                       test::U32Header(0xCB, 0x01020304)})},
       {Packet(0x81, {test::U32Header(0xCB, 0x01020304)}), kOk}});
  Engine engine(FastHooks());
  TransferItem item{"/nonexistent", 1, "x", "", "", 17, 0, 0};
  // GetObjectData in mode 4 connects and disconnects only.
  EXPECT_EQ(engine.GetObjectData(notices_.Window(), peer.Path().c_str(), 4, "5863 7777", &item, 1, &detail_),
            RS_NORMAL);
  ExpectScriptUsed(peer);
}

// The handset refuses the answered CONNECT with a forbidden reply. The engine must return
// RS_ERR_FORBIDDEN without sending a DISCONNECT, since the script has no step for one.
TEST_F(ScriptedEngineTest, Mode5ChallengesWithTheMinuteNonceInBothConnects) {
  test::ScriptedPeer peer(
      {{ConnectPacket(0x80, 0xFFFF, {kServiceTarget, kMinuteChallenge}),
        ConnectPacket(0xC1, 0x0400, {BytesHeader(0x4D, test::DigestEntryOf(kHandsetNonce))})},
       {ConnectPacket(0x80, 0x0400,
                      {kServiceTarget, kMinuteChallenge,
                       BytesHeader(0x4E, test::DigestEntryOf(test::AnswerFor(kHandsetNonce, "1234")))}),
        ConnectPacket(0xC3, 0x0400, {})}});
  Engine engine(FastHooks());
  TransferItem item{"/nonexistent", 1, "telecom/pb.vcf", "telecom/pb/info.log", "END:VCARD", 1, 0, 0};
  EXPECT_EQ(engine.GetObjectData(notices_.Window(), peer.Path().c_str(), 5, "1234 5678", &item, 1, &detail_),
            RS_ERR_FORBIDDEN);
  ExpectScriptUsed(peer);
}

// The handset never replies, so the 300 ms deadline ends the call. Only the first
// authentication-challenge notice is recorded before the engine gives up.
TEST_F(ScriptedEngineTest, SilentHandsetTimesOut) {
  test::ScriptedPeer peer({{kPlainConnect, {}}});
  Engine engine(FastHooks(300));
  TransferItem item{"/nonexistent", 1, "x", "", "", 17, 0, 0};
  EXPECT_EQ(engine.PutObjectData(notices_.Window(), peer.Path().c_str(), 1, "", &item, 1, &detail_), RS_ERR_TIMEOUT);
  ExpectScriptUsed(peer);
  EXPECT_EQ(notices_.Only(WM_STATUSNOTICE_AUTHCHALLENGE).size(), 1u);
}

// Twenty slices of 10 ms stop the wait after about 200 ms, long before the 60 second deadline. The
// timeout therefore has to come from the slice limit on a response that stopped partway.
TEST_F(ScriptedEngineTest, ResponseThatStallsPastTheSliceLimitTimesOut) {
  // Half a response, then nothing: the wait gives up after its slices.
  test::ScriptedPeer peer({{kPlainConnect, {0xA0, 0x00}}});
  EngineHooks hooks = FastHooks(60'000);
  hooks.timing.sliceMs = 10;
  hooks.timing.maxSlices = 20;
  Engine engine(hooks);
  TransferItem item{"/nonexistent", 1, "x", "", "", 17, 0, 0};
  EXPECT_EQ(engine.PutObjectData(notices_.Window(), peer.Path().c_str(), 1, "", &item, 1, &detail_), RS_ERR_TIMEOUT);
  ExpectScriptUsed(peer);
}

// The 60 second deadline means only the abort can end the wait in time. If the notice never
// arrives within ten seconds, Abort is not called and the result check fails instead.
TEST_F(ScriptedEngineTest, AbortDuringConnectEndsTheWaitWithoutAbortOrDisconnect) {
  test::ScriptedPeer peer({{kPlainConnect, {}}});
  Engine engine(FastHooks(60'000));
  std::thread canceller([&] {
    if (notices_.WaitFor(WM_STATUSNOTICE_AUTHCHALLENGE, 0, std::chrono::seconds(10))) engine.Abort();
  });
  TransferItem item{"/nonexistent", 1, "x", "", "", 17, 0, 0};
  const int result = engine.PutObjectData(notices_.Window(), peer.Path().c_str(), 1, "", &item, 1, &detail_);
  canceller.join();
  EXPECT_EQ(result, RS_ERR_ABORT);
  ExpectScriptUsed(peer);  // and nothing after the CONNECT
}

// In the step's last field the peer hangs up instead of replying to the PUT. The send must fail
// with RS_ERR_COM and leave the source file in place.
TEST_F(ScriptedEngineTest, HangUpMidTransferIsACommunicationsError) {
  const std::string path = Write("a.vnt", "data");
  test::ScriptedPeer peer({{kPlainConnect, Accept(1024)},
                           {Packet(0x82, {NameHeader("a.vnt"), BytesHeader(0x49, TextBytes("data"))}), {}, {}, true}});
  Engine engine(FastHooks(60'000));
  TransferItem item{path.c_str(), 1, "a.vnt", "", "", 17, 0, 0};
  EXPECT_EQ(engine.PutObjectData(notices_.Window(), peer.Path().c_str(), 1, "", &item, 1, &detail_), RS_ERR_COM);
  for (const std::string& failure : peer.Finish()) ADD_FAILURE() << failure;
  EXPECT_TRUE(fs::exists(path));  // a failed send leaves its sources
}

// The aborter thread calls RaiseAbort over and over while the main thread opens and closes the
// link fifty times, so some calls overlap Open and Close.
TEST(SerialLinkTest, RaiseAbortWhileTheLinkOpensAndClosesIsSafe) {
  // AbortIF may run on another thread at any moment, also while the port is
  // being closed; under AddressSanitizer this shows a use of freed state.
  test::ScriptedPeer peer({});
  LinkTiming timing;
  timing.openPauseMs = 0;
  SerialLink link(timing);
  std::atomic<bool> done{false};
  std::promise<void> raisedOnce;
  std::future<void> aborterRan = raisedOnce.get_future();
  // The promise is fulfilled after the first RaiseAbort, so the main thread can tell that the
  // aborter has really run.
  std::thread aborter([&] {
    link.RaiseAbort();
    raisedOnce.set_value();
    while (!done) link.RaiseAbort();
  });
  for (int i = 0; i < 50; ++i) {
    EXPECT_EQ(link.Open(peer.Path()), RS_NORMAL);
    link.Close();
  }
  // On a loaded machine the aborter may not have been scheduled yet: wait
  // until it has raised the flag at least once before telling it to stop.
  const bool ran = aborterRan.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  // done is set whether or not the wait succeeded, so the join cannot hang. The aborter's last
  // RaiseAbort comes after the final Close, which is why the flag must still be raised.
  done = true;
  aborter.join();
  ASSERT_TRUE(ran) << "the aborter thread never ran";
  EXPECT_TRUE(link.AbortRaised());
}

// Each call has one bad argument: a null password in mode 2, zero items, a null item list, a null
// window, or mode 0. Each is rejected with RS_ERR_MODE before any notice is posted or detail is
// written.
TEST_F(ScriptedEngineTest, MissingArgumentsLeaveDetailAlone) {
  Engine engine(FastHooks());
  TransferItem item{"x", 1, "x", "", "", 17, 0, 0};
  EXPECT_EQ(engine.GetObjectData(notices_.Window(), "/dev/null", 2, nullptr, &item, 1, &detail_), RS_ERR_MODE);
  EXPECT_EQ(engine.GetObjectData(notices_.Window(), "/dev/null", 2, "", &item, 0, &detail_), RS_ERR_MODE);
  EXPECT_EQ(engine.PutObjectData(notices_.Window(), "/dev/null", 1, "", nullptr, 1, &detail_), RS_ERR_MODE);
  EXPECT_EQ(engine.PutObjectData(nullptr, "/dev/null", 1, "", &item, 1, &detail_), RS_ERR_MODE);
  EXPECT_EQ(engine.PutObjectData(notices_.Window(), "/dev/null", 0, "", &item, 1, &detail_), RS_ERR_MODE);
  EXPECT_EQ(detail_, -99);
  EXPECT_TRUE(notices_.All().empty());
}

// When the port path does not exist, the open fails. The engine returns RS_ERR_COM and passes the
// system's errno, ENOENT, back through detail.
TEST_F(ScriptedEngineTest, PortThatCannotOpenIsACommunicationsErrorWithTheSystemError) {
  Engine engine(FastHooks());
  TransferItem item{"x", 1, "x", "", "", 17, 0, 0};
  EXPECT_EQ(engine.PutObjectData(notices_.Window(), "/dev/tidewell-no-such-tty", 1, "", &item, 1, &detail_),
            RS_ERR_COM);
  EXPECT_EQ(detail_, ENOENT);
}

}  // namespace
}  // namespace wirelet
