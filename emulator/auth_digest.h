// The OBEX digest: MD5 over the 16 nonce bytes, ":" and the password.
#pragma once

#include <ctime>
#include <string>

#include "emulator/handset_emulator.h"

namespace tidewell::emulator {

using Digest = std::array<uint8_t, 16>;

Digest ObexDigest(const Nonce& nonce, const std::string& password);

// 16 unpredictable bytes; falls back to a clock-and-counter mix if the
// random source fails (a nonce only has to differ between challenges here).
Nonce RandomNonce();

// The nonce the engine challenges with: with the service named (Target), MD5
// of the UTC minute of `when` as "YYYYMMDDThhmm00:0419"; otherwise MD5 of one
// zero byte.
Nonce EngineChallengeNonce(bool serviceNamed, std::time_t when);

}  // namespace tidewell::emulator
