/*
 * Recognises part file names of the form ".ferrant-<pid>-...part", reads the process id from them,
 * and removes from an open folder those part files whose process no longer exists. Part files of
 * the current process are never picked.
 */
#include "service/dead_part_files.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/folder_search.h"

namespace tidewell::service {
namespace {

constexpr std::string_view kPartPrefix = ".ferrant-";
constexpr std::string_view kPartSuffix = ".part";
// Nine digits keep the id below 10^9, so the digit loop cannot overflow an int.
constexpr size_t kMaxPidDigits = 9;

// Signal 0 only checks that the process exists; EPERM means a process runs under another user, so
// only ESRCH counts as gone.
bool ProcessIsGone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

std::vector<std::string> DeadPartNames(int folderFd) {
  return NamesInFolder(folderFd, [](std::string_view name) {
    const int owner = PartFileOwner(name);
    return owner > 0 && owner != ::getpid() && ProcessIsGone(owner);
  });
}

}  // namespace

int PartFileOwner(std::string_view name) {
  if (!name.starts_with(kPartPrefix) || !name.ends_with(kPartSuffix)) return 0;
  name.remove_prefix(kPartPrefix.size());
  const size_t dash = name.find('-');
  // ".ferrant-123-backup-x.part" yields 123, while ".ferrant--x.part" and a name with no dash
  // after the prefix yield 0.
  if (dash == 0 || dash == std::string_view::npos || dash > kMaxPidDigits) return 0;
  int pid = 0;
  for (const char c : name.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

void RemoveDeadPartFiles(int folderFd) {
  // unlinkat removes a name, never what a link of that name points to.
  for (const std::string& name : DeadPartNames(folderFd)) ::unlinkat(folderFd, name.c_str(), 0);
}

}  // namespace tidewell::service
