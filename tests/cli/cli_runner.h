// Runs tidewell-cli from the build folder as a child process with its output
// on pipes (or its standard output on a pseudo-terminal, as a user at a
// terminal sees it), the environment adjusted, and an optional signal once a
// line of its output appears.
#pragma once

#include <signal.h>

#include <map>
#include <string>
#include <vector>

namespace tidewell::cli_test {

struct CliRun {
  int exitCode = -1;   // -1: did not exit normally
  std::string out;     // standard output
  std::string err;     // standard error
};

struct CliOptions {
  std::map<std::string, std::string> environment;  // set or replaced; "" removes
  std::string signalAfterLine;  // when non-empty: once stdout holds this text...
  int signal = SIGINT;          // ...this signal is sent
  std::string program = "./tidewell-cli";
  // Standard output on a pseudo-terminal of kTerminalColumns columns instead
  // of a pipe; what the terminal shows, with its "\r\n" line ends, lands in
  // CliRun::out. Standard error stays a pipe.
  bool terminal = false;
};

constexpr unsigned short kTerminalColumns = 100;
constexpr unsigned short kTerminalRows = 30;

CliRun RunCli(const std::vector<std::string>& arguments, const CliOptions& options = {});

}  // namespace tidewell::cli_test
