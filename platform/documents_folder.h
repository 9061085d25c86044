// The user's documents folder: the XDG documents folder when it is configured
// and exists, else the home folder. Stands in for "My Documents".
#pragma once

#include <filesystem>

namespace tidewell {

std::filesystem::path DocumentsFolder();
// configHome holds user-dirs.dirs; home replaces "$HOME" in it.
std::filesystem::path DocumentsFolderIn(const std::filesystem::path& configHome, const std::filesystem::path& home);

}  // namespace tidewell
