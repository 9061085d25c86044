/*
 * Holds bytes from the reader thread in one vector until the taker consumes them from `head_`
 * onwards. Append adds bytes under the mutex and wakes waiters only once the taker's `wanted_`
 * count is queued. WaitForData sets that count for one wait and puts it back to 1 afterwards. Take
 * copies from the front and empties the vector once everything is consumed.
 */
#include "engine/receive_queue.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace wirelet {
namespace {

// Past this the emptied queue gives its memory back.
constexpr size_t kKeptCapacity = 256 * 1024;

}  // namespace

bool ReceiveQueue::Append(std::span<const uint8_t> bytes) {
  bool enough = false;
  {
    std::lock_guard lock(mutex_);
    // Only unconsumed bytes count toward kCapacity, so an already-taken prefix never causes a
    // rejection.
    if (bytes_.size() - head_ + bytes.size() > kCapacity) return false;
    // Drops the taken prefix once it is at least half the vector, so erasing stays cheap: with
    // 1000 bytes and head 600, 600 bytes go and 400 move.
    if (head_ > 0 && head_ >= bytes_.size() / 2) {
      bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(head_));
      head_ = 0;
    }
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    enough = bytes_.size() - head_ >= wanted_;
  }
  // Notifies outside the lock, so the woken taker does not block on the mutex at once.
  if (enough) arrived_.notify_all();
  return true;
}

void ReceiveQueue::MarkClosed() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  arrived_.notify_all();
}

void ReceiveQueue::Wake() {
  { std::lock_guard lock(mutex_); }
  arrived_.notify_all();
}

void ReceiveQueue::Reset() {
  std::lock_guard lock(mutex_);
  std::vector<uint8_t>().swap(bytes_);
  head_ = 0;
  closed_ = false;
}

ReceiveQueue::WaitStatus ReceiveQueue::WaitForData(uint32_t timeoutMs, const std::atomic<bool>& stop,
                                                    size_t wanted) {
  std::unique_lock lock(mutex_);
  wanted_ = std::max<size_t>(wanted, 1);
  arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                    [&] { return bytes_.size() - head_ >= wanted_ || closed_ || stop.load(); });
  const bool enough = bytes_.size() - head_ >= wanted_;
  // Resets to 1 so that appends after this wait wake on any byte.
  wanted_ = 1;
  if (enough) return WaitStatus::Data;
  if (stop.load()) return WaitStatus::Woken;
  // After close, a partial remainder still counts as Data so the taker can drain it.
  if (closed_) return head_ < bytes_.size() ? WaitStatus::Data : WaitStatus::Closed;
  return WaitStatus::TimedOut;
}

size_t ReceiveQueue::Take(uint8_t* out, size_t want) {
  std::lock_guard lock(mutex_);
  const size_t count = std::min(want, bytes_.size() - head_);
  if (count > 0) std::memcpy(out, bytes_.data() + head_, count);
  head_ += count;
  if (head_ == bytes_.size()) {
    head_ = 0;
    bytes_.clear();
    // Only a large emptied buffer is released; smaller ones keep their capacity for the next
    // response.
    if (bytes_.capacity() > kKeptCapacity) bytes_.shrink_to_fit();
  }
  return count;
}

}  // namespace wirelet
