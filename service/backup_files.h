// A backup is written under hidden part names in the backup folder and moves
// to the stores' names only once the whole backup succeeded, so a failed run
// leaves an earlier backup in that folder exactly as it was.
#pragma once

#include <filesystem>
#include <string>

namespace tidewell::service {

// The hidden name the store file `localName` is written to during a backup.
std::string BackupPartName(const std::string& localName);

// Moves every part file onto its store's name (replacing the earlier backup
// file); a store without a part file had no data, and its earlier file goes,
// so the folder holds one whole backup. RS_NORMAL, or RS_ERR_FILEIO with the
// system error in `lastError`.
int PublishBackupFiles(const std::filesystem::path& folder, int& lastError);

// Removes the part files of this process from `folder`.
void RemoveBackupParts(const std::filesystem::path& folder);
// Removes the part files that processes now dead left in `folder`.
void RemoveDeadBackupParts(const std::filesystem::path& folder);

}  // namespace tidewell::service
