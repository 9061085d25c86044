// Bytes the reader thread has received and the protocol side has not taken
// yet. Bytes left after a response (or a late response) stay queued and are
// delivered as the start of the next response.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace wirelet {

class ReceiveQueue {
 public:
  enum class WaitStatus { Data, TimedOut, Closed, Woken };

  // A handset answers one request at a time, so a few response packets at
  // most can wait here; more means a peer that floods the line.
  static constexpr size_t kCapacity = 4 * 1024 * 1024;

  // False (and nothing kept) when the bytes would exceed kCapacity.
  bool Append(std::span<const uint8_t> bytes);
  // No more bytes will come (the reader has ended); waiters wake up.
  void MarkClosed();
  // Ends a waiter's current wait (used by the abort flag).
  void Wake();
  void Reset();

  // Waits at most timeoutMs until `wanted` bytes (at least one) are queued, so
  // that a packet arriving in many small reads wakes the taker once. Woken
  // when `stop` was set before or during the wait; Closed when no more bytes
  // will come and fewer than `wanted` are queued.
  WaitStatus WaitForData(uint32_t timeoutMs, const std::atomic<bool>& stop, size_t wanted = 1);
  // Moves up to `want` bytes from the front into `out`; returns the count.
  size_t Take(uint8_t* out, size_t want);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<uint8_t> bytes_;
  size_t head_ = 0;
  size_t wanted_ = 1;  // what the waiting taker needs before it is worth waking
  bool closed_ = false;
};

}  // namespace wirelet
