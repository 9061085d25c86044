// A started emulator over a temporary store, and a client on its pty.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "emulator/handset_emulator.h"
#include "tests/emulator/obex_test_client.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace emulator_test {

namespace fs = std::filesystem;
using tidewell::emulator::EmulatorConfig;
using tidewell::emulator::HandsetEmulator;

// Injected as the emulator's challenge nonce through config_.fixedNonce, so tests can compute the
// expected digest in advance.
inline constexpr Nonce16 kFixedNonce = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// The clients here challenge with this nonce. It matches neither form the emulator checks for,
// which is why SetUp turns the check off.
inline constexpr Nonce16 kClientNonce = {0xF0, 0xE1, 0xD2, 0xC3, 0xB4, 0xA5, 0x96, 0x87,
                                         0x78, 0x69, 0x5A, 0x4B, 0x3C, 0x2D, 0x1E, 0x0F};
// The Connection Id value the emulator is expected to hand out, which appears on the wire as 0A 0B
// 0C 0D.
inline constexpr uint32_t kConnectionId = 0x0A0B0C0D;

class EmulatorTest : public ::testing::Test {
 protected:
  // SetUp only fills config_. Tests change it further before calling Start, which is the one place
  // SetConfig copies it into the emulator.
  void SetUp() override {
    config_.store = store_;
    config_.fixedNonce = kFixedNonce;
    config_.checkClientNonce = false;  // these clients challenge with kClientNonce
  }
  void TearDown() override {
    // The client is released before the emulator is stopped.
    client_.reset();
    emulator_.Stop();
  }

  void Start() {
    emulator_.SetConfig(config_);
    // A failed ASSERT inside this void helper returns only from Start, not from the calling test.
    ASSERT_TRUE(emulator_.Start()) << emulator_.LastError();
    client_ = std::make_unique<Client>(emulator_.PortPath());
    ASSERT_TRUE(client_->IsOpen());
  }

  void WriteStoreFile(const std::string& name, const std::string& bytes) {
    tidewell::test::WriteBytes(store_ / name, bytes);
  }
  std::string ReadStoreFile(const std::string& name) const { return tidewell::test::ReadBytes(store_ / name); }

  // Mode 1 style CONNECT against a handset that accepts it at once.
  void ConnectBare(uint16_t clientMax = 0xFFFF) {
    // Expects 0xA0, so it suits only configurations that accept a CONNECT without a challenge.
    auto answer = client_->Exchange(Request::Connect(clientMax).Finish(), true);
    ASSERT_TRUE(answer);
    ASSERT_EQ(answer->code, 0xA0);
  }

  // Modes 4 and 5: challenge, digest, Target/Who/Connection Id.
  std::optional<Answer> ConnectOperator(const std::string& password) {
    auto first = client_->Exchange(
        Request::Connect().Target("ZEV-OPERATOR").Challenge(kClientNonce).Finish(), true);
    // A missing answer or any code other than the challenge is returned as is, so the caller can
    // check it.
    if (!first || first->code != 0xC1) return first;
    return client_->Exchange(Request::Connect()
                                 .Target("ZEV-OPERATOR")
                                 .Challenge(kClientNonce)
                                 .Response(Md5Digest(kFixedNonce, password))
                                 .Finish(),
                             true);
  }

  // storeFolder_ must be declared before store_, because store_ is initialised from it.
  tidewell::test::TempFolder storeFolder_{"emulator-store"};
  const fs::path store_ = storeFolder_.Path();
  EmulatorConfig config_;
  HandsetEmulator emulator_;
  std::unique_ptr<Client> client_;
};

// Writes each byte as two uppercase hex digits with single spaces between them; for example {0xA0,
// 0x07} gives "A0 07". Comparing these strings makes mismatches readable.
inline std::string Hex(const Bytes& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (const uint8_t b : bytes) {
    if (!text.empty()) text.push_back(' ');
    text.push_back(digits[b >> 4]);
    text.push_back(digits[b & 0x0F]);
  }
  return text;
}

}  // namespace emulator_test
