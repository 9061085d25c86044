// "tidewell-cli verify DIR": checks a backup against the manifest its backup
// wrote, and names every file that is missing, changed (size or SHA-256) or
// extra in the kind folders.
#pragma once

#include <string>

#include "tools/cli_progress.h"

namespace tidewell::cli {

// kExitSuccess only when every file matches; kExitBackupDiffers when any
// differs; kExitFileError when the manifest or a file cannot be read.
int RunVerify(const std::string& folder, Verbosity verbosity);

}  // namespace tidewell::cli
