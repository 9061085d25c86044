// Whether a path lies on another machine: a network file system (NFS,
// SMB/CIFS and the like), a FUSE mount of a network client (sshfs, rclone,
// the desktop's gvfs), or anything under the desktop's gvfs mount folder.
// Folders there are refused for receiving and remembering, as the network
// neighbourhood was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace tidewell {

struct NetworkPathProbe {
  std::filesystem::path gvfsFolder;  // empty: $XDG_RUNTIME_DIR/gvfs
  std::filesystem::path mountInfo = "/proc/self/mountinfo";
};

bool IsNetworkPath(const std::filesystem::path& path);
bool IsNetworkPath(const std::filesystem::path& path, const NetworkPathProbe& probe);

// The decision on one mount: its statfs type and its type in the mount table
// ("fuse.sshfs"), which tells FUSE clients apart.
bool IsNetworkFileSystem(uint64_t statfsType, std::string_view mountType);

// The type ("ext4", "fuse.sshfs") of the mount that holds path, from a mount
// table in /proc/self/mountinfo form; empty when none is found.
std::string MountTypeOf(const std::filesystem::path& path, const std::filesystem::path& mountInfo);

}  // namespace tidewell
