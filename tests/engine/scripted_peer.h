// A scripted handset on the master side of a pty: each step names the exact
// request bytes expected and the reply to hand out (whole, in odd chunks, or
// not at all). Mismatches are kept as hex diffs for the test to print.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>
#include <string>
#include <thread>
#include <vector>

namespace wirelet::test {

using Bytes = std::vector<uint8_t>;

struct Step {
  Step(Bytes expected, Bytes answer, std::vector<size_t> pieces = {}, bool hangsUp = false)
      : expect(std::move(expected)), reply(std::move(answer)), chunks(std::move(pieces)), hangUp(hangsUp) {}

  Bytes expect;               // the request, byte for byte
  Bytes reply;                // written after the request matched
  std::vector<size_t> chunks;  // reply piece sizes, the last one repeated; empty = whole
  bool hangUp = false;        // close the master instead of replying
  std::chrono::milliseconds delay{0};  // a slow handset: pause before replying
};

class ScriptedPeer {
 public:
  explicit ScriptedPeer(std::vector<Step> steps);
  ~ScriptedPeer();
  ScriptedPeer(const ScriptedPeer&) = delete;
  ScriptedPeer& operator=(const ScriptedPeer&) = delete;

  const std::string& Path() const { return path_; }
  // Waits (bounded) for the script to end; then the failures, if any.
  std::vector<std::string> Finish(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  size_t StepsUsed();

 private:
  void Run();
  bool ReadExactly(Bytes& out, size_t count);
  bool WriteAll(const uint8_t* data, size_t size);
  void Fail(std::string what);

  std::vector<Step> steps_;
  int master_ = -1;
  int slave_ = -1;
  int stopFd_ = -1;
  std::string path_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable finished_;
  std::vector<std::string> failures_;
  size_t used_ = 0;
  bool done_ = false;
};

// The hex form of bytes, and a diff that marks the first differing offset.
std::string Hex(const Bytes& bytes);
std::string HexDiff(const Bytes& expected, const Bytes& actual);

}  // namespace wirelet::test
