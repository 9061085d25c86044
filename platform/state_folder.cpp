#include "platform/state_folder.h"

#include <cstdlib>

namespace tidewell {
namespace {

constexpr char kStateFolderName[] = "tidewell";

std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};  // XDG: relative values are ignored
  return value;
}

}  // namespace

std::filesystem::path UserStateFolder() {
  std::filesystem::path base = FromEnvironment("XDG_STATE_HOME");
  if (base.empty()) {
    const std::filesystem::path home = FromEnvironment("HOME");
    if (home.empty()) return {};
    base = home / ".local" / "state";
  }
  return base / kStateFolderName;
}

std::filesystem::path StateFolder() {
  const std::filesystem::path user = UserStateFolder();
  return user.empty() ? std::filesystem::temp_directory_path() / kStateFolderName : user;
}

}  // namespace tidewell
