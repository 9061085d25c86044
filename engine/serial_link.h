// The handset's serial port for one engine call: a reader thread moves every
// byte that arrives into the receive queue; the caller's thread writes
// requests and takes whole response packets, each exchange under one deadline.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/link_timing.h"
#include "engine/receive_queue.h"
#include "platform/serial_port.h"

namespace wirelet {

class SerialLink {
 public:
  explicit SerialLink(const LinkTiming& timing = kLinkTiming) : timing_(timing) {}
  ~SerialLink() { Close(); }
  SerialLink(const SerialLink&) = delete;
  SerialLink& operator=(const SerialLink&) = delete;

  // Opens the port, pauses for the driver, starts the reader.
  // RS_NORMAL or RS_ERR_COM; OpenError() then says why (errno).
  int Open(const std::string& port);
  int OpenError() const { return openError_; }
  // Stops and joins the reader, closes the port, drops queued bytes.
  void Close();
  bool IsOpen() const { return reader_.joinable(); }

  // Starts a new exchange (its deadline) and writes the whole packet.
  // RS_NORMAL, RS_ERR_COM, or RS_ERR_TIMEOUT once the deadline has passed.
  int SendPacket(std::span<const uint8_t> packet);

  // Reads one whole packet (code, 16-bit length, rest) of the current
  // exchange. RS_NORMAL, RS_ERR_COM (port gone, or a length below 3),
  // RS_ERR_TIMEOUT (deadline or slice limit, also for a packet that completed
  // after the deadline) or RS_ERR_ABORT (abort flag raised).
  int ReceivePacket(std::vector<uint8_t>& packet);

  // Makes every wait for a write or for response data end with failure at
  // once, now and for the rest of this object's life. Safe from any thread.
  void RaiseAbort();
  bool AbortRaised() const { return abort_.load(); }

 private:
  int openError_ = 0;
  void ReadUntilStopped();
  bool ReadWaitingBytes(std::vector<uint8_t>& buffer);
  void MarkHandsetGone();
  int AwaitResponseBytes(uint32_t waitMs, uint32_t& slices);
  void RestWhileCallerReads();
  void HandReadingToCaller();
  void HandReadingBackToReader();
  int TakeExactly(uint8_t* out, size_t count);
  bool DeadlinePassed() const;
  uint32_t MillisecondsLeft() const;

  const LinkTiming timing_;
  tidewell::SerialPort port_;
  // Guards the port's descriptors between Open/Close and RaiseAbort, which
  // may run on another thread while the link closes.
  std::mutex portMutex_;
  std::thread reader_;
  std::atomic<bool> running_{false};
  std::atomic<bool> readerFailed_{false};
  std::atomic<bool> abort_{false};
  ReceiveQueue queue_;
  uint64_t deadline_ = 0;
  // While a response is awaited the caller reads the port itself and the
  // reader thread rests: one thread hand-off less per packet. Once the caller
  // has been between exchanges for a rest slice the reader takes over again,
  // so late bytes and a hang-up are still seen; back-to-back exchanges never
  // wake it. readMutex_ keeps reads and their appends in order.
  std::mutex readMutex_;
  std::vector<uint8_t> callerBuffer_;
  std::atomic<bool> callerReads_{false};
  std::atomic<bool> readerRests_{false};
  std::mutex restMutex_;
  std::condition_variable readerResumes_;
};

}  // namespace wirelet
