#include "platform/private_work_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/folder_search.h"
#include "platform/state_folder.h"

namespace tidewell {
namespace {

namespace fs = std::filesystem;

constexpr char kWorkRootName[] = "temp";
constexpr std::string_view kCallPrefix = "call-";
// A folder being set up: created, then locked, then renamed to "call-...".
constexpr std::string_view kNewPrefix = ".new-";
constexpr char kTemplateSuffix[] = "XXXXXX";
constexpr int kCreateAttempts = 16;
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

std::mutex gActiveMutex;
fs::path gActive;  // the folder of the transfer running in this module

void SetActive(const fs::path& path) {
  std::lock_guard lock(gActiveMutex);
  gActive = path;
}

std::error_code SystemError(int error) { return {error, std::generic_category()}; }

bool IsWorkFolderName(std::string_view name) {
  return name.starts_with(kCallPrefix) || name.starts_with(kNewPrefix);
}

std::vector<std::string> WorkFolderNames(int rootFd) { return NamesInFolder(rootFd, IsWorkFolderName); }

// A working folder whose lock is free has no living owner.
void RemoveIfStale(int rootFd, const fs::path& root, const std::string& name) {
  const int fd = ::openat(rootFd, name.c_str(), kFolderFlags);
  if (fd < 0) return;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    std::error_code ignored;
    fs::remove_all(root / name, ignored);
  }
  ::close(fd);
}

void RemoveStaleUnder(int rootFd, const fs::path& root) {
  for (const std::string& name : WorkFolderNames(rootFd)) RemoveIfStale(rootFd, root, name);
}

}  // namespace

fs::path WorkFolderRoot() {
  const fs::path state = UserStateFolder();
  return state.empty() ? fs::path() : state / kWorkRootName;
}

fs::path WorkFolder() {
  std::lock_guard lock(gActiveMutex);
  return gActive;
}

void RemoveStaleWorkFolders() {
  const fs::path root = WorkFolderRoot();
  if (root.empty()) return;
  const int rootFd = ::open(root.c_str(), kFolderFlags);
  if (rootFd < 0) return;
  RemoveStaleUnder(rootFd, root);
  ::close(rootFd);
}

PrivateWorkFolder::~PrivateWorkFolder() { Remove(); }

std::error_code PrivateWorkFolder::Create() {
  Remove();
  const fs::path root = WorkFolderRoot();
  if (root.empty()) return SystemError(ENOENT);
  // A symbolic link, a plain file or a folder others may write into in place
  // of "temp" is refused, never removed.
  const int rootFd = OpenPrivateFolder(root);
  if (rootFd < 0) return SystemError(-rootFd);
  RemoveStaleUnder(rootFd, root);

  int error = EEXIST;
  for (int attempt = 0; attempt < kCreateAttempts && fd_ < 0; ++attempt) {
    std::string pattern = (root / (std::string(kNewPrefix) + kTemplateSuffix)).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      error = errno;
      break;
    }
    const std::string newName = fs::path(pattern).filename().string();
    const std::string callName = std::string(kCallPrefix) + newName.substr(kNewPrefix.size());
    const int fd = ::openat(rootFd, newName.c_str(), kFolderFlags);
    // Another start may have taken the fresh folder for stale before it was
    // locked; then it is gone and the rename fails, and a new one is made.
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::renameat2(rootFd, newName.c_str(), rootFd, callName.c_str(), RENAME_NOREPLACE) == 0) {
      fd_ = fd;
      path_ = root / callName;
      break;
    }
    error = errno;
    if (fd >= 0) ::close(fd);
    ::unlinkat(rootFd, newName.c_str(), AT_REMOVEDIR);
  }
  ::close(rootFd);
  if (fd_ < 0) return SystemError(error);
  SetActive(path_);
  return {};
}

void PrivateWorkFolder::Remove() {
  if (fd_ < 0) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  ::close(fd_);
  fd_ = -1;
  SetActive({});
  ::rmdir(path_.parent_path().c_str());  // only when no other transfer uses it
  path_.clear();
}

}  // namespace tidewell
