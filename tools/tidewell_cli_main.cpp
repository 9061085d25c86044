// tidewell-cli: the command-line front end. Finds the handset, receives, lists,
// sends, backs up and restores through libFerrant.so with the program's own
// message texts, verifies backups, and ends with an exit code per class of
// outcome (--help lists them).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/cli_arguments.h"
#include "tools/cli_exit_codes.h"
#include "tools/cli_ports.h"
#include "tools/cli_quick_commands.h"
#include "tools/cli_service_library.h"
#include "tools/cli_transfer.h"
#include "tools/cli_verify.h"

using namespace tidewell::cli;

namespace {

// --quiet takes precedence over --verbose when both are given.
tidewell::cli::Verbosity VerbosityOf(const CliRequest& request) {
  if (request.quiet) return Verbosity::Quiet;
  return request.verbose ? Verbosity::Verbose : Verbosity::Normal;
}

// setup.service points at this local library, so every command is run and returns before service
// goes out of scope. A library that cannot be loaded ends with kExitInternalError before any
// command runs.
int RunTransfer(const CliRequest& request) {
  ServiceLibrary service;
  if (!service.Load()) {
    std::fprintf(stderr, "tidewell-cli: %s\n", service.Error().c_str());
    return kExitInternalError;
  }
  TransferSetup setup;
  setup.service = &service;
  setup.roots = SystemPortRoots();
  setup.verbosity = VerbosityOf(request);
  setup.terminal = ::isatty(STDOUT_FILENO) == 1;
  switch (request.command) {
    case CliCommand::Receive:
      return RunReceive(request, setup);
    case CliCommand::List:
      return RunList(request, setup);
    case CliCommand::Send:
      return RunSend(request, setup);
    case CliCommand::Backup:
      return RunBackup(request, setup);
    case CliCommand::Restore:
      return RunRestore(request, setup);
    default:
      return kExitUsage;
  }
}

}  // namespace

// Order: a parse error gives kExitUsage, then --help and --version are answered before any command
// runs. Ports, verify and a restore dry run are handled without loading the service; everything
// else goes through RunTransfer.
int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const ParsedArguments parsed = ParseCliArguments(arguments);
  if (!parsed.request) {
    std::fprintf(stderr, "tidewell-cli: %s\nRun \"tidewell-cli --help\" for the commands and options.\n",
                 parsed.error.c_str());
    return kExitUsage;
  }
  const CliRequest& request = *parsed.request;
  if (request.help) {
    std::fputs(CliUsage().c_str(), stdout);
    return kExitSuccess;
  }
  if (request.version) {
    std::printf("tidewell-cli %s\n", TIDEWELL_VERSION_TEXT);
    return kExitSuccess;
  }
  if (request.command == CliCommand::Ports) {
    const PortRoots roots = SystemPortRoots();
    // With --remember the port is stored instead of the ports being listed.
    if (!request.remember.empty()) return RememberPort(roots, request.remember, stdout);
    return RunPorts(roots, stdout);
  }
  // These two need neither the service nor a handset.
  if (request.command == CliCommand::Verify) return RunVerify(request.folder, VerbosityOf(request));
  if (request.command == CliCommand::Restore && request.dryRun) return RunRestorePreview(request);
  return RunTransfer(request);
}
