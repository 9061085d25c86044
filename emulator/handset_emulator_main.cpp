// handset-emulator: serves a store folder as a handset on a new pty, prints
// the pty path as its first line and runs until SIGINT/SIGTERM or the end of
// its standard input.
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "emulator/handset_emulator.h"
#include "emulator/handset_registration.h"

namespace {

using tidewell::emulator::EmulatorConfig;
using tidewell::emulator::HandsetEmulator;
using tidewell::emulator::HandsetRegistration;

// Exit codes: 0 after a normal end or --help, 1 when setup or waiting fails, and 2 for unusable
// arguments, in which case the usage text goes to stderr.
constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

const char kUsage[] =
    "Usage: handset-emulator --store DIR [--password TEXT] [--answer-password TEXT]\n"
    "                        [--max-packet N] [--rate BYTES_PER_S] [--register]\n"
    "\n"
    "Serves DIR as a handset's object store over OBEX on a new pseudo-terminal.\n"
    "The first line printed is the pty path to open. Runs until SIGINT, SIGTERM\n"
    "or the end of standard input.\n"
    "\n"
    "  --store DIR             the handset's object store (must exist)\n"
    "  --password TEXT         password the client's digest is checked against (default 5863)\n"
    "  --answer-password TEXT  password used to answer the client's challenge (default: --password)\n"
    "  --max-packet N          maximum packet length announced, 1 to 65535 (default 4096)\n"
    "  --rate BYTES_PER_S      answer no faster than this (1000000 is about USB full speed;\n"
    "                          default unlimited)\n"
    "  --register              register as a virtual handset in $XDG_RUNTIME_DIR/tidewell/handsets/\n"
    "  --help                  show this text\n";

// The emulator settings plus two flags that main acts on itself; help stops argument checking as
// soon as it is seen.
struct Options {
  EmulatorConfig config;
  bool registerHandset = false;
  bool help = false;
};

// Accepts only a whole decimal string in 1..65535: "4096" gives 4096, while "4096k" (parsing stops
// at 'k'), "70000", "0" and "" give nullopt.
std::optional<uint16_t> ParsePacketLength(const std::string& text) {
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

// Applies the same whole-string rule to a 64-bit value; zero is refused, so an unlimited rate
// comes only from leaving --rate out.
std::optional<uint64_t> ParseRate(const std::string& text) {
  uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value == 0) return std::nullopt;
  return value;
}

// False with a message on stderr when the arguments are not usable.
bool ParseArguments(int argc, char** argv, Options& options) {
  // --store is the only required argument; it is checked after the loop, so it may appear anywhere
  // on the line.
  bool haveStore = false;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // Takes the next argv entry by advancing i, so the loop never treats an option's value as an
    // argument; an option given last on the line is reported as needing a value.
    const auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        std::cerr << "handset-emulator: " << argument << " needs a value\n";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string text;
    // Returns at once, so arguments after --help, even unknown ones, are not checked and a missing
    // --store is not reported.
    if (argument == "--help" || argument == "-h") {
      options.help = true;
      return true;
    } else if (argument == "--register") {
      options.registerHandset = true;
    } else if (argument == "--store") {
      if (!value(text)) return false;
      options.config.store = text;
      haveStore = true;
    } else if (argument == "--password") {
      // Options may repeat; each later value overwrites the earlier one.
      if (!value(options.config.password)) return false;
    } else if (argument == "--answer-password") {
      if (!value(text)) return false;
      options.config.answerPassword = text;
    } else if (argument == "--max-packet") {
      if (!value(text)) return false;
      const auto length = ParsePacketLength(text);
      if (!length) {
        std::cerr << "handset-emulator: --max-packet must be 1 to 65535, not \"" << text << "\"\n";
        return false;
      }
      options.config.maxPacket = *length;
    } else if (argument == "--rate") {
      if (!value(text)) return false;
      const auto rate = ParseRate(text);
      if (!rate) {
        std::cerr << "handset-emulator: --rate must be a number of bytes per second above 0, not \"" << text << "\"\n";
        return false;
      }
      options.config.transport.bytesPerSecond = *rate;
    } else {
      std::cerr << "handset-emulator: unknown argument \"" << argument << "\"\n";
      return false;
    }
  }
  if (!haveStore) {
    std::cerr << "handset-emulator: --store DIR is required\n";
    return false;
  }
  return true;
}

// Blocks until SIGINT/SIGTERM arrives or standard input ends.
bool WaitForEnd(int signals) {
  // Once standard input proves unreadable it is polled with no events, and only the signalfd can
  // end the wait.
  bool watchInput = true;
  char buffer[512];
  for (;;) {
    // Rebuilt on every pass so that a change to watchInput takes effect on the next poll.
    pollfd fds[2] = {{signals, POLLIN, 0}, {STDIN_FILENO, static_cast<short>(watchInput ? POLLIN : 0), 0}};
    if (::poll(fds, 2, -1) < 0) {
      // SIGINT and SIGTERM are blocked, so an EINTR here comes from some other signal and the poll
      // is simply retried.
      if (errno == EINTR) continue;
      std::perror("handset-emulator: poll");
      return false;
    }
    // The signal is left unread on the fd; any pending SIGINT or SIGTERM counts as a clean end.
    if (fds[0].revents & POLLIN) return true;
    // Input is read and discarded; only end of file (read returning 0), such as a parent closing
    // its end of a pipe, ends the wait.
    if (fds[1].revents & (POLLIN | POLLHUP | POLLERR)) {
      const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (got == 0) return true;
      if (got < 0 && errno != EINTR && errno != EAGAIN) watchInput = false;  // unreadable input: rely on signals
    }
    // POLLNVAL means standard input is not an open descriptor, so only signals can end the wait.
    if (fds[1].revents & POLLNVAL) watchInput = false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  options.config.keepRecords = false;  // a long demo run would otherwise keep every byte it moved
  if (!ParseArguments(argc, argv, options)) {
    std::cerr << kUsage;
    return kExitUsage;
  }
  if (options.help) {
    std::cout << kUsage;
    return kExitOk;
  }

  // Signals go to the signalfd only; the serving thread inherits the mask.
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGINT);
  sigaddset(&mask, SIGTERM);
  // Without this block the signals would be delivered normally instead of being queued on the
  // signalfd.
  if (::pthread_sigmask(SIG_BLOCK, &mask, nullptr) != 0) return kExitFailure;
  // Whoever reads the first line may close the pipe afterwards.
  ::signal(SIGPIPE, SIG_IGN);
  const int signals = ::signalfd(-1, &mask, SFD_CLOEXEC);
  if (signals < 0) {
    std::perror("handset-emulator: signalfd");
    return kExitFailure;
  }

  // From here on, every failure path must also close the signalfd.
  HandsetEmulator emulator(options.config);
  if (!emulator.Start()) {
    std::cerr << "handset-emulator: " << emulator.LastError() << "\n";
    ::close(signals);
    return kExitFailure;
  }
  HandsetRegistration registration;
  if (options.registerHandset) {
    std::string error;
    // The process id in the link name lets several emulators register side by side in the same
    // folder.
    const std::string name = "emulator-" + std::to_string(::getpid());
    // DefaultFolder() is empty when XDG_RUNTIME_DIR is unusable; Register then fails with a
    // message, and the already running emulator is stopped before exiting.
    if (!registration.Register(HandsetRegistration::DefaultFolder(), name, emulator.PortPath(), error)) {
      std::cerr << "handset-emulator: " << error << "\n";
      emulator.Stop();
      ::close(signals);
      return kExitFailure;
    }
  }
  // std::endl flushes, so a reader waiting on a pipe gets the path at once, and only after any
  // registration has succeeded.
  std::cout << emulator.PortPath() << std::endl;
  // Goes to stderr so that stdout carries only the pty path.
  if (options.registerHandset) std::cerr << "registered as " << registration.LinkPath().string() << "\n";

  // False only when poll itself fails.
  const bool clean = WaitForEnd(signals);
  // Removes the link before the emulator stops; this does nothing when --register was not given.
  registration.Unregister();
  emulator.Stop();
  ::close(signals);
  return clean ? kExitOk : kExitFailure;
}
