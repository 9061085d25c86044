#include "service/backup_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>

#include "platform/result_codes.h"
#include "service/dead_part_files.h"
#include "service/object_catalogue.h"

namespace tidewell::service {
namespace {

namespace fs = std::filesystem;

// Shares the form of the received files' part names, ".ferrant-<pid>-...",
// so that the leftovers of a dead process are recognised alike.
constexpr char kPartPrefix[] = ".ferrant-";
constexpr char kBackupInfix[] = "-backup-";
constexpr char kPartSuffix[] = ".part";

}  // namespace

std::string BackupPartName(const std::string& localName) {
  return kPartPrefix + std::to_string(::getpid()) + kBackupInfix + localName + kPartSuffix;
}

int PublishBackupFiles(const fs::path& folder, int& lastError) {
  for (const BackupStore& store : BackupStores()) {
    const fs::path part = folder / BackupPartName(store.localName);
    const fs::path final = folder / store.localName;
    // rename replaces the name itself, never what a link there points to.
    int error = ::rename(part.c_str(), final.c_str()) == 0 ? 0 : errno;
    if (error == ENOENT) error = ::unlink(final.c_str()) == 0 || errno == ENOENT ? 0 : errno;
    if (error != 0) {
      lastError = error;
      return RS_ERR_FILEIO;
    }
  }
  return RS_NORMAL;
}

void RemoveBackupParts(const fs::path& folder) {
  for (const BackupStore& store : BackupStores()) {
    ::unlink((folder / BackupPartName(store.localName)).c_str());
  }
}

void RemoveDeadBackupParts(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;  // the engine reports a folder it cannot write into
  RemoveDeadPartFiles(fd);
  ::close(fd);
}

}  // namespace tidewell::service
