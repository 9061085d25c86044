// The exit codes of tidewell-cli, one per class of outcome, so that scripts
// can tell "plug the handset in" from "fix the permissions".
#pragma once

namespace tidewell::cli {

enum ExitCode : int {
  kExitSuccess = 0,
  kExitUsage = 1,
  kExitNoHandset = 2,
  kExitPortBusy = 3,
  kExitNoPermission = 4,
  kExitAuthentication = 5,
  kExitTimeout = 6,
  kExitLinkError = 7,
  kExitHandsetFull = 8,
  kExitFileError = 9,
  kExitNothingToTransfer = 10,
  kExitCancelled = 11,
  kExitInternalError = 12,
  kExitBackupDiffers = 13,  // verify: a file is missing, changed or extra
};

// The exit code of a transfer result; lastError is the system error behind
// it (an RS_ERR_COM from a port that would not open carries EBUSY, EACCES...).
int ExitCodeForResult(int result, int lastError);

// The table printed by --help and written in the man page.
const char* ExitCodeTable();

}  // namespace tidewell::cli
