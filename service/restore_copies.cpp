/*
 * Builds and removes the restore folder under the work folder. MakeRestoreCopies first clears any
 * old folder, then links or copies each backup store file present in the source folder.
 * RemoveRestoreCopies deletes the folder and ignores any errors.
 */
#include "service/restore_copies.h"

#include <cerrno>
#include <system_error>

#include "platform/result_codes.h"
#include "platform/state_folder.h"
#include "service/object_catalogue.h"

namespace tidewell::service {

namespace fs = std::filesystem;

fs::path RestoreCopiesFolder() { return WorkFolder() / "restore"; }

int MakeRestoreCopies(const fs::path& backupFolder, int& lastError) {
  if (WorkFolder().empty()) {
    lastError = ENOENT;
    return RS_ERR_FILEIO;
  }
  std::error_code error;
  // Starting from an empty folder means no store file from an earlier restore is left over, and
  // create_hard_link never meets a name that already exists.
  RemoveRestoreCopies();
  fs::create_directories(RestoreCopiesFolder(), error);
  for (const BackupStore& store : BackupStores()) {
    if (error) break;
    const fs::path source = backupFolder / store.localName;
    if (!fs::is_regular_file(source, error)) {
      error.clear();  // a store without a backup file is the engine's to report
      continue;
    }
    const fs::path copy = RestoreCopiesFolder() / store.localName;
    fs::create_hard_link(source, copy, error);
    if (error) {
      error.clear();
      fs::copy_file(source, copy, error);
    }
  }
  if (!error) return RS_NORMAL;
  lastError = error.value();
  return RS_ERR_FILEIO;
}

void RemoveRestoreCopies() {
  if (WorkFolder().empty()) return;  // no transfer runs: there are no copies of it
  std::error_code ignored;
  fs::remove_all(RestoreCopiesFolder(), ignored);
}

}  // namespace tidewell::service
