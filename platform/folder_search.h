// Folder listings for the checkers: every entry of one folder, or the entries
// whose names end in an extension ("*.vcf"), as a wildcard search would find
// them. Names are compared without regard to ASCII case, since users move
// files between case-insensitive and case-sensitive systems. Results are in a
// fixed order (names ignoring case, then bytes) so that limits on the number
// of files hit the same file every time.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

struct FolderEntry {
  std::string name;  // the last path element, as stored (UTF-8 on this system)
  bool isFolder = false;
};

// All entries of folder except "." and "..". 0, or the system error number of
// opening the folder (ENOENT, ENOTDIR, EACCES...); entries is emptied first.
int ListFolder(const std::filesystem::path& folder, std::vector<FolderEntry>& entries);

// The entries whose names end in extension (with its dot), ignoring case;
// ".*" finds every entry. Folders are included: callers decide about them.
int FindByExtension(const std::filesystem::path& folder, std::string_view extension,
                    std::vector<FolderEntry>& entries);

// The names in the folder held open by folderFd that keep accepts, read
// through that descriptor so the folder cannot be swapped under the caller;
// empty when it cannot be read. folderFd stays open and unmoved.
std::vector<std::string> NamesInFolder(int folderFd, const std::function<bool(std::string_view)>& keep);

// True when name ends in suffix, ignoring ASCII case.
bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix);

// Length in bytes of a name's UTF-8 form. File names here are already UTF-8,
// so this is their byte length.
inline size_t Utf8ByteLength(std::string_view name) { return name.size(); }

}  // namespace tidewell
