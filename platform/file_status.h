// What the checkers need to know about a path without opening it, and the
// single-folder creation they rely on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace tidewell {

struct FileStatus {
  bool exists = false;
  bool isFolder = false;
  uint64_t size = 0;  // bytes; 0 for folders
  int error = 0;      // system error number of the failed test when !exists (ENOENT, ENOTDIR, EACCES...)
};

// Follows symbolic links, as opening the path would.
FileStatus GetFileStatus(const std::filesystem::path& path);

// Hidden files are those whose name starts with "." ("." and ".." are not files).
inline bool IsHiddenName(std::string_view name) { return name.size() > 1 && name.front() == '.' && name != ".."; }
inline bool IsHiddenFile(const std::filesystem::path& path) { return IsHiddenName(path.filename().native()); }

// Creates exactly one folder: its parent must exist and the folder must not.
// 0 on success, else the system error number (ENOENT, EEXIST...).
int CreateSingleFolder(const std::filesystem::path& folder);

}  // namespace tidewell
