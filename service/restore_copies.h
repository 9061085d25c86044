// A restore hands the engine working copies of the backup files: the engine
// removes the files it restored, and the user's backup must stay intact.
#pragma once

#include <filesystem>

namespace tidewell::service {

std::filesystem::path RestoreCopiesFolder();

// Links (or, across file systems, copies) every backup store file found in
// `backupFolder` into RestoreCopiesFolder(). RS_NORMAL, or RS_ERR_FILEIO with
// the system error in `lastError`.
int MakeRestoreCopies(const std::filesystem::path& backupFolder, int& lastError);

void RemoveRestoreCopies();

}  // namespace tidewell::service
