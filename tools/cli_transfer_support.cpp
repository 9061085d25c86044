/*
 * Shared steps of the transfer commands: error lines with the program prefix, and English result
 * messages built by app::BuildResultMessage. They also cover port choice from --port or discovery,
 * password reading, a write probe of the receive folder, and Report. Report maps a finished
 * CallOutcome to a printed message and an exit code through ExitCodeForResult.
 */
#include "tools/cli_transfer_support.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "app/workflows/operation_commands.h"
#include "app/workflows/result_message.h"
#include "app/workflows/string_table.h"
#include "platform/serial_port.h"
#include "platform/transfer_codes.h"
#include "tools/cli_exit_codes.h"

namespace tidewell::cli {
namespace {

namespace fs = std::filesystem;

constexpr char kProgram[] = "tidewell-cli: ";
// Longest password line read from --password-file.
constexpr size_t kMaxPasswordLength = 255;

}  // namespace

void PrintError(const std::string& text) { std::fprintf(stderr, "%s%s\n", kProgram, text.c_str()); }

bool Quiet(const TransferSetup& setup) { return setup.verbosity == Verbosity::Quiet; }

std::string EnglishText(int base) { return app::LoadText(base, app::kEnglish); }

std::string ResultText(int result, long error, int windowKind, bool afterSend) {
  app::TransferOutcome outcome;
  outcome.result = result;
  outcome.error = error;
  outcome.windowKind = windowKind;
  outcome.afterSend = afterSend;
  return app::BuildResultMessage(outcome, app::kEnglish).shown;
}

// A --port value is only turned into a device path, with no discovery. Otherwise the first
// candidate marked chosen wins. When none is chosen, the port error and any hint are printed, and
// the returned Port has an empty path and kExitNoHandset.
Port ResolvePort(const std::string& portOption, const TransferSetup& setup) {
  if (!portOption.empty()) return {SerialPort::DevicePath(portOption)};
  const auto candidates = service::ListHandsetPorts(setup.roots.discovery);
  for (const service::PortCandidate& candidate : candidates) {
    if (candidate.chosen) return {candidate.devicePath};
  }
  PrintError(ResultText(RS_ERR_PORT, 0, 0, false));
  const std::string hint = UnlistedPortsHint(setup.roots, candidates);
  if (!hint.empty()) PrintError(hint);
  return {{}, kExitNoHandset};
}

// Only the first line is used, and a trailing CR is dropped so CRLF files work. An empty file
// gives an empty password and true. The limit applies after the CR is dropped: 255 characters
// pass, 256 fail.
bool ReadPassword(const std::string& passwordFile, std::string& password) {
  if (passwordFile.empty()) {
    password = app::kTransferPassword;
    return true;
  }
  std::ifstream in(passwordFile);
  if (!in) {
    PrintError("cannot read the password file " + passwordFile + ": " + std::strerror(errno));
    return false;
  }
  std::getline(in, password);
  if (!password.empty() && password.back() == '\r') password.pop_back();
  if (password.size() > kMaxPasswordLength) {
    PrintError("the password in " + passwordFile + " is too long");
    return false;
  }
  return true;
}

// create_directories succeeds on an existing folder. A probe file is then created with mkstemp and
// removed at once, which proves new files can be written. The error of whichever step failed goes
// into the message.
bool PrepareFolder(const std::string& folder, int windowKind) {
  std::error_code error;
  fs::create_directories(folder, error);
  std::string probe = (fs::path(folder) / ".tidewell-write-check-XXXXXX").string();
  if (!error) {
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
      error = std::error_code(errno, std::generic_category());
    } else {
      ::close(fd);
      ::unlink(probe.c_str());
    }
  }
  if (!error) return true;
  PrintError(ResultText(RS_ERR_FILEIO, error.value(), windowKind, false) + " (" + folder + ")");
  return false;
}

std::string AbsoluteFolder(const std::string& folder) {
  std::error_code error;
  const fs::path absolute = fs::absolute(folder, error);
  return error ? folder : absolute.lexically_normal().string();
}

// After a Ctrl-C, any non-normal result is reported as an abort. Normal, abort and no-selection
// print the plain message without prefix: normal goes to stdout and only when not quiet, the other
// two always go to stderr. Any other result is a prefixed error, with a numbered fallback when
// there is no text. A port error with a system error also gets the port explanation.
int Report(const CallOutcome& call, int windowKind, bool afterSend, const Port& port, const TransferSetup& setup) {
  int result = call.result;
  if (call.cancelled && result != RS_NORMAL) result = RS_ERR_ABORT;
  const std::string text = ResultText(result, call.lastError, windowKind, afterSend);
  if (result == RS_NORMAL || result == RS_ERR_ABORT || result == RS_ERR_NOSELECTDATA) {
    if (!Quiet(setup) || result != RS_NORMAL) std::fprintf(result == RS_NORMAL ? stdout : stderr, "%s\n", text.c_str());
  } else {
    PrintError(text.empty() ? "the transfer ended with result " + std::to_string(result) : text);
    if (result == RS_ERR_COM && call.lastError != 0) {
      PrintError(PortErrorExplanation(setup.roots, port.path, call.lastError));
    }
  }
  return ExitCodeForResult(result, call.lastError);
}

}  // namespace tidewell::cli
