#include "engine/serial_link.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "engine/byte_cursor.h"
#include "platform/monotonic_clock.h"
#include "platform/result_codes.h"

namespace wirelet {
namespace {

using tidewell::MonotonicMilliseconds;
using tidewell::WaitResult;

// One read takes at most this much; a USB full-speed handset fills it in ~60 ms.
constexpr int kReadChunk = 64 * 1024;
// Response code and 16-bit length.
constexpr size_t kPacketHead = 3;

}  // namespace

int SerialLink::Open(const std::string& port) {
  openError_ = 0;
  if (IsOpen() || port.empty()) return tidewell::RS_ERR_COM;
  {
    std::lock_guard lock(portMutex_);
    if (!port_.Open(port)) {
      openError_ = port_.Error();
      return tidewell::RS_ERR_COM;
    }
  }
  queue_.Reset();
  readerFailed_ = false;
  std::this_thread::sleep_for(std::chrono::milliseconds(timing_.openPauseMs));
  running_ = true;
  try {
    reader_ = std::thread([this] { ReadUntilStopped(); });
  } catch (const std::system_error&) {
    running_ = false;
    std::lock_guard lock(portMutex_);
    port_.Close();
    return tidewell::RS_ERR_COM;
  }
  return tidewell::RS_NORMAL;
}

void SerialLink::Close() {
  if (reader_.joinable()) {
    {
      std::lock_guard lock(restMutex_);
      running_ = false;
    }
    readerResumes_.notify_one();  // a resting reader
    port_.Interrupt();            // a reading one
    reader_.join();
  }
  std::lock_guard lock(portMutex_);
  port_.Close();
  queue_.Reset();
}

void SerialLink::ReadUntilStopped() {
  std::vector<uint8_t> buffer(kReadChunk);
  while (running_) {
    if (callerReads_) {
      RestWhileCallerReads();
      continue;
    }
    const WaitResult ready = port_.WaitReadable(static_cast<int>(timing_.sliceMs));
    if (ready == WaitResult::TimedOut || ready == WaitResult::Interrupted) continue;
    if (ready == WaitResult::Failed) break;
    if (callerReads_) continue;  // an exchange began: the caller reads these bytes
    if (!ReadWaitingBytes(buffer)) break;
    // An exchange that began meanwhile may be waiting on the port for the
    // bytes just queued.
    if (callerReads_) port_.Interrupt();
  }
  if (running_) MarkHandsetGone();
}

// Moves what the port holds into the queue. False when the handset is gone
// (end of file or a read error) or floods the queue.
bool SerialLink::ReadWaitingBytes(std::vector<uint8_t>& buffer) {
  std::lock_guard lock(readMutex_);
  const ssize_t got = port_.Read(buffer.data(), buffer.size());
  if (got > 0) return queue_.Append(std::span(buffer.data(), static_cast<size_t>(got)));
  return got < 0 && (port_.Error() == EAGAIN || port_.Error() == EINTR);
}

// The descriptor stays open until Close(), so no other thread ever uses a
// closed (or reused) descriptor; what matters is that no byte will come.
void SerialLink::MarkHandsetGone() {
  readerFailed_ = true;
  queue_.MarkClosed();
}

// The reader rests in slices and looks at callerReads_ after each, so a
// caller that hands reading back and starts its next exchange within one
// slice (every packet of a transfer) never wakes it: no thread switch per
// packet. An idle caller has the reader back within a slice.
void SerialLink::RestWhileCallerReads() {
  std::unique_lock lock(restMutex_);
  readerRests_ = true;
  readerResumes_.wait_for(lock, std::chrono::milliseconds(timing_.sliceMs), [this] { return !running_; });
  readerRests_ = false;
}

void SerialLink::HandReadingToCaller() {
  if (callerReads_.exchange(true)) return;
  if (callerBuffer_.empty()) callerBuffer_.resize(kReadChunk);
  // A reader that is not resting may be waiting on the port: end that wait.
  // Seen the other way round, it finds callerReads_ set before it waits again.
  if (!readerRests_) port_.Interrupt();
}

void SerialLink::HandReadingBackToReader() { callerReads_ = false; }

bool SerialLink::DeadlinePassed() const { return MonotonicMilliseconds() >= deadline_; }

uint32_t SerialLink::MillisecondsLeft() const {
  const uint64_t now = MonotonicMilliseconds();
  return now >= deadline_ ? 0 : static_cast<uint32_t>(std::min<uint64_t>(deadline_ - now, UINT32_MAX));
}

int SerialLink::SendPacket(std::span<const uint8_t> packet) {
  deadline_ = MonotonicMilliseconds() + timing_.deadlineMs;
  const auto failure = [this] { return DeadlinePassed() ? tidewell::RS_ERR_TIMEOUT : tidewell::RS_ERR_COM; };
  if (!IsOpen() || readerFailed_) return failure();
  HandReadingToCaller();
  size_t written = 0;
  uint32_t slices = 0;
  while (written < packet.size()) {
    const ssize_t put = port_.Write(packet.data() + written, packet.size() - written);
    if (put > 0) {
      written += static_cast<size_t>(put);
      continue;
    }
    if (put < 0 && port_.Error() != EAGAIN && port_.Error() != EINTR) return failure();
    const uint32_t wait = std::min(timing_.sliceMs, std::max<uint32_t>(MillisecondsLeft(), 1));
    const WaitResult ready = port_.WaitWritable(static_cast<int>(wait));
    if (ready == WaitResult::Failed || abort_) return failure();
    if (ready == WaitResult::TimedOut && (++slices > timing_.maxSlices || DeadlinePassed())) return failure();
  }
  return tidewell::RS_NORMAL;
}

// Waits up to waitMs for the port and reads what came. RS_NORMAL when the
// caller should look at the queue again.
int SerialLink::AwaitResponseBytes(uint32_t waitMs, uint32_t& slices) {
  if (readerFailed_) return tidewell::RS_ERR_COM;
  switch (port_.WaitReadable(static_cast<int>(waitMs))) {
    case WaitResult::Ready:
      if (!ReadWaitingBytes(callerBuffer_)) {
        MarkHandsetGone();
        return tidewell::RS_ERR_COM;
      }
      return tidewell::RS_NORMAL;
    case WaitResult::Interrupted:
      return abort_ ? tidewell::RS_ERR_ABORT : tidewell::RS_NORMAL;
    case WaitResult::TimedOut:
      return ++slices > timing_.maxSlices ? tidewell::RS_ERR_TIMEOUT : tidewell::RS_NORMAL;
    case WaitResult::Failed:
      break;
  }
  MarkHandsetGone();
  return tidewell::RS_ERR_COM;
}

int SerialLink::TakeExactly(uint8_t* out, size_t count) {
  size_t got = 0;
  uint32_t slices = 0;
  while (got < count) {
    const size_t taken = queue_.Take(out + got, count - got);
    if (taken > 0) {
      got += taken;
      slices = 0;
      continue;
    }
    if (abort_) return tidewell::RS_ERR_ABORT;
    if (DeadlinePassed()) return tidewell::RS_ERR_TIMEOUT;
    const uint32_t wait = std::min(timing_.sliceMs, std::max<uint32_t>(MillisecondsLeft(), 1));
    const int result = AwaitResponseBytes(wait, slices);
    if (result != tidewell::RS_NORMAL) return result;
  }
  return tidewell::RS_NORMAL;
}

int SerialLink::ReceivePacket(std::vector<uint8_t>& packet) {
  HandReadingToCaller();
  struct ReaderTakesOver {
    SerialLink& link;
    ~ReaderTakesOver() { link.HandReadingBackToReader(); }
  } readerTakesOver{*this};
  packet.assign(kPacketHead, 0);
  int result = TakeExactly(packet.data(), kPacketHead);
  if (result == tidewell::RS_NORMAL) {
    ByteCursor cursor(packet);
    cursor.U8();
    const uint16_t length = cursor.U16();
    if (length < kPacketHead) {
      result = tidewell::RS_ERR_COM;  // a packet cannot be shorter than its own head
    } else {
      packet.resize(length);
      result = TakeExactly(packet.data() + kPacketHead, length - kPacketHead);
    }
  }
  if (result != tidewell::RS_ERR_TIMEOUT && result != tidewell::RS_ERR_ABORT && DeadlinePassed()) {
    result = tidewell::RS_ERR_TIMEOUT;  // a response after the deadline is as good as none
  }
  return result;
}

void SerialLink::RaiseAbort() {
  abort_ = true;
  queue_.Wake();
  std::lock_guard lock(portMutex_);
  port_.Interrupt();
}

}  // namespace wirelet
