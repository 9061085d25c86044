// A deliberately small OBEX client for driving the emulator in tests: it
// builds requests by hand and reads answers byte for byte, sharing no code
// with the emulator.
#pragma once

#include <openssl/evp.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace emulator_test {

using Bytes = std::vector<uint8_t>;
using Nonce16 = std::array<uint8_t, 16>;

// Drives the emulator from tests with hand-built OBEX packets. Request collects an opcode, a
// placeholder length and headers, and Finish writes the real length in. Client writes those bytes
// to the device opened by path. It reads each answer as a three-byte prefix, then as many further
// bytes as the length field announces, and splits them into headers. Answer keeps the raw packet
// beside the parsed headers. GetAll chains GET requests until the answer code is not 0x90.
inline constexpr std::chrono::milliseconds kAnswerTimeout{5000};

struct Header {
  uint8_t id = 0;
  Bytes value;
};

// malformed marks a header whose size is shorter than its own prefix or runs past the packet; raw
// still holds every byte either way.
struct Answer {
  Bytes raw;
  uint8_t code = 0;
  uint16_t length = 0;
  std::vector<Header> headers;
  bool malformed = false;

  const Header* Find(uint8_t id) const {
    for (const auto& header : headers) {
      if (header.id == id) return &header;
    }
    return nullptr;
  }
  // Joins the values of every 0x48 and 0x49 header in packet order, the ids Request::Body uses for
  // a middle and a final chunk.
  std::string BodyText() const {
    std::string text;
    for (const auto& header : headers) {
      if (header.id == 0x48 || header.id == 0x49) text.append(header.value.begin(), header.value.end());
    }
    return text;
  }
};

inline uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// MD5 over the 16 nonce bytes, a colon and the password, computed with OpenSSL's one-shot
// EVP_Digest.
inline Nonce16 Md5Digest(const Nonce16& nonce, const std::string& password) {
  Bytes input(nonce.begin(), nonce.end());
  input.push_back(':');
  input.insert(input.end(), password.begin(), password.end());
  Nonce16 digest{};
  unsigned int length = 0;
  EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_md5(), nullptr);
  return digest;
}

// Request composition, header by header.
class Request {
 public:
  explicit Request(uint8_t opcode) : bytes_{opcode, 0, 0} {}
  // By default this finishes to 80 00 07 10 00 FF FF; its answer must be read with Receive(true),
  // since four extra bytes precede the answer's headers too.
  static Request Connect(uint16_t maxPacket = 0xFFFF) {
    Request request(0x80);
    request.bytes_ = {0x80, 0x00, 0x00, 0x10, 0x00, static_cast<uint8_t>(maxPacket >> 8),
                      static_cast<uint8_t>(maxPacket & 0xFF)};
    return request;
  }
  // The length counts the id and both length bytes, so Raw(0x46, {'a','b'}) appends 46 00 05 61
  // 62.
  Request& Raw(uint8_t id, const Bytes& value) {
    const auto length = value.size() + 3;
    bytes_.insert(bytes_.end(), {id, static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length & 0xFF)});
    bytes_.insert(bytes_.end(), value.begin(), value.end());
    return *this;
  }
  Request& Name(const std::string& ascii) {
    Bytes value;
    // Each ASCII character becomes a zero byte followed by the character, and two zero bytes end
    // the name, so "pb.vcf" gives a 14-byte value and a 17-byte header.
    for (const char c : ascii) value.insert(value.end(), {0x00, static_cast<uint8_t>(c)});
    value.insert(value.end(), {0x00, 0x00});
    return Raw(0x01, value);
  }
  Request& Target(const std::string& text) { return Raw(0x46, Bytes(text.begin(), text.end())); }
  Request& Body(const std::string& text, bool end) { return Raw(end ? 0x49 : 0x48, Bytes(text.begin(), text.end())); }
  Request& Challenge(const Nonce16& nonce) {
    Bytes value{0x00, 0x10};
    value.insert(value.end(), nonce.begin(), nonce.end());
    return Raw(0x4D, value);
  }
  Request& Response(const Nonce16& digest) {
    Bytes value{0x00, 0x10};
    value.insert(value.end(), digest.begin(), digest.end());
    return Raw(0x4E, value);
  }
  // The id's top two bits mark a fixed four-byte value, so no length field is written.
  Request& ConnectionId(uint32_t id) {
    bytes_.insert(bytes_.end(), {0xCB, static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                                 static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)});
    return *this;
  }
  // Works on a copy, so the Request can be extended and finished again; the length covers the
  // whole packet.
  Bytes Finish() const {
    Bytes out = bytes_;
    out[1] = static_cast<uint8_t>(out.size() >> 8);
    out[2] = static_cast<uint8_t>(out.size() & 0xFF);
    return out;
  }

 private:
  Bytes bytes_;
};

class Client {
 public:
  explicit Client(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  ~Client() { Close(); }
  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  int Fd() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Loops over partial writes; on EAGAIN or a zero write it waits up to one second for room, and
  // fails on any other error or when that wait lapses.
  bool Send(const Bytes& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::write(fd_, bytes.data() + at, bytes.size() - at);
      if (n > 0) {
        at += static_cast<std::size_t>(n);
      } else if (n < 0 && errno != EAGAIN) {
        return false;
      } else {
        pollfd fd{fd_, POLLOUT, 0};
        if (::poll(&fd, 1, 1000) <= 0) return false;
      }
    }
    return true;
  }

  // Exactly `count` bytes, or fewer when the time runs out or the line drops.
  Bytes ReadBytes(std::size_t count, std::chrono::milliseconds timeout = kAnswerTimeout) {
    Bytes out;
    // One deadline covers the whole loop, so bytes arriving in small pieces cannot stretch the
    // wait beyond timeout.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (out.size() < count) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fd{fd_, POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) break;
      uint8_t buffer[4096];
      // Reading no more than is still missing leaves the next packet's bytes for the next call.
      const ssize_t n = ::read(fd_, buffer, std::min(sizeof buffer, count - out.size()));
      if (n > 0) out.insert(out.end(), buffer, buffer + n);
      else if (n == 0 || errno != EAGAIN) break;
    }
    return out;
  }

  // One answer packet, headers parsed (connect = 4 extra bytes before them).
  std::optional<Answer> Receive(bool connect = false, std::chrono::milliseconds timeout = kAnswerTimeout) {
    Answer answer;
    answer.raw = ReadBytes(3, timeout);
    if (answer.raw.size() < 3) return std::nullopt;
    answer.code = answer.raw[0];
    answer.length = U16(&answer.raw[1]);
    // A length below 3 cannot even cover the prefix, so the answer comes back without headers.
    if (answer.length < 3) return answer;
    // This read gets the full timeout again, so one answer may take up to twice timeout; a short
    // result fails the size check that follows.
    const Bytes rest = ReadBytes(answer.length - 3u, timeout);
    answer.raw.insert(answer.raw.end(), rest.begin(), rest.end());
    if (answer.raw.size() != answer.length) return std::nullopt;
    // CONNECT answers carry version, flags and a two-byte maximum packet before their headers.
    std::size_t at = connect ? 7 : 3;
    while (at < answer.raw.size()) {
      const uint8_t id = answer.raw[at];
      // The id's top two bits pick the encoding: 10 means one value byte (size 2), 11 means four
      // (size 5), and 00 or 01 means a two-byte length that counts the id and itself; 0xC3 gives
      // size 5 with the value at at+1 to at+4.
      std::size_t size = (id & 0xC0) == 0x80 ? 2 : (id & 0xC0) == 0xC0 ? 5 : 0;
      std::size_t valueAt = 1;
      if (size == 0) {
        if (at + 3 > answer.raw.size()) break;
        size = U16(&answer.raw[at + 1]);
        valueAt = 3;
      }
      if (size < valueAt || at + size > answer.raw.size()) {
        answer.malformed = true;
        break;
      }
      answer.headers.push_back({id, Bytes(answer.raw.begin() + static_cast<std::ptrdiff_t>(at + valueAt),
                                          answer.raw.begin() + static_cast<std::ptrdiff_t>(at + size))});
      at += size;
    }
    return answer;
  }

  std::optional<Answer> Exchange(const Bytes& request, bool connect = false) {
    if (!Send(request)) return std::nullopt;
    return Receive(connect);
  }

  // GET of a whole object: every answer, the body gathered.
  std::vector<Answer> GetAll(const std::string& name, std::string& body, std::optional<uint32_t> connectionId = {}) {
    std::vector<Answer> answers;
    bool first = true;
    // Only the first request names the object; later bare GETs ask for the next part. A missing
    // answer or any code but 0x90 ends the loop, and body is appended to, never cleared.
    for (int guard = 0; guard < 100000; ++guard) {
      Request request(0x83);
      if (connectionId) request.ConnectionId(*connectionId);
      if (first) request.Name(name);
      first = false;
      auto answer = Exchange(request.Finish());
      if (!answer) break;
      body += answer->BodyText();
      answers.push_back(*answer);
      if (answer->code != 0x90) break;
    }
    return answers;
  }

 private:
  // -1 means closed; Close resets it, so the destructor after an explicit Close closes nothing
  // twice.
  int fd_ = -1;
};

}  // namespace emulator_test
