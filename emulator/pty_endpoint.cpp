#include "emulator/pty_endpoint.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/system_error.h"

namespace tidewell::emulator {

namespace {

std::string Failure(const char* what) { return std::string(what) + ": " + SystemErrorText(errno); }

}  // namespace

PtyEndpoint::~PtyEndpoint() { Close(); }

bool PtyEndpoint::Open(std::string& error) {
  Close();
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) {
    error = Failure("posix_openpt");
    return false;
  }
  // Terminal settings made through the master apply to the slave; making
  // them before unlockpt means no client can ever see a cooked line.
  termios settings{};
  if (::tcgetattr(master_, &settings) != 0) {
    error = Failure("pty settings");
    Close();
    return false;
  }
  ::cfmakeraw(&settings);
  if (::tcsetattr(master_, TCSANOW, &settings) != 0) {
    error = Failure("raw mode");
    Close();
    return false;
  }
  std::array<char, 128> name{};
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name.data(), name.size()) != 0) {
    error = Failure("pty setup");
    Close();
    return false;
  }
  slavePath_ = name.data();
  slave_ = ::open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
  if (slave_ < 0 || ::tcgetattr(slave_, &settings) != 0) {
    error = Failure("open pty slave");
    Close();
    return false;
  }
  if ((settings.c_lflag & (ICANON | ECHO)) != 0 || (settings.c_oflag & OPOST) != 0) {
    error = "pty slave is not in raw mode";
    Close();
    return false;
  }
  const int flags = ::fcntl(master_, F_GETFL);
  if (flags < 0 || ::fcntl(master_, F_SETFL, flags | O_NONBLOCK) != 0) {
    error = Failure("non-blocking master");
    Close();
    return false;
  }
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_ < 0) {
    error = Failure("eventfd");
    Close();
    return false;
  }
  // Watching opens and closes is an aid, not a must: without it the serving
  // loop falls back to clearing exclusive mode on every turn.
  watch_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (watch_ >= 0 && ::inotify_add_watch(watch_, slavePath_.c_str(), IN_OPEN | IN_CLOSE) < 0) {
    ::close(watch_);
    watch_ = -1;
  }
  return true;
}

void PtyEndpoint::Close() {
  for (int* fd : {&master_, &slave_, &wake_, &watch_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

void PtyEndpoint::HangUp() {
  // Closing the master flushes the client's input; let it read what was
  // written first, so a hang-up after N bytes really delivers N bytes.
  constexpr int kDrainSliceMs = 2;
  constexpr int kDrainLimitMs = 2000;
  // Written bytes reach the client's queue a moment later, so the queue must
  // be seen empty twice in a row.
  int emptySeen = 0;
  for (int waited = 0; slave_ >= 0 && waited < kDrainLimitMs && emptySeen < 2; waited += kDrainSliceMs) {
    ::poll(nullptr, 0, kDrainSliceMs);
    int unread = 0;
    if (::ioctl(slave_, FIONREAD, &unread) != 0) break;
    emptySeen = unread == 0 ? emptySeen + 1 : 0;
  }
  for (int* fd : {&master_, &slave_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

PtyEndpoint::Wait PtyEndpoint::WaitFor(short events, std::chrono::milliseconds timeout) {
  if (master_ < 0) return Wait::Failed;
  pollfd fds[3] = {{master_, events, 0}, {wake_, POLLIN, 0}, {watch_, POLLIN, 0}};
  const int ready = ::poll(fds, watch_ >= 0 ? 3 : 2, static_cast<int>(timeout.count()));
  if (ready < 0) return errno == EINTR ? Wait::TimedOut : Wait::Failed;
  if (ready == 0) return Wait::TimedOut;
  if (fds[1].revents & POLLIN) {
    uint64_t count = 0;
    if (::read(wake_, &count, sizeof count) < 0 && errno != EAGAIN) return Wait::Failed;
    return Wait::Woken;
  }
  if (fds[0].revents & (POLLERR | POLLNVAL)) return Wait::Failed;
  return Wait::Ready;
}

PtyEndpoint::Wait PtyEndpoint::WaitReadable(std::chrono::milliseconds timeout) { return WaitFor(POLLIN, timeout); }

PtyEndpoint::Wait PtyEndpoint::WaitWritable(std::chrono::milliseconds timeout) { return WaitFor(POLLOUT, timeout); }

void PtyEndpoint::Wake() {
  if (wake_ < 0) return;
  const uint64_t one = 1;
  // A full counter already wakes the waiter, so a failed write changes nothing.
  [[maybe_unused]] const ssize_t written = ::write(wake_, &one, sizeof one);
}

ssize_t PtyEndpoint::Read(uint8_t* buffer, std::size_t length) { return ::read(master_, buffer, length); }

ssize_t PtyEndpoint::Write(std::span<const uint8_t> bytes) { return ::write(master_, bytes.data(), bytes.size()); }

std::vector<bool> PtyEndpoint::TakeClientEvents() {
  std::vector<bool> events;
  if (watch_ < 0) return events;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(watch_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      if (event.mask & IN_OPEN) events.push_back(true);
      if (event.mask & IN_CLOSE) events.push_back(false);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
  return events;
}

void PtyEndpoint::ClearExclusive() {
  if (slave_ >= 0) ::ioctl(slave_, TIOCNXCL);
}

void PtyEndpoint::DiscardUnreadAnswers() {
  if (slave_ >= 0) ::tcflush(slave_, TCIFLUSH);
}

}  // namespace tidewell::emulator
