/*
 * Explains why a serial device may not open for a user. It stats the device, names its group,
 * applies the owner, group and other permission rules to the user's ids, and scans a proc-style
 * directory for other processes with descriptors linking to the device. PortUser::Current supplies
 * the effective ids and supplementary groups that DiagnosePort checks against. The result's error
 * is EACCES when permissions refuse, else EBUSY when some other process holds the device.
 */
#include "service/port_diagnosis.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>

namespace tidewell::service {
namespace {

namespace fs = std::filesystem;

constexpr size_t kGroupBufferSize = 16 * 1024;
constexpr int kMaxGroups = 1024;
constexpr mode_t kReadWriteOwner = S_IRUSR | S_IWUSR;
constexpr mode_t kReadWriteGroup = S_IRGRP | S_IWGRP;
constexpr mode_t kReadWriteOther = S_IROTH | S_IWOTH;

std::string GroupName(gid_t gid) {
  group entry{};
  group* found = nullptr;
  // getgrgid_r fills this buffer. An entry too large for it, or no entry at all, falls back to the
  // number, so gid 1001 gives "1001".
  std::array<char, kGroupBufferSize> buffer{};
  if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->gr_name != nullptr) {
    return found->gr_name;
  }
  return std::to_string(gid);
}

bool IsInGroup(const PortUser& user, gid_t gid) {
  return user.gid == gid || std::find(user.groups.begin(), user.groups.end(), gid) != user.groups.end();
}

// As in the standard Unix check, only the first matching class counts: an owner whose mode lacks
// rw is refused even if the group or other bits allow it. Example: mode 0660 and a non-root user
// outside the group gives false.
bool MayReadAndWrite(const struct stat& status, const PortUser& user) {
  if (user.uid == 0) return true;
  if (status.st_uid == user.uid) return (status.st_mode & kReadWriteOwner) == kReadWriteOwner;
  if (IsInGroup(user, status.st_gid)) return (status.st_mode & kReadWriteGroup) == kReadWriteGroup;
  return (status.st_mode & kReadWriteOther) == kReadWriteOther;
}

bool IsNumber(const std::string& text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ReadCommand(const fs::path& processDir) {
  std::ifstream in(processDir / "comm");
  std::string command;
  if (!in || !std::getline(in, command)) return {};
  return command;
}

bool HoldsPort(const fs::path& processDir, const fs::path& device) {
  std::error_code error;
  for (fs::directory_iterator it(processDir / "fd", error), end; !error && it != end; it.increment(error)) {
    std::error_code linkError;
    const fs::path target = fs::read_symlink(it->path(), linkError);
    if (!linkError && target == device) return true;
  }
  return false;
}

// Other processes' descriptors are only visible to their owner and to root;
// the ones we cannot see are left out.
std::vector<PortHolder> FindHolders(const fs::path& device, const fs::path& procRoot, int selfPid) {
  std::vector<PortHolder> holders;
  std::error_code error;
  for (fs::directory_iterator it(procRoot, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // More than nine digits could overflow stoi, so such names are skipped.
    if (!IsNumber(name) || name.size() > 9) continue;
    const int pid = std::stoi(name);
    // selfPid lets the caller leave itself out even when it has the port open.
    if (pid == selfPid || !HoldsPort(it->path(), device)) continue;
    holders.push_back({pid, ReadCommand(it->path())});
  }
  std::sort(holders.begin(), holders.end(), [](const PortHolder& a, const PortHolder& b) { return a.pid < b.pid; });
  return holders;
}

fs::path ResolvedDevice(const std::string& devicePath) {
  std::error_code error;
  fs::path resolved = fs::canonical(devicePath, error);
  // A path that cannot be resolved, a missing one for example, is compared as given.
  return error ? fs::path(devicePath) : resolved;
}

}  // namespace

PortUser PortUser::Current() {
  PortUser user;
  user.uid = ::geteuid();
  user.gid = ::getegid();
  std::vector<gid_t> groups(kMaxGroups);
  const int count = ::getgroups(kMaxGroups, groups.data());
  // getgroups returns -1 when the user has more than kMaxGroups groups. Both that and zero leave
  // only the primary gid for IsInGroup.
  if (count > 0) groups.resize(static_cast<size_t>(count));
  else groups.clear();
  user.groups = std::move(groups);
  return user;
}

PortAccess DiagnosePort(const std::string& devicePath, const PortUser& user, const fs::path& procRoot, int selfPid) {
  PortAccess access;
  struct stat status {};
  if (::stat(devicePath.c_str(), &status) != 0) {
    access.error = errno;
    return access;
  }
  access.group = GroupName(status.st_gid);
  access.userInGroup = IsInGroup(user, status.st_gid);
  access.mayOpen = MayReadAndWrite(status, user);
  const fs::path device = ResolvedDevice(devicePath);
  access.holders = FindHolders(device, procRoot, selfPid);
  // When the resolved path matched nothing, the descriptor links may name the device by the path
  // as given, so that path is tried too.
  if (access.holders.empty() && device != fs::path(devicePath)) {
    access.holders = FindHolders(devicePath, procRoot, selfPid);
  }
  // Permission is reported before busy: a device that is both refused and held gives EACCES.
  if (!access.mayOpen) access.error = EACCES;
  else if (!access.holders.empty()) access.error = EBUSY;
  return access;
}

}  // namespace tidewell::service
