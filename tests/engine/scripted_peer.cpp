/*
 * Implements a scripted serial peer for engine tests. The constructor opens a raw pseudo-terminal,
 * keeps its slave path for the engine, and starts a thread that works the master side step by
 * step. Each step expects an exact request, then may wait, hang up, or write its reply in chunks.
 * Failures are stored under the mutex with a hex diff, and Finish collects them with any leftover
 * bytes. An eventfd lets the destructor wake the thread before joining.
 */
#include "tests/engine/scripted_peer.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace wirelet::test {
namespace {

// How long the peer waits for each request before it gives up.
constexpr int kRequestWaitMs = 10'000;

}  // namespace

// Two-digit uppercase hex, space-separated, with a line break before every sixteenth byte; empty
// input gives an empty string.
std::string Hex(const Bytes& bytes) {
  std::string out;
  char two[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    if (i > 0) out += (i % 16 == 0) ? "\n" : " ";
    out += two;
  }
  return out;
}

// The offset is where the bytes first differ, or the shorter length when one is a prefix: 01 02 03
// against 01 02 gives 2.
std::string HexDiff(const Bytes& expected, const Bytes& actual) {
  size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return "first difference at offset " + std::to_string(at) + "\nexpected (" + std::to_string(expected.size()) +
         " bytes):\n" + Hex(expected) + "\nactual (" + std::to_string(actual.size()) + " bytes):\n" + Hex(actual);
}

ScriptedPeer::ScriptedPeer(std::vector<Step> steps) : steps_(std::move(steps)) {
  termios raw{};
  // A raw terminal, so no echo, CR/LF translation or line buffering alters bytes between engine
  // and peer.
  cfmakeraw(&raw);
  char name[256] = {};
  if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) {
    Fail("openpty failed");
    // done_ is set without a thread, so Finish returns at once with this failure.
    done_ = true;
    return;
  }
  path_ = name;
  stopFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  // Non-blocking, so reads and writes return EAGAIN instead of stalling; poll does the waiting,
  // alongside the stop eventfd.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  thread_ = std::thread([this] { Run(); });
}

ScriptedPeer::~ScriptedPeer() {
  if (stopFd_ >= 0) {
    // Makes the eventfd readable, ending any poll in ReadExactly or WriteAll so the join need not
    // wait out the ten seconds.
    const uint64_t one = 1;
    (void)write(stopFd_, &one, sizeof one);
  }
  if (thread_.joinable()) thread_.join();
  // master_ is already -1 if a hang-up step closed it.
  if (master_ >= 0) close(master_);
  if (slave_ >= 0) close(slave_);
  if (stopFd_ >= 0) close(stopFd_);
}

void ScriptedPeer::Fail(std::string what) {
  std::lock_guard lock(mutex_);
  failures_.push_back(std::move(what));
}

bool ScriptedPeer::ReadExactly(Bytes& out, size_t count) {
  out.clear();
  while (out.size() < count) {
    pollfd fds[2] = {{master_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
    // A timeout, a poll error or the stop signal ends the read.
    if (poll(fds, 2, kRequestWaitMs) <= 0 || fds[1].revents != 0) return false;
    uint8_t buffer[4096];
    // Reads no more than still needed, so a later request's bytes stay queued for the next step.
    const ssize_t got = read(master_, buffer, std::min(sizeof buffer, count - out.size()));
    if (got > 0) {
      out.insert(out.end(), buffer, buffer + got);
    } else if (got < 0 && errno != EAGAIN && errno != EINTR) {
      return false;
    }
  }
  return true;
}

bool ScriptedPeer::WriteAll(const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t put = write(master_, data + done, size - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    // When the terminal cannot take more, waits for POLLOUT under the same timeout and stop
    // signal.
    if (put < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd fds[2] = {{master_, POLLOUT, 0}, {stopFd_, POLLIN, 0}};
    if (poll(fds, 2, kRequestWaitMs) <= 0 || fds[1].revents != 0) return false;
  }
  return true;
}

void ScriptedPeer::Run() {
  for (size_t index = 0; index < steps_.size(); ++index) {
    const Step& step = steps_[index];
    Bytes got;
    // The full expected size is read first, so a short request reports 'incomplete' and a wrong
    // one 'differs'; either ends the script.
    if (!ReadExactly(got, step.expect.size())) {
      Fail("step " + std::to_string(index) + ": request incomplete\n" + HexDiff(step.expect, got));
      break;
    }
    if (got != step.expect) {
      Fail("step " + std::to_string(index) + ": request differs\n" + HexDiff(step.expect, got));
      break;
    }
    {
      std::lock_guard lock(mutex_);
      // Counts a step as used once its request matched, before its reply goes out.
      used_ = index + 1;
    }
    if (step.delay.count() > 0) std::this_thread::sleep_for(step.delay);
    // Closing the master drops the line for the engine; with master_ at -1 Finish skips its
    // leftover check.
    if (step.hangUp) {
      close(master_);
      master_ = -1;
      break;
    }
    size_t offset = 0;
    size_t piece = 0;
    while (offset < step.reply.size()) {
      size_t size = step.reply.size() - offset;
      // The last chunk size repeats for the rest: a 10-byte reply with chunks {3, 4} goes out as
      // 3, 4, 3.
      if (!step.chunks.empty()) size = std::min(size, step.chunks[std::min(piece, step.chunks.size() - 1)]);
      if (!WriteAll(step.reply.data() + offset, size)) {
        Fail("step " + std::to_string(index) + ": reply could not be written");
        break;
      }
      offset += size;
      ++piece;
    }
  }
  {
    std::lock_guard lock(mutex_);
    done_ = true;
  }
  finished_.notify_all();
}

std::vector<std::string> ScriptedPeer::Finish(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // On timeout done_ stays false, and the message below reports how many steps were used.
  finished_.wait_for(lock, timeout, [this] { return done_; });
  std::vector<std::string> failures = failures_;
  int unread = 0;
  // FIONREAD counts bytes the engine sent after the last step; a single read collects them for the
  // failure text.
  if (done_ && master_ >= 0 && ioctl(master_, FIONREAD, &unread) == 0 && unread > 0) {
    Bytes extra;
    extra.resize(static_cast<size_t>(unread));
    const ssize_t got = read(master_, extra.data(), extra.size());
    extra.resize(got > 0 ? static_cast<size_t>(got) : 0);
    failures.push_back("unexpected bytes after the script:\n" + Hex(extra));
  }
  if (!done_) {
    failures.push_back("script did not finish: " + std::to_string(used_) + " of " + std::to_string(steps_.size()) +
                       " steps used");
  }
  return failures;
}

// The lock gives a count consistent with Run's update while the script is still running.
size_t ScriptedPeer::StepsUsed() {
  std::lock_guard lock(mutex_);
  return used_;
}

}  // namespace wirelet::test
