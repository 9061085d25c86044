/*
 * Builds and checks the values of the OBEX authentication headers. Md5 hashes through OpenSSL's
 * one-shot EVP_Digest, while AnswerDigest and EngineNonce assemble the bytes it hashes.
 * DigestEntry wraps a digest as the single entry the engine sends. The two readers share
 * WalkEntries, which steps through tag, length and value triples and hands each one to a lambda
 * that accepts it, refuses it or copies it out.
 */
#include "engine/digest_auth.h"

#include <openssl/evp.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "engine/byte_cursor.h"
#include "platform/transfer_codes.h"

namespace wirelet {
namespace {

constexpr size_t kDigestInputRoom = 128;
constexpr size_t kMaxPasswordField = 128;
// The last bytes of an authentication header's value that the entry walk never
// starts an entry in.
constexpr size_t kUnexaminedTail = 3;

// Each pass reads two bytes and then `length` more. For an 18-byte value as DigestEntry builds it,
// the walk examines offsets below 15 and ends after one entry at offset 18. A value of three bytes
// or fewer is accepted without being looked at.
template <typename OnEntry>
EntryCheck WalkEntries(std::span<const uint8_t> value, OnEntry onEntry) {
  if (value.size() <= kUnexaminedTail) return EntryCheck::Accepted;
  const size_t examined = value.size() - kUnexaminedTail;
  ByteCursor cursor(value);
  while (cursor.Offset() < examined) {
    const uint8_t tag = cursor.U8();
    const uint8_t length = cursor.U8();
    const auto entry = cursor.Bytes(length);
    if (!cursor.Ok()) return EntryCheck::Refused;  // runs past its header
    if (onEntry(tag, entry) == EntryCheck::Refused) return EntryCheck::Refused;
  }
  return EntryCheck::Accepted;
}

}  // namespace

Digest Md5(std::span<const uint8_t> bytes) {
  Digest digest{};
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_md5(), nullptr);
  return digest;
}

Digest AnswerDigest(const Digest& nonce, std::string_view password) {
  std::vector<uint8_t> input(nonce.begin(), nonce.end());
  input.push_back(':');
  const size_t room = kDigestInputRoom - input.size();
  // Longer passwords are cut, not refused, so two passwords that agree in their first 111 bytes
  // give the same digest.
  const std::string_view used = password.substr(0, std::min(password.size(), room));
  input.insert(input.end(), used.begin(), used.end());
  return Md5(input);
}

Digest EngineNonce(int mode, std::time_t utcNow) {
  if (mode != TRANSFER_MODE_RESTORE && mode != TRANSFER_MODE_BACKUP) {
    const uint8_t zero = 0;
    return Md5(std::span(&zero, 1));
  }
  std::tm utc{};
  gmtime_r(&utcNow, &utc);
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d00:0419", utc.tm_year + 1900,
                                   utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min);
  // snprintf returns the length it wanted to write, so the count is clamped to what the buffer
  // holds; a negative return hashes nothing.
  const size_t size = length > 0 ? std::min(static_cast<size_t>(length), sizeof text - 1) : 0;
  return Md5(std::span(reinterpret_cast<const uint8_t*>(text), size));
}

std::string PasswordField(std::string_view text, size_t index) {
  size_t start = 0;
  // Each step skips past one space, so two spaces in a row make an empty field: in "ab  cd" field
  // 1 is empty and "cd" is field 2.
  for (size_t i = 0; i < index; ++i) {
    const size_t space = text.find(' ', start);
    if (space == std::string_view::npos) return {};
    start = space + 1;
  }
  const size_t end = text.find(' ', start);
  const std::string_view field = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
  if (field.size() >= kMaxPasswordField) return {};
  return std::string(field);
}

std::array<uint8_t, 18> DigestEntry(const Digest& value) {
  std::array<uint8_t, 18> entry{auth_tag::kNonceOrDigest, 16};
  std::copy(value.begin(), value.end(), entry.begin() + 2);
  return entry;
}

EntryCheck ReadHandsetChallenge(std::span<const uint8_t> value, Digest& nonce) {
  return WalkEntries(value, [&](uint8_t tag, std::span<const uint8_t> entry) {
    switch (tag) {
      case auth_tag::kNonceOrDigest:
        if (entry.size() != nonce.size()) return EntryCheck::Refused;
        // A later nonce entry overwrites an earlier one; with no nonce entry at all, `nonce` keeps
        // whatever the caller put in it.
        std::copy(entry.begin(), entry.end(), nonce.begin());
        return EntryCheck::Accepted;
      case auth_tag::kOptionsOrUserId:
      case auth_tag::kRealmOrNonce: return EntryCheck::Refused;
      default: return EntryCheck::Accepted;
    }
  });
}

EntryCheck CheckHandsetAnswer(std::span<const uint8_t> value, const Digest& expected) {
  return WalkEntries(value, [&](uint8_t tag, std::span<const uint8_t> entry) {
    switch (tag) {
      case auth_tag::kNonceOrDigest:
        if (entry.size() != expected.size() || !std::equal(entry.begin(), entry.end(), expected.begin())) {
          return EntryCheck::Refused;
        }
        return EntryCheck::Accepted;
      case auth_tag::kOptionsOrUserId:
      case auth_tag::kRealmOrNonce: return EntryCheck::Refused;
      default: return EntryCheck::Accepted;
    }
  });
}

}  // namespace wirelet
