// What every transfer command of tidewell-cli shares: the port to use, the
// password, the receive folder's check, one service call with Ctrl-C turned
// into AbortIF, and the result's message and exit code.
#pragma once

#include <cstdio>
#include <string>

#include "tools/cli_ports.h"
#include "tools/cli_progress.h"
#include "tools/cli_service_library.h"
#include "tools/cli_signal_abort.h"

namespace tidewell::cli {

struct TransferSetup {
  ServiceLibrary* service = nullptr;
  PortRoots roots;
  Verbosity verbosity = Verbosity::Normal;
  bool terminal = false;  // standard output is a terminal
};

struct Port {
  std::string path;
  int exitCode = 0;  // not kExitSuccess: no port, the reason printed
};

struct CallOutcome {
  int result = 0;
  int lastError = 0;
  bool cancelled = false;
};

// "tidewell-cli: text" on stderr.
void PrintError(const std::string& text);
bool Quiet(const TransferSetup& setup);

// The program's English text of a message id.
std::string EnglishText(int base);

// The program's English message of a transfer result.
std::string ResultText(int result, long error, int windowKind, bool afterSend);

// The port named by --port, or the handset found; the reason printed when none.
Port ResolvePort(const std::string& portOption, const TransferSetup& setup);

// The password of --password-file, or the program's own; false (reason
// printed) when the file cannot be read.
bool ReadPassword(const std::string& passwordFile, std::string& password);

// Creates the folder and proves it takes new files, before the handset is
// even asked; the reason printed when not.
bool PrepareFolder(const std::string& folder, int windowKind);

// The folder made absolute and normal; the text as given when that fails.
std::string AbsoluteFolder(const std::string& folder);

// Prints the message of a finished call and returns its exit code.
int Report(const CallOutcome& call, int windowKind, bool afterSend, const Port& port, const TransferSetup& setup);

// Runs one service call (int call(int* lastError)) with Ctrl-C turned into AbortIF.
template <typename Call>
CallOutcome RunCall(const TransferSetup& setup, Call call) {
  CallOutcome outcome;
  if (!BlockStopSignals()) PrintError("cannot take over Ctrl-C; it will end the program at once");
  AbortOnSignal watcher(setup.service->abort, Quiet(setup));
  outcome.result = call(&outcome.lastError);
  outcome.cancelled = watcher.Caught();
  return outcome;
}

}  // namespace tidewell::cli
