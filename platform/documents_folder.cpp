/*
 * Finds the user's documents folder from the XDG user-dirs.dirs file and falls back to the home
 * folder. DocumentsFolder reads HOME and XDG_CONFIG_HOME, defaulting the latter to HOME/.config,
 * and passes both to DocumentsFolderIn. That function uses the configured folder only when it
 * names an existing directory.
 */
#include "platform/documents_folder.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

namespace tidewell {
namespace {

// Unset or relative values count as unset, so a relative HOME never yields a path resolved against
// the working directory.
std::filesystem::path AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

// XDG_DOCUMENTS_DIR="$HOME/Documents" or an absolute path; empty otherwise.
std::filesystem::path ConfiguredDocuments(const std::filesystem::path& configHome, const std::filesystem::path& home) {
  std::ifstream dirs(configHome / "user-dirs.dirs");
  std::string line;
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=\"";
  while (std::getline(dirs, line)) {
    // The size test rejects a bare `XDG_DOCUMENTS_DIR="`, whose only quote is the opening one.
    if (line.rfind(kKey, 0) != 0 || line.size() < kKey.size() + 1 || line.back() != '"') continue;
    const std::string value = line.substr(kKey.size(), line.size() - kKey.size() - 1);
    if (value == "$HOME" || value == "$HOME/") return home;
    // For example, "$HOME/Docs" with home /home/u gives /home/u/Docs, since substr(6) drops
    // "$HOME/". With an empty home the line is skipped and later lines are tried.
    if (value.rfind("$HOME/", 0) == 0 && !home.empty()) return home / value.substr(6);
    if (!value.empty() && value.front() == '/') return value;
  }
  return {};
}

}  // namespace

std::filesystem::path DocumentsFolderIn(const std::filesystem::path& configHome, const std::filesystem::path& home) {
  const std::filesystem::path documents = ConfiguredDocuments(configHome, home);
  std::error_code error;
  // The file names $HOME itself when the user has no documents folder.
  if (!documents.empty() && std::filesystem::is_directory(documents, error)) return documents;
  return home;
}

std::filesystem::path DocumentsFolder() {
  const std::filesystem::path home = AbsoluteFromEnvironment("HOME");
  std::filesystem::path config = AbsoluteFromEnvironment("XDG_CONFIG_HOME");
  if (config.empty() && !home.empty()) config = home / ".config";
  return DocumentsFolderIn(config, home);
}

}  // namespace tidewell
