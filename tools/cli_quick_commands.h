// "backup DIR" and "restore DIR": the program's quick backup and restore of
// the nine kinds, run by CQuickSequence with the command line as its host;
// a backup ends by writing its manifest (cli_manifest.h).
#pragma once

#include "tools/cli_arguments.h"
#include "tools/cli_transfer_support.h"

namespace tidewell::cli {

// Exit codes (cli_exit_codes.h).
int RunBackup(const CliRequest& request, const TransferSetup& setup);
int RunRestore(const CliRequest& request, const TransferSetup& setup);
// restore --dry-run: needs neither the service nor a handset.
int RunRestorePreview(const CliRequest& request);

}  // namespace tidewell::cli
