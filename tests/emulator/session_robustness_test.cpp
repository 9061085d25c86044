// Whatever a client sends, the handset answers with one well-formed packet
// (or, on purpose, none). A fixed seed keeps the sweep repeatable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "emulator/handset_session.h"
#include "emulator/vnote_text.h"
#include "tests/support/temp_folder.h"

namespace tidewell::emulator {
namespace {

// Builds one random request: one of the nine first bytes, two length bytes, then 0 to 80 extra
// bytes. The length bytes are filled in last, big-endian, with the whole size, so a packet with 5
// extras carries 0x00 0x08.
std::vector<uint8_t> RandomPacket(std::mt19937& random) {
  static const uint8_t kOps[] = {0x80, 0x81, 0x02, 0x82, 0x03, 0x83, 0x85, 0xFF, 0x10};
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<std::size_t> size(0, 80);
  std::vector<uint8_t> packet{kOps[random() % sizeof kOps], 0, 0};
  const std::size_t extra = size(random);
  for (std::size_t i = 0; i < extra; ++i) {
    // Mostly header identifiers the handset knows, so parsing goes deep.
    const int roll = byte(random);
    // Of the 256 possible rolls, 0–39 give 0x01, 40–79 give 0x48, 80–99 give 0xCB, and the other
    // 156 draw a fresh random byte.
    packet.push_back(static_cast<uint8_t>(roll < 40 ? 0x01 : roll < 80 ? 0x48 : roll < 100 ? 0xCB : byte(random)));
  }
  packet[1] = static_cast<uint8_t>(packet.size() >> 8);
  packet[2] = static_cast<uint8_t>(packet.size());
  return packet;
}

TEST(SessionRobustnessTest, EveryAnswerIsOneWellFormedPacket) {
  const tidewell::test::TempFolder folder("emulator-robustness");
  const std::filesystem::path& store = folder.Path();
  std::filesystem::create_directories(store / "telecom/pn_vi");
  EmulatorConfig config;
  config.store = store;
  config.maxPacket = 64;
  HandsetSession session([&] { return config; });
  std::mt19937 random(20261212);

  const uint8_t connect[] = {0x80, 0x00, 0x07, 0x10, 0x00, 0xFF, 0xFF};
  for (int i = 0; i < 5000; ++i) {
    RecordedRequest record;
    // Request 0 and every 50th request after it is the fixed connect, so the session is
    // reconnected regularly, whatever the random packets did to its state.
    const auto packet = i % 50 == 0 ? std::vector<uint8_t>(std::begin(connect), std::end(connect)) : RandomPacket(random);
    const Reply reply = session.Handle(packet, record);
    ASSERT_TRUE(reply.answer) << "no fault is configured, so every request is answered";
    ASSERT_GE(reply.bytes.size(), 3u);
    // The answer's own length field must equal its real size, and its first byte must have the
    // high bit set.
    EXPECT_EQ((reply.bytes[1] << 8) | reply.bytes[2], static_cast<int>(reply.bytes.size()));
    EXPECT_NE(reply.bytes[0] & 0x80, 0);
    EXPECT_LE(reply.bytes.size(), 255u) << "no answer beyond what the client and the handset allow";
  }
}

TEST(SessionRobustnessTest, EnvelopeUnpackingSurvivesArbitraryText) {
  std::mt19937 random(7);
  const std::string pieces[] = {"BEGIN:VNOTE\r\n", "END:VNOTE\r\n", "BODY;ENCODING=BASE64:", "QUJD", "=\r\n",
                                "X-PN-FILENAME;ENCODING=QUOTED-PRINTABLE:", "=4", "\r\n", ":", "==", "\n"};
  for (int i = 0; i < 2000; ++i) {
    std::string text;
    for (int k = 0; k < 20; ++k) text += pieces[random() % std::size(pieces)];
    // Base64 and quoted-printable decoding only shrink text, so no unpacked file may be larger
    // than the whole input. Random fragments must never make the unpacking crash.
    for (const auto& file : UnpackEnvelopes(text)) EXPECT_LE(file.bytes.size(), text.size());
  }
}

}  // namespace
}  // namespace tidewell::emulator
