/*
 * Runs the quick backup, restore and dry-run commands. RunBackup and RunRestore first check the
 * folder. RunQuick then resolves the port and password, hands Ctrl-C to the run, drives
 * CQuickSequence with a CliQuickHost and maps how the run ended to an exit code. A completed
 * backup then also writes the folder's manifest. RunRestorePreview drives the same sequence with a
 * CliRestorePreview host and an empty TransferSetup, so nothing connects.
 */
#include "tools/cli_quick_commands.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/workflows/message_ids.h"
#include "app/workflows/quick_folder_choice.h"
#include "app/workflows/quick_sequence.h"
#include "app/workflows/quick_steps.h"
#include "tools/cli_exit_codes.h"
#include "tools/cli_manifest.h"
#include "tools/cli_quick_host.h"
#include "tools/cli_restore_preview.h"

namespace tidewell::cli {
namespace {

namespace fs = std::filesystem;
using app::QuickRunEnd;

// A failed check of the files or folders is the computer's side, except
// when the program itself could not go on.
int CheckerExitCode(int lastErrorId) {
  // Only the program's internal-error message counts as the program's fault; every other checker
  // message, or none (0), is a file error.
  return lastErrorId == app::kInternalErrorString ? kExitInternalError : kExitFileError;
}

// A completed backup whose every kind was empty (EmptyCount reaching kQuickAllCounted) still ends
// as nothing to transfer; a completed restore is always success. TransferEnded takes the code the
// host kept from the failed step.
int ExitCodeOfEnd(QuickRunEnd end, const app::CQuickSequence& sequence, const CliQuickHost& host, int action) {
  switch (end) {
    case QuickRunEnd::Completed:
      return !app::IsQuickRestore(action) && sequence.EmptyCount() >= app::kQuickAllCounted ? kExitNothingToTransfer
                                                                                             : kExitSuccess;
    case QuickRunEnd::NothingToSend: return kExitNothingToTransfer;
    case QuickRunEnd::Cancelled: return kExitCancelled;
    case QuickRunEnd::CheckerFailed: return CheckerExitCode(host.LastErrorId());
    case QuickRunEnd::TransferEnded: return host.TransferExitCode();
  }
  // Reached only when end holds a value outside the listed cases.
  return kExitInternalError;
}

// The folder must not hold a backup already: the program's own rule, and a
// manifest left by an earlier run counts too.
int BackupFolderMessage(const std::string& folder) {
  // The program's own folder message wins; a manifest from an earlier run is checked only after it
  // passes. With the error_code, a failed lookup counts as no manifest instead of throwing.
  if (const int message = app::QuickBackupFolderMessage(folder); message != 0) return message;
  std::error_code error;
  return fs::exists(fs::path(folder) / kManifestName, error) ? app::kQuickBackupPresentString : 0;
}

bool IsFolder(const std::string& folder) {
  std::error_code error;
  // An unreadable path counts as not a folder rather than throwing.
  return fs::is_directory(folder, error);
}

app::QuickRunSettings SettingsOf(int action, const std::string& folder, const TransferSetup& setup) {
  app::QuickRunSettings settings;
  settings.action = action;
  settings.folder = folder;
  // Without a service (the dry run) the entry points stay as QuickRunSettings has them.
  if (setup.service != nullptr) {
    settings.lpGetObjectIF = setup.service->get;
    settings.lpPutObjectIF = setup.service->put;
  }
  return settings;
}

// The port and password of a run; kExitSuccess when both are there.
int Connection(const CliRequest& request, const TransferSetup& setup, Port& port, std::string& password) {
  // A port failure returns its own exit code before the password file is read.
  port = ResolvePort(request.port, setup);
  if (port.exitCode != kExitSuccess) return port.exitCode;
  return ReadPassword(request.passwordFile, password) ? kExitSuccess : kExitFileError;
}

int RunQuick(int action, const std::string& folder, const CliRequest& request, const TransferSetup& setup) {
  Port port;
  std::string password;
  if (const int code = Connection(request, setup, port, password); code != kExitSuccess) return code;
  // From here Ctrl-C waits to be taken: between steps by the sequence, during one by AbortIF.
  if (!BlockStopSignals()) PrintError("cannot take over Ctrl-C; it will end the program at once");
  // Printed after signals are blocked, so Ctrl-C from here on is counted rather than ending the
  // program.
  if (!Quiet(setup)) {
    std::printf(app::IsQuickRestore(action) ? "Restoring the handset (port %s) from %s\n"
                                            : "Backing up the handset (port %s) into %s\n",
                port.path.c_str(), folder.c_str());
  }
  // The host keeps a reference to setup, which the caller keeps alive past Run.
  CliQuickHost host(setup, port, password);
  app::CQuickSequence sequence(SettingsOf(action, folder, setup), host);
  const QuickRunEnd end = sequence.Run();
  const int code = ExitCodeOfEnd(end, sequence, host, action);
  // Only a completed backup gets a manifest, including one that ends as nothing to transfer; that
  // code is then kept.
  if (app::IsQuickRestore(action) || end != QuickRunEnd::Completed) return code;
  // A manifest that cannot be written turns the whole run into a file error, even after every
  // transfer succeeded.
  if (const std::string failure = WriteManifest(folder); !failure.empty()) {
    PrintError("cannot write the manifest: " + failure);
    return kExitFileError;
  }
  if (!Quiet(setup)) std::printf("Manifest written: %s\n", (fs::path(folder) / kManifestName).c_str());
  return code;
}

}  // namespace

int RunBackup(const CliRequest& request, const TransferSetup& setup) {
  const std::string folder = AbsoluteFolder(request.folder);
  // The folder is checked before PrepareFolder, so a folder already holding a backup is refused as
  // a usage error without being touched.
  if (const int message = BackupFolderMessage(folder); message != 0) {
    PrintError(EnglishText(message) + " (" + folder + ")");
    return kExitUsage;
  }
  if (!PrepareFolder(folder, 0)) return kExitFileError;
  // --outlook picks the Outlook variant of the backup action.
  return RunQuick(request.outlook ? app::QUICK_BACKUP_OUTLOOK : app::QUICK_BACKUP, folder, request, setup);
}

int RunRestore(const CliRequest& request, const TransferSetup& setup) {
  const std::string folder = AbsoluteFolder(request.folder);
  // A restore needs an existing folder; nothing is created for it.
  if (!IsFolder(folder)) {
    PrintError("no such folder: " + folder);
    return kExitFileError;
  }
  return RunQuick(app::QUICK_RESTORE, folder, request, setup);
}

int RunRestorePreview(const CliRequest& request) {
  const std::string folder = AbsoluteFolder(request.folder);
  if (!IsFolder(folder)) {
    PrintError("no such folder: " + folder);
    return kExitFileError;
  }
  CliRestorePreview preview(folder);
  // An empty TransferSetup has no service, so the settings carry no entry points; the preview host
  // never calls them.
  app::CQuickSequence sequence(SettingsOf(app::QUICK_RESTORE, folder, TransferSetup{}), preview);
  // The preview host never cancels and its every transfer succeeds, so Cancelled and TransferEnded
  // do not arise here and fall to the internal-error default.
  switch (sequence.Run()) {
    case QuickRunEnd::Completed:
      if (!request.quiet) {
        std::printf("Dry run: %zu files of %zu kinds would be sent; nothing was sent.\n", preview.Files(),
                    preview.Kinds());
      }
      return kExitSuccess;
    case QuickRunEnd::NothingToSend: return kExitNothingToTransfer;
    case QuickRunEnd::CheckerFailed: return CheckerExitCode(preview.LastErrorId());
    default: return kExitInternalError;
  }
}

}  // namespace tidewell::cli
