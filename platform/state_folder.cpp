/*
 * Chooses the folder the program writes to by falling back step by step: an absolute
 * XDG_STATE_HOME, then an absolute HOME, then the home named in the password database, then a
 * per-user folder in the temporary folder. Only that last choice is created here and checked by
 * OpenPrivateFolder for type, owner and write bits before it is returned.
 */
#include "platform/state_folder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace tidewell {
namespace {

namespace fs = std::filesystem;

constexpr char kStateFolderName[] = "tidewell";
constexpr char kTempStatePrefix[] = "tidewell-";
constexpr mode_t kPrivateMode = 0700;
// O_DIRECTORY makes open fail on anything but a folder, and O_NOFOLLOW makes it fail when the last
// component is a symbolic link.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// getpwuid_r's buffer: the size the system suggests, grown on ERANGE up to a bound.
constexpr size_t kPasswordBufferSize = 16384;
// Doubling from 16384 reaches this 1 MiB bound after six steps, and the loop stops there.
constexpr size_t kPasswordBufferLimit = 1 << 20;

fs::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};  // XDG: relative values are ignored
  return value;
}

fs::path StateFolderInHome(const fs::path& home) { return home / ".local" / "state" / kStateFolderName; }

std::string PasswordHomeEntry() {
  const long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system suggests no size.
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : kPasswordBufferSize);
  passwd entry {};
  passwd* found = nullptr;
  int error = 0;
  while ((error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < kPasswordBufferLimit) {
    buffer.resize(buffer.size() * 2);
  }
  // A user with no entry gives error 0 with found still null.
  if (error != 0 || found == nullptr || entry.pw_dir == nullptr) return {};
  return entry.pw_dir;
}

}  // namespace

fs::path UserStateFolder() {
  fs::path base = FromEnvironment("XDG_STATE_HOME");
  if (base.empty()) {
    const fs::path home = FromEnvironment("HOME");
    if (home.empty()) return {};
    base = home / ".local" / "state";
  }
  return base / kStateFolderName;
}

fs::path AccountHome() {
  const fs::path home = PasswordHomeEntry();
  // Service accounts often name a home that does not exist ("/nonexistent").
  struct stat info {};
  // stat follows links, so a home that is a symbolic link to a folder is accepted.
  if (!home.is_absolute() || ::stat(home.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return {};
  return home;
}

int OpenPrivateFolder(const fs::path& folder) {
  std::error_code ignored;
  // Errors are ignored here; the mkdir and open below report any real failure.
  fs::create_directories(folder.parent_path(), ignored);
  // An existing folder is accepted at this step, and the checks below decide. Failures come back
  // as -errno so one int carries either a descriptor or an error.
  if (::mkdir(folder.c_str(), kPrivateMode) != 0 && errno != EEXIST) return -errno;
  const int fd = ::open(folder.c_str(), kFolderFlags);
  if (fd < 0) return -errno;
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : 0;
  if (error == 0 && info.st_uid != ::geteuid()) error = EPERM;
  // Read and search bits for others are allowed; only write bits are refused.
  if (error == 0 && (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) error = EPERM;
  if (error != 0) {
    ::close(fd);
    return -error;
  }
  return fd;
}

fs::path PrivateTempStateFolder(const fs::path& tempRoot, std::error_code& reason) {
  if (!tempRoot.is_absolute()) {
    reason.assign(ENOENT, std::generic_category());
    return {};
  }
  // A temporary root of "/tmp" and euid 1000 give "/tmp/tidewell-1000".
  const fs::path folder = tempRoot / (kTempStatePrefix + std::to_string(::geteuid()));
  const int fd = OpenPrivateFolder(folder);
  if (fd < 0) {
    reason.assign(-fd, std::generic_category());
    return {};
  }
  ::close(fd);  // in a sticky temporary folder no one else may rename or replace it
  reason.clear();
  return folder;
}

fs::path StateFolderUnder(const fs::path& tempRoot, std::error_code& reason) {
  reason.clear();
  // These two results are returned without being created or checked.
  if (fs::path user = UserStateFolder(); !user.empty()) return user;
  if (const fs::path home = AccountHome(); !home.empty()) return StateFolderInHome(home);
  return PrivateTempStateFolder(tempRoot, reason);
}

fs::path StateFolder(std::error_code& reason) {
  std::error_code unusable;  // a TMPDIR that is no folder matters only when the fallback is reached
  // If the temporary folder cannot be found, the path comes back empty, and PrivateTempStateFolder
  // refuses it with ENOENT.
  return StateFolderUnder(fs::temp_directory_path(unusable), reason);
}

fs::path StateFolder() {
  std::error_code ignored;
  return StateFolder(ignored);
}

}  // namespace tidewell
