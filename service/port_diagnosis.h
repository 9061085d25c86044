// Why a serial port cannot be opened, in terms the user can act on: whether
// it exists, whether its owner, group and mode let this user read and write
// it, and which processes (by /proc/<pid>/fd) hold it open.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tidewell::service {

// Who asks: the process's user, group and supplementary groups.
struct PortUser {
  uid_t uid = 0;
  gid_t gid = 0;
  std::vector<gid_t> groups;

  static PortUser Current();
};

struct PortHolder {
  int pid = 0;
  std::string command;  // /proc/<pid>/comm, "" when unreadable
};

struct PortAccess {
  int error = 0;        // 0, ENOENT, EACCES or EBUSY: what opening is expected to meet
  bool mayOpen = false;  // exists and this user may read and write it
  std::string group;    // name of the owning group (its number when it has no name)
  bool userInGroup = false;
  std::vector<PortHolder> holders;  // other processes that have it open
};

inline constexpr char kModemManagerCommand[] = "ModemManager";

// Looks at devicePath for user; processes are found under procRoot, leaving
// out selfPid.
PortAccess DiagnosePort(const std::string& devicePath, const PortUser& user,
                        const std::filesystem::path& procRoot = "/proc", int selfPid = -1);

}  // namespace tidewell::service
