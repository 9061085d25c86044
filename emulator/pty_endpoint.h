// The emulator's end of a pseudo-terminal: the master, plus a slave
// descriptor of its own so the pty outlives every client that opens and
// closes the slave path.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>
#include <vector>

namespace tidewell::emulator {

class PtyEndpoint {
 public:
  PtyEndpoint() = default;
  ~PtyEndpoint();
  PtyEndpoint(const PtyEndpoint&) = delete;
  PtyEndpoint& operator=(const PtyEndpoint&) = delete;

  // Creates the pair and puts the slave in raw mode before anyone else can
  // open it. False with `error` filled on failure.
  bool Open(std::string& error);
  void Close();
  // Closes master and slave (the client sees the line drop); Wake() stays usable.
  void HangUp();
  bool IsOpen() const { return master_ >= 0; }
  const std::string& SlavePath() const { return slavePath_; }

  enum class Wait { Ready, TimedOut, Woken, Failed };
  // Waits for client bytes (or a Wake()).
  Wait WaitReadable(std::chrono::milliseconds timeout);
  Wait WaitWritable(std::chrono::milliseconds timeout);
  // Ends the current or next wait at once; safe from any thread.
  void Wake();

  // Non-blocking; -1 with errno on failure.
  ssize_t Read(uint8_t* buffer, std::size_t length);
  ssize_t Write(std::span<const uint8_t> bytes);

  // Opens (true) and closes (false) of the slave path by clients, in order,
  // since the last call. Empty when none, or when watching is not possible
  // (then WatchingClients() is false).
  std::vector<bool> TakeClientEvents();
  bool WatchingClients() const { return watch_ >= 0; }

  // A client's TIOCEXCL would outlive it on a pty whose slave we keep open.
  void ClearExclusive();
  // Drops answer bytes an earlier client left unread.
  void DiscardUnreadAnswers();

 private:
  Wait WaitFor(short events, std::chrono::milliseconds timeout);

  int master_ = -1;
  int slave_ = -1;
  int wake_ = -1;
  int watch_ = -1;  // inotify on the slave path
  std::string slavePath_;
};

}  // namespace tidewell::emulator
