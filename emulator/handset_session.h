// The handset's side of the OBEX dialogue: one request packet in, the answer
// (and what to do with the link) out. Knows nothing of the pty; the serving
// loop in handset_emulator.cpp puts the answer on the wire.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "emulator/auth_digest.h"
#include "emulator/handset_emulator.h"
#include "emulator/obex_packet.h"

namespace tidewell::emulator {

struct Reply {
  bool answer = true;            // false: leave the request unanswered
  bool hangUp = false;           // close the master instead of answering
  bool freshSession = false;     // this request started a new session
  std::vector<uint8_t> bytes;
  std::size_t sendOnly = std::numeric_limits<std::size_t>::max();  // a truncated answer
  std::chrono::milliseconds delay{0};
  std::size_t noiseBefore = 0;
  std::optional<StoredObject> stored;
};

class HandsetSession {
 public:
  // `currentConfig` is asked for the configuration whenever a session starts.
  explicit HandsetSession(std::function<EmulatorConfig()> currentConfig);

  Reply Handle(std::span<const uint8_t> packet, RecordedRequest& record);

  // The client holding the port closed it: a half-done dialogue or transfer
  // must not carry over to the next client.
  void ClientLeft();

  int SessionNumber() const { return session_; }
  // The configuration of the running session (the transport reads it).
  const EmulatorConfig& Config() const { return config_; }

 private:
  enum class State { Idle, Challenged, Connected };
  enum class ClientStyle { Bare, Plain, Operator };

  void StartSession();
  void CountRequest(const ParsedRequest& request);
  std::vector<const FaultRule*> MatchingRules(const ParsedRequest& request) const;

  std::vector<uint8_t> Respond(const ParsedRequest& request, Reply& reply);
  std::vector<uint8_t> Connect(const ParsedRequest& request);
  std::vector<uint8_t> AnswerChallenge(const ParsedRequest& request);
  std::vector<uint8_t> Challenge();
  std::vector<uint8_t> ConnectSuccess(const ParsedRequest& request);
  std::vector<uint8_t> ConnectRefusal(uint8_t code) const;
  std::vector<uint8_t> Disconnect();
  std::vector<uint8_t> Put(const ParsedRequest& request, Reply& reply);
  std::vector<uint8_t> Get(const ParsedRequest& request);
  std::vector<uint8_t> NextGetPacket();
  std::vector<uint8_t> Simple(uint8_t code) const;

  bool ConnectionIdMismatch(const ParsedRequest& request) const;
  bool DigestMatches(const ParsedRequest& request) const;
  bool ClientNonceAccepted(const ParsedRequest& request, const std::optional<std::vector<uint8_t>>& nonce) const;
  uint8_t ConnectFlags() const { return config_.auth.flagsNotZero ? 0x01 : 0x00; }
  std::size_t ResponseLimit() const;
  std::size_t AcceptedRequestLength(uint8_t opcode) const;
  void EndTransfers();

  std::function<EmulatorConfig()> currentConfig_;
  EmulatorConfig config_;
  int session_ = 0;
  State state_ = State::Idle;
  ClientStyle style_ = ClientStyle::Bare;
  bool silent_ = false;
  uint16_t clientMaxPacket_ = 0xFFFF;
  Nonce ourNonce_{};
  std::optional<Nonce> clientNonce_;
  bool connectionIdIssued_ = false;
  std::vector<int> counters_;

  bool putActive_ = false;
  std::string putName_;
  std::vector<uint8_t> putBytes_;

  bool getActive_ = false;
  std::optional<std::string> pendingGetName_;
  std::vector<uint8_t> getBytes_;
  std::size_t getOffset_ = 0;
  bool getFirstPacket_ = false;
};

}  // namespace tidewell::emulator
