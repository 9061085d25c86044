// The command line of tidewell-cli, read into one request. Options may stand
// anywhere; an argument that starts with "-" and is not an option is an error,
// never a file or folder name ("--" ends the options).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/cli_kinds.h"

namespace tidewell::cli {

enum class CliCommand { None, Ports, Receive, List, Send, Backup, Restore, Verify };

struct CliRequest {
  CliCommand command = CliCommand::None;
  const CliKind* kind = nullptr;
  std::string folder;               // receive, backup, restore, verify
  std::vector<std::string> files;   // send
  std::string port;                 // --port; empty: find the handset
  std::string passwordFile;         // --password-file
  std::string remember;             // ports --remember PORT
  std::vector<int> select;          // receive --select 1,3 (1-based, as `list` numbers them)
  std::string match;                // receive --match GLOB
  bool outlook = false;
  bool dryRun = false;              // restore --dry-run
  bool quiet = false;
  bool verbose = false;
  bool help = false;
  bool version = false;
};

struct ParsedArguments {
  std::optional<CliRequest> request;  // empty on a usage error
  std::string error;                  // what is wrong, for stderr
};

ParsedArguments ParseCliArguments(const std::vector<std::string>& arguments);

// The --help text.
std::string CliUsage();

}  // namespace tidewell::cli
