/*
 * Creates a uniquely named folder with mkdtemp, which fills in the six X's. On destruction it
 * gives the owner full permissions on the root and each real subfolder, then removes the tree,
 * ignoring errors so that removal is still tried.
 */
#include "tests/support/temp_folder.h"

#include <stdlib.h>

#include <stdexcept>
#include <string>

namespace tidewell::test {
namespace fs = std::filesystem;

namespace {

// Gives the owner back every permission so that remove_all can enter and empty each folder.
void MakeRemovable(const fs::path& root) {
  std::error_code ignored;
  fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ignored);
  // The first error ends the walk; folders not yet reached keep their permissions, and remove_all
  // still runs.
  for (fs::recursive_directory_iterator it(root, ignored), end; !ignored && it != end; it.increment(ignored)) {
    // Symlinked folders are skipped, so permissions are never changed on a folder the link points
    // to outside the tree.
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
}

}  // namespace

TempFolder::TempFolder(std::string_view prefix) {
  std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a folder like " + pattern);
  path_ = pattern;
}

TempFolder::~TempFolder() {
  MakeRemovable(path_);
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

}  // namespace tidewell::test
