#include "platform/state_folder.h"

#include <cstdlib>

namespace tidewell {
namespace {

std::filesystem::path FromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};  // XDG: relative values are ignored
  return value;
}

}  // namespace

std::filesystem::path StateFolder() {
  std::filesystem::path base = FromEnvironment("XDG_STATE_HOME");
  if (base.empty()) {
    std::filesystem::path home = FromEnvironment("HOME");
    base = home.empty() ? std::filesystem::temp_directory_path() : home / ".local" / "state";
  }
  return base / "tidewell";
}

std::filesystem::path WorkFolder() { return StateFolder() / "temp"; }

std::error_code EnsureWorkFolder() {
  std::error_code error;
  std::filesystem::create_directories(WorkFolder(), error);
  return error;
}

}  // namespace tidewell
