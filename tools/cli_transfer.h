// The transfer commands of tidewell-cli: receive (all, or chosen from the
// handset's title list), list and send, through the service library, with
// the program's own message texts and a summary at the end.
#pragma once

#include "tools/cli_arguments.h"
#include "tools/cli_transfer_support.h"

namespace tidewell::cli {

// Exit codes (cli_exit_codes.h).
int RunReceive(const CliRequest& request, const TransferSetup& setup);
int RunList(const CliRequest& request, const TransferSetup& setup);
int RunSend(const CliRequest& request, const TransferSetup& setup);

}  // namespace tidewell::cli
