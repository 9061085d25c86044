// Sequential clients on one pty: fresh sessions, configuration changes
// between them, and nothing left over from the client before.
#include <sys/ioctl.h>

#include "tests/emulator/emulator_fixture.h"

namespace emulator_test {
namespace {

using SessionTest = EmulatorTest;

TEST_F(SessionTest, ClientsComeAndGo_EachCloseDiscardsUnreadAnswers) {
  WriteStoreFile("telecom/pb.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
  Start();
  ConnectBare();
  // The first client asks, locks the port, and leaves without reading.
  ASSERT_EQ(::ioctl(client_->Fd(), TIOCEXCL), 0);
  ASSERT_TRUE(client_->Send(Request(0x83).Name("telecom/pb.vcf").Finish()));
  ASSERT_TRUE(emulator_.WaitForRequests(2, kAnswerTimeout));
  client_->Close();
  ASSERT_TRUE(emulator_.WaitForPortClosed(kAnswerTimeout));
  EXPECT_EQ(emulator_.ClientCount(), 0);

  // The next client may open the port; its first bytes are its own answer.
  auto next = std::make_unique<Client>(emulator_.PortPath());
  ASSERT_TRUE(next->IsOpen()) << "exclusive mode of the client before must not lock the port";
  ASSERT_TRUE(next->Send(Request::Connect().Finish()));
  auto answer = next->Receive(true);
  ASSERT_TRUE(answer);
  EXPECT_EQ(Hex(answer->raw), Hex({0xA0, 0x00, 0x07, 0x10, 0x00, 0x10, 0x00}));
  EXPECT_EQ(emulator_.SessionCount(), 2);
}

TEST_F(SessionTest, AChallengeLeftOpenByAClientThatLeft_DoesNotAdmitTheNext) {
  config_.acceptWithoutChallenge = false;
  Start();
  auto challenged = client_->Exchange(Request::Connect().Finish(), true);
  ASSERT_TRUE(challenged);
  ASSERT_EQ(challenged->code, 0xC1);
  client_->Close();
  ASSERT_TRUE(emulator_.WaitForPortClosed(kAnswerTimeout));

  Client next(emulator_.PortPath());
  ASSERT_TRUE(next.IsOpen());
  auto answer = next.Exchange(Request::Connect().Response(Md5Digest(kFixedNonce, "5863")).Finish(), true);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, 0xC1) << "a new client is challenged afresh";
  EXPECT_EQ(emulator_.SessionCount(), 2);
}

TEST_F(SessionTest, NewConfiguration_AppliesFromTheNextConnect) {
  Start();
  ConnectBare();
  config_.acceptWithoutChallenge = false;
  config_.password = "1234";
  emulator_.SetConfig(config_);

  // The running session keeps its configuration...
  auto get = client_->Exchange(Request(0x83).Name("telecom/pb.vcf").Finish());
  ASSERT_TRUE(get);
  EXPECT_EQ(get->code, 0xA0);
  // ...the next one challenges and checks the new password.
  auto first = client_->Exchange(Request::Connect().Finish(), true);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code, 0xC1);
  auto second = client_->Exchange(Request::Connect().Response(Md5Digest(kFixedNonce, "1234")).Finish(), true);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->code, 0xA0);
  const auto requests = emulator_.Requests();
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[3].session, 2) << "answering a challenge continues the session";
}

TEST_F(SessionTest, StartFailsWithoutAStoreFolder) {
  config_.store = store_ / "missing";
  emulator_.SetConfig(config_);
  EXPECT_FALSE(emulator_.Start());
  EXPECT_NE(emulator_.LastError().find("missing"), std::string::npos);
  EXPECT_TRUE(emulator_.PortPath().empty());
}

}  // namespace
}  // namespace emulator_test
