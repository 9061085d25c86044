/*
 * Keeps one symlink in a discovery folder that points at the emulator's pty, and removes it on
 * Unregister or on destruction. Register first drops any link this object already holds, then
 * creates the folder, sets it to owner-only permissions and replaces a leftover symlink of the
 * same name. link_ and target_ record what was made, so Unregister deletes the link only while it
 * still points at that same target.
 */
#include "emulator/handset_registration.h"

#include <sys/stat.h>

#include <cstdlib>
#include <system_error>

namespace tidewell::emulator {

namespace fs = std::filesystem;

HandsetRegistration::~HandsetRegistration() { Unregister(); }

fs::path HandsetRegistration::DefaultFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // A relative or unset value gives an empty path, which Register refuses.
  if (runtime == nullptr || runtime[0] != '/') return {};
  return fs::path(runtime) / "tidewell" / "handsets";
}

bool HandsetRegistration::Register(const fs::path& folder, const std::string& name, const std::string& portPath,
                                   std::string& error) {
  Unregister();
  if (folder.empty() || name.empty() || name.find('/') != std::string::npos) {
    error = "no registration folder (is XDG_RUNTIME_DIR set?)";
    return false;
  }
  std::error_code failure;
  fs::create_directories(folder, failure);
  if (failure) {
    error = "cannot create " + folder.string() + ": " + failure.message();
    return false;
  }
  // The runtime folder is private to the user; keep what we add private too.
  fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, failure);
  const fs::path link = folder / name;
  // Only a symlink is removed, so a regular file with that name makes create_symlink fail.
  if (fs::is_symlink(fs::symlink_status(link, failure))) fs::remove(link, failure);
  fs::create_symlink(portPath, link, failure);
  if (failure) {
    error = "cannot create link " + link.string() + ": " + failure.message();
    return false;
  }
  link_ = link;
  target_ = portPath;
  return true;
}

void HandsetRegistration::Unregister() {
  if (link_.empty()) return;
  std::error_code failure;
  // A link that has since been repointed elsewhere is left in place, but this object forgets it
  // either way.
  if (fs::is_symlink(fs::symlink_status(link_, failure)) && fs::read_symlink(link_, failure) == target_) {
    fs::remove(link_, failure);
  }
  link_.clear();
  target_.clear();
}

}  // namespace tidewell::emulator
