/*
 * Turns a transfer result into one of the tool's exit codes, using the system error behind a port
 * failure to tell a busy port, a permission problem and a missing device apart. It also holds the
 * exit-code table text shown by --help.
 */
#include "tools/cli_exit_codes.h"

#include <cerrno>

#include "platform/transfer_codes.h"

namespace tidewell::cli {
namespace {

// Only reached for RS_ERR_COM. Any errno not named here counts as a plain link error.
int ExitCodeForPortError(int lastError) {
  switch (lastError) {
    case EBUSY:
      return kExitPortBusy;
    case EACCES:
    case EPERM:
      return kExitNoPermission;
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return kExitNoHandset;
    default:
      return kExitLinkError;
  }
}

}  // namespace

// RS_ERR_PORT always means no handset, whatever lastError holds. Any result code not listed here
// becomes an internal error.
int ExitCodeForResult(int result, int lastError) {
  switch (result) {
    case RS_NORMAL:
      return kExitSuccess;
    case RS_ERR_PORT:
      return kExitNoHandset;
    case RS_ERR_COM:
      return ExitCodeForPortError(lastError);
    case RS_ERR_AUTHORITY:
    case RS_ERR_UNAUTHORIZED:
    case RS_ERR_PASS:
      return kExitAuthentication;
    case RS_ERR_TIMEOUT:
      return kExitTimeout;
    case RS_ERR_ANALYSIS:
    case RS_ERR_BADREQ:
    case RS_ERR_FORBIDDEN:
    case RS_ERR_DBLOCK:
    case RS_ERR_UNKNOWN_ERRCODE:
      return kExitLinkError;
    case RS_ERR_DBFULL:
      return kExitHandsetFull;
    case RS_ERR_FILEIO:
      return kExitFileError;
    case RS_ERR_NOSELECTDATA:
      return kExitNothingToTransfer;
    case RS_ERR_ABORT:
      return kExitCancelled;
    default:
      return kExitInternalError;
  }
}

// Each number and meaning in this text must match the ExitCode enum; change both together.
const char* ExitCodeTable() {
  return "  0  success\n"
         "  1  usage error (unknown option, missing argument)\n"
         "  2  no handset found, or the port named is not there\n"
         "  3  the port is busy (held by another program, such as ModemManager)\n"
         "  4  no permission to open the port\n"
         "  5  authentication with the handset failed\n"
         "  6  the handset stopped answering (time-out)\n"
         "  7  communication error on the link\n"
         "  8  the handset is full\n"
         "  9  a file could not be read or written\n"
         " 10  nothing to transfer\n"
         " 11  cancelled (Ctrl-C)\n"
         " 12  internal error (the service library could not be used)\n"
         " 13  verify: the backup differs from its manifest (missing, changed or extra files)\n";
}

}  // namespace tidewell::cli
