/*
 * Wraps one serial device descriptor plus an eventfd that serves only as a wake-up signal. Open
 * puts the device in raw mode under an exclusive claim and creates the eventfd. Wait polls both
 * descriptors, so a call to Interrupt from another thread makes a running or the next wait return
 * Interrupted. Read and Write go straight to the non-blocking descriptor, and each failure leaves
 * its errno in error_.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace tidewell {

SerialPort::~SerialPort() { Close(); }

std::string SerialPort::DevicePath(const std::string& portName) {
  // A name holding '/' is used as a full path; "ttyUSB0" becomes "/dev/ttyUSB0".
  if (portName.find('/') != std::string::npos) return portName;
  return "/dev/" + portName;
}

bool SerialPort::Open(const std::string& portName) {
  Close();
  const std::string path = DevicePath(portName);
  // O_NOCTTY keeps the device from becoming the controlling terminal, and O_NONBLOCK makes later
  // reads and writes return EAGAIN instead of blocking.
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  termios settings{};
  if (::ioctl(fd, TIOCEXCL) != 0 || ::tcgetattr(fd, &settings) != 0) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  ::cfmakeraw(&settings);
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Either failure closes what was created. errno comes from whichever of the two calls failed
  // last.
  if (::tcsetattr(fd, TCSANOW, &settings) != 0 || wakeFd < 0) {
    error_ = errno;
    if (wakeFd >= 0) ::close(wakeFd);
    ::close(fd);
    return false;
  }
  // Bytes left in the driver by an earlier user of the port would be taken as
  // the start of the first answer.
  ::tcflush(fd, TCIOFLUSH);
  // The members are set only once every step has succeeded, so a failed Open leaves the port
  // closed by the Close above.
  fd_ = fd;
  wakeFd_ = wakeFd;
  error_ = 0;
  return true;
}

void SerialPort::Close() {
  if (fd_ >= 0) {
    ::ioctl(fd_, TIOCNXCL);
    ::close(fd_);
    fd_ = -1;
  }
  if (wakeFd_ >= 0) {
    ::close(wakeFd_);
    wakeFd_ = -1;
  }
}

int SerialPort::BytesWaiting() {
  int waiting = 0;
  if (fd_ < 0 || ::ioctl(fd_, FIONREAD, &waiting) != 0) {
    error_ = fd_ < 0 ? EBADF : errno;
    return -1;
  }
  return waiting;
}

WaitResult SerialPort::WaitReadable(int timeoutMs) { return Wait(POLLIN, timeoutMs); }
WaitResult SerialPort::WaitWritable(int timeoutMs) { return Wait(POLLOUT, timeoutMs); }

WaitResult SerialPort::Wait(short events, int timeoutMs) {
  if (fd_ < 0) {
    error_ = EBADF;
    return WaitResult::Failed;
  }
  pollfd fds[2] = {{fd_, events, 0}, {wakeFd_, POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeoutMs);
  if (ready < 0) {
    // A signal ends the wait early and is reported as a timeout, so callers treat it like any
    // other retry.
    if (errno == EINTR) return WaitResult::TimedOut;
    error_ = errno;
    return WaitResult::Failed;
  }
  if (ready == 0) return WaitResult::TimedOut;
  // The wake-up is checked before the device, so Interrupt wins even when data is also ready.
  // Reading the eventfd resets its counter to zero, so several Interrupt calls end only one wait.
  if (fds[1].revents != 0) {
    uint64_t count = 0;
    (void)::read(wakeFd_, &count, sizeof count);
    return WaitResult::Interrupted;
  }
  // poll reports POLLERR and POLLHUP even when they were not asked for, so these also arrive here
  // as Ready.
  return WaitResult::Ready;
}

void SerialPort::Interrupt() {
  if (wakeFd_ < 0) return;
  const uint64_t one = 1;
  (void)::write(wakeFd_, &one, sizeof one);
}

ssize_t SerialPort::Read(void* buffer, size_t length) {
  const ssize_t got = fd_ < 0 ? -1 : ::read(fd_, buffer, length);
  if (got < 0) error_ = fd_ < 0 ? EBADF : errno;
  return got;
}

ssize_t SerialPort::Write(const void* buffer, size_t length) {
  const ssize_t put = fd_ < 0 ? -1 : ::write(fd_, buffer, length);
  if (put < 0) error_ = fd_ < 0 ? EBADF : errno;
  return put;
}

}  // namespace tidewell
