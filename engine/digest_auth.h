// OBEX digest authentication: MD5 over a nonce, ":" and a password, and the
// tag-length-value entries of the Authenticate Challenge / Response headers.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>

namespace wirelet {

using Digest = std::array<uint8_t, 16>;

namespace auth_tag {
inline constexpr uint8_t kNonceOrDigest = 0x00;
inline constexpr uint8_t kOptionsOrUserId = 0x01;
inline constexpr uint8_t kRealmOrNonce = 0x02;
}  // namespace auth_tag

// The service the authenticated modes address and expect back as Who.
inline constexpr std::string_view kServiceName = "ZEV-OPERATOR";

Digest Md5(std::span<const uint8_t> bytes);

// MD5 over the nonce, ":" and the password. The digest input has room for
// 128 bytes, so at most 111 password bytes take part.
Digest AnswerDigest(const Digest& nonce, std::string_view password);

// The engine's own challenge nonce: in the authenticated modes (4, 5) MD5 of
// the UTC minute as "YYYYMMDDThhmm00:0419", otherwise MD5 of one zero byte.
Digest EngineNonce(int mode, std::time_t utcNow);

// Field `index` of a password text whose fields are separated by one space.
// A missing field, or one of 128 bytes or more, is empty.
std::string PasswordField(std::string_view text, size_t index);

// The value of a challenge or response header as the engine builds it: one
// entry, tag 0, length 16.
std::array<uint8_t, 18> DigestEntry(const Digest& value);

enum class EntryCheck { Accepted, Refused };

// Walks the entries of a handset's Authenticate Challenge. The nonce entry
// (tag 0, length 16) fills `nonce`; options and realm entries are refused, as
// are a nonce of another length and an entry running past the header. Only
// entries that start before the last three value bytes are examined.
EntryCheck ReadHandsetChallenge(std::span<const uint8_t> value, Digest& nonce);

// Walks the entries of a handset's Authenticate Response: a digest entry must
// have length 16 and equal `expected`; user id and nonce entries are refused.
// Entries are examined as in ReadHandsetChallenge.
EntryCheck CheckHandsetAnswer(std::span<const uint8_t> value, const Digest& expected);

}  // namespace wirelet
