#include "tests/cli/cli_runner.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace tidewell::cli_test {
namespace {

// A bound on every wait for output, far above any run of the suite; a stuck
// child is killed and the test fails on its exit code.
constexpr int kQuietLimitMs = 120000;

std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string text = *entry;
    const std::string name = text.substr(0, text.find('='));
    if (changes.count(name) == 0) environment.push_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (!value.empty()) environment.push_back(name + "=" + value);
  }
  return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// Where the child's standard output goes: this process reads one end, the
// child writes the other.
struct OutputEnds {
  int read = -1;
  int write = -1;
};

bool OpenPipe(OutputEnds& ends) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  ends = {fds[0], fds[1]};
  return true;
}

// A pseudo-terminal of a fixed size: this process reads the master, the child
// writes the slave. It becomes no one's controlling terminal.
bool OpenTerminal(OutputEnds& ends) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return false;
  char name[128];
  int slave = -1;
  if (::grantpt(master) == 0 && ::unlockpt(master) == 0 && ::ptsname_r(master, name, sizeof name) == 0) {
    slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  }
  const winsize size{kTerminalRows, kTerminalColumns, 0, 0};
  if (slave < 0 || ::ioctl(slave, TIOCSWINSZ, &size) != 0) {
    const int error = errno;
    if (slave >= 0) ::close(slave);
    ::close(master);
    errno = error;
    return false;
  }
  ends = {master, slave};
  return true;
}

bool OpenOutput(bool terminal, OutputEnds& ends) { return terminal ? OpenTerminal(ends) : OpenPipe(ends); }

}  // namespace

CliRun RunCli(const std::vector<std::string>& arguments, const CliOptions& options) {
  CliRun run;
  OutputEnds out;
  OutputEnds err;
  if (!OpenOutput(options.terminal, out)) {
    run.err = std::string("no ") + (options.terminal ? "pseudo-terminal" : "pipe") + ": " + std::strerror(errno);
    return run;
  }
  if (!OpenPipe(err)) {
    run.err = std::string("no pipe: ") + std::strerror(errno);
    ::close(out.read);
    ::close(out.write);
    return run;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);
  std::vector<std::string> argv = {options.program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<std::string> envp = Environment(options.environment);
  auto argPointers = Pointers(argv);
  auto envPointers = Pointers(envp);
  pid_t pid = -1;
  const int spawned =
      ::posix_spawn(&pid, options.program.c_str(), &actions, nullptr, argPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  // Only the child holds the writing ends now: their last close, when it
  // exits, is the end of its output.
  ::close(out.write);
  ::close(err.write);
  if (spawned != 0) {
    ::close(out.read);
    ::close(err.read);
    return run;
  }
  bool signalled = options.signalAfterLine.empty();
  pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    const int ready = ::poll(fds, 2, kQuietLimitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      ::kill(pid, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      // A pipe gives 0 at its end; a terminal's master gives EIO once its
      // slave is closed and what was written to it has been read.
      if (got <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
        continue;
      }
      (i == 0 ? run.out : run.err).append(buffer, static_cast<size_t>(got));
    }
    if (!signalled && run.out.find(options.signalAfterLine) != std::string::npos) {
      ::kill(pid, options.signal);
      signalled = true;
    }
  }
  for (pollfd& fd : fds) {
    if (fd.fd >= 0) ::close(fd.fd);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace tidewell::cli_test
