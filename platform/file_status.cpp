/*
 * Thin wrappers over stat and mkdir that report failure as the errno value instead of throwing.
 */
#include "platform/file_status.h"

#include <sys/stat.h>

#include <cerrno>

namespace tidewell {

FileStatus GetFileStatus(const std::filesystem::path& path) {
  FileStatus status;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    status.error = errno;
    return status;
  }
  status.exists = true;
  status.isFolder = S_ISDIR(info.st_mode);
  status.size = status.isFolder ? 0 : static_cast<uint64_t>(info.st_size);
  return status;
}

int CreateSingleFolder(const std::filesystem::path& folder) {
  // The 0777 mode is still narrowed by the process umask.
  return ::mkdir(folder.c_str(), 0777) == 0 ? 0 : errno;
}

}  // namespace tidewell
