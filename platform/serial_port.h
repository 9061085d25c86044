// The handset's serial device: opened exclusively in raw mode (the line
// discipline would otherwise alter bytes); no baud or flow settings are made.
// Reads and writes never block; callers wait with WaitReadable/WaitWritable,
// which another thread can cut short with Interrupt().
#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>

namespace tidewell {

enum class WaitResult { Ready, TimedOut, Interrupted, Failed };

class SerialPort {
 public:
  SerialPort() = default;
  ~SerialPort();
  SerialPort(const SerialPort&) = delete;
  SerialPort& operator=(const SerialPort&) = delete;

  // A name without "/" is taken as a device in /dev. False on failure, with
  // the system error in Error().
  bool Open(const std::string& portName);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }

  // Bytes waiting in the driver's input queue; -1 on failure.
  int BytesWaiting();

  // Waits up to timeoutMs for input (or for room to write). A hang-up or
  // device error counts as readable so that the following read reports it.
  WaitResult WaitReadable(int timeoutMs);
  WaitResult WaitWritable(int timeoutMs);

  // Ends the current and the next wait at once (safe from any thread).
  void Interrupt();

  // Non-blocking; -1 with Error() set on failure (EAGAIN means "try later").
  ssize_t Read(void* buffer, size_t length);
  ssize_t Write(const void* buffer, size_t length);

  int Error() const { return error_; }

  static std::string DevicePath(const std::string& portName);

 private:
  WaitResult Wait(short events, int timeoutMs);

  int fd_ = -1;
  int wakeFd_ = -1;
  int error_ = 0;
};

}  // namespace tidewell
