/*
 * Decides whether a path lives on a network mount. IsNetworkPath starts from the nearest existing
 * ancestor and counts anything under the gvfs folder as network. Otherwise it asks statfs for the
 * file system type. Only for FUSE does it read the mount table, because the FUSE type alone does
 * not say which client serves the mount. NetworkPathProbe lets tests replace the gvfs folder and
 * the mount table.
 */
#include "platform/network_path.h"

#include <linux/magic.h>
#include <sys/vfs.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace tidewell {
namespace {

// statfs types that count as network without further checks.
constexpr std::array<uint64_t, 9> kNetworkTypes = {
    NFS_SUPER_MAGIC, SMB_SUPER_MAGIC, CIFS_SUPER_MAGIC, SMB2_SUPER_MAGIC, NCP_SUPER_MAGIC,
    CODA_SUPER_MAGIC, AFS_SUPER_MAGIC, AFS_FS_MAGIC, CEPH_SUPER_MAGIC};

// Client names after "fuse." in the mount table that count as network; any other FUSE mount counts
// as local.
constexpr std::array<std::string_view, 9> kNetworkFuseClients = {
    "sshfs", "rclone", "gvfsd-fuse", "curlftpfs", "s3fs", "davfs", "smbnetfs", "glusterfs", "cifs"};

// The path itself, or its nearest ancestor that exists.
std::filesystem::path ExistingAncestor(std::filesystem::path path) {
  std::error_code error;
  // If absolute fails, the path is empty, the loop is skipped and "/" is used.
  path = std::filesystem::absolute(path, error);
  while (!path.empty()) {
    if (std::filesystem::exists(path, error)) return std::filesystem::weakly_canonical(path, error);
    // The root is its own parent, so the walk stops there.
    if (path == path.parent_path()) break;
    path = path.parent_path();
  }
  return "/";
}

// Compares whole path elements, so /mnt/ab is not within /mnt/a. An empty folder, such as a
// missing gvfs folder, contains nothing.
bool IsWithin(const std::filesystem::path& path, const std::filesystem::path& folder) {
  if (folder.empty()) return false;
  auto inner = path.begin();
  for (auto part = folder.begin(); part != folder.end(); ++part, ++inner) {
    if (part->empty()) continue;  // a trailing "/" of folder
    if (inner == path.end() || *inner != *part) return false;
  }
  return true;
}

// mountinfo escapes blanks and a few other bytes as \ooo.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Needs a backslash plus three more bytes. For example, "\040" becomes byte 32, a blank.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string octal = field.substr(i + 1, 3);
      if (octal.find_first_not_of("01234567") == std::string::npos) {
        out.push_back(static_cast<char>(std::stoi(octal, nullptr, 8)));
        i += 3;
        continue;
      }
    }
    out.push_back(field[i]);
  }
  return out;
}

std::filesystem::path DefaultGvfsFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime == nullptr || runtime[0] != '/') return {};
  return std::filesystem::path(runtime) / "gvfs";
}

}  // namespace

std::string MountTypeOf(const std::filesystem::path& path, const std::filesystem::path& mountInfo) {
  std::ifstream table(mountInfo);
  std::string line;
  std::string type;
  size_t longest = 0;
  while (std::getline(table, line)) {
    // id parent major:minor root mount-point options [optional fields...] - type source options
    std::istringstream fields(line);
    std::string id, parent, device, root, mountPoint, field, mountType;
    if (!(fields >> id >> parent >> device >> root >> mountPoint)) continue;
    // Skips the optional fields up to the "-" separator; the type follows it.
    while (fields >> field && field != "-") {
    }
    if (!(fields >> mountType)) continue;
    const std::filesystem::path point = Unescape(mountPoint);
    // Later lines mount over earlier ones at the same point.
    if (IsWithin(path, point) && point.native().size() >= longest) {
      longest = point.native().size();
      type = mountType;
    }
  }
  return type;
}

bool IsNetworkFileSystem(uint64_t statfsType, std::string_view mountType) {
  for (uint64_t type : kNetworkTypes) {
    if (statfsType == type) return true;
  }
  constexpr std::string_view kFusePrefix = "fuse.";
  // A type that is neither in the list nor FUSE is local.
  if (statfsType != FUSE_SUPER_MAGIC || mountType.substr(0, kFusePrefix.size()) != kFusePrefix) return false;
  const std::string_view client = mountType.substr(kFusePrefix.size());
  for (std::string_view known : kNetworkFuseClients) {
    if (client == known) return true;
  }
  return false;
}

bool IsNetworkPath(const std::filesystem::path& path) { return IsNetworkPath(path, NetworkPathProbe{}); }

bool IsNetworkPath(const std::filesystem::path& path, const NetworkPathProbe& probe) {
  const std::filesystem::path existing = ExistingAncestor(path);
  const std::filesystem::path gvfs = probe.gvfsFolder.empty() ? DefaultGvfsFolder() : probe.gvfsFolder;
  std::error_code error;
  // Canonicalised so that it compares with the canonical ancestor even when the runtime folder is
  // reached through a link.
  const std::filesystem::path gvfsReal = gvfs.empty() ? gvfs : std::filesystem::weakly_canonical(gvfs, error);
  if (IsWithin(existing, gvfsReal)) return true;

  struct statfs info {};
  if (::statfs(existing.c_str(), &info) != 0) return false;
  // f_type may be signed, so narrowing to 32 bits first stops a magic value with the high bit set
  // from sign-extending and missing the constants.
  const auto type = static_cast<uint64_t>(static_cast<uint32_t>(info.f_type));
  // Reading the mount table is skipped for every type except FUSE.
  const std::string mountType = type == FUSE_SUPER_MAGIC ? MountTypeOf(existing, probe.mountInfo) : std::string();
  return IsNetworkFileSystem(type, mountType);
}

}  // namespace tidewell
