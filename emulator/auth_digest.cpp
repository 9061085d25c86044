/*
 * Builds the 16-byte values of OBEX digest authentication with OpenSSL's MD5. ObexDigest hashes
 * nonce, ":" and password; EngineChallengeNonce hashes either one zero byte or the UTC minute
 * written as text; RandomNonce takes OpenSSL random bytes and, when that fails, hashes a
 * clock-and-counter mix. All three go through Md5, which turns any EVP failure into a zero-filled
 * result instead of a partial one.
 */
#include "emulator/auth_digest.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <vector>

namespace tidewell::emulator {

namespace {

Digest Md5(const std::vector<uint8_t>& input) {
  Digest digest{};
  unsigned int length = 0;
  // A failed EVP_Digest or a length other than 16 gives a zero-filled digest, never a partly
  // written one.
  if (EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_md5(), nullptr) != 1 ||
      length != digest.size()) {
    digest.fill(0);
  }
  return digest;
}

}  // namespace

Digest ObexDigest(const Nonce& nonce, const std::string& password) {
  std::vector<uint8_t> input(nonce.begin(), nonce.end());
  input.push_back(':');
  input.insert(input.end(), password.begin(), password.end());
  return Md5(input);
}

Nonce EngineChallengeNonce(bool serviceNamed, std::time_t when) {
  // Nonce and Digest are both 16-byte arrays, so Md5's result is returned as the nonce directly.
  if (!serviceNamed) return Md5(std::vector<uint8_t>{0});
  std::tm utc{};
  // A time gmtime_r cannot convert gives a value-initialised nonce.
  if (gmtime_r(&when, &utc) == nullptr) return {};
  char text[32];
  // Seconds are written as a fixed "00", so every `when` inside one UTC minute gives the same text
  // and so the same nonce.
  const int length = std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d00:0419", utc.tm_year + 1900,
                                   utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min);
  // snprintf returns the length it wanted; a value at or above the buffer size means the text was
  // cut, which is refused like an encoding error.
  if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return {};
  return Md5(std::vector<uint8_t>(text, text + length));
}

Nonce RandomNonce() {
  Nonce nonce{};
  if (RAND_bytes(nonce.data(), static_cast<int>(nonce.size())) == 1) return nonce;
  // The counter makes two fallback calls within one clock tick still hash different seeds.
  static std::atomic<uint64_t> counter{0};
  const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
  const uint64_t mix = static_cast<uint64_t>(now) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ULL);
  std::vector<uint8_t> seed;
  // Spreads the 64-bit mix into 8 bytes, lowest byte first.
  for (int shift = 0; shift < 64; shift += 8) seed.push_back(static_cast<uint8_t>(mix >> shift));
  return Md5(seed);
}

}  // namespace tidewell::emulator
