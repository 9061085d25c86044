/*
 * Checks a backup folder against its manifest. The manifest is read with a size cap and parsed;
 * each entry's file is checked for existence, then size, then SHA-256. Files that BackupFiles
 * reports but the manifest does not name are counted as extra. Every finding is printed to stderr
 * as it is found, and the Tally counts decide the exit code.
 */
#include "tools/cli_verify.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tools/cli_exit_codes.h"
#include "tools/cli_manifest.h"
#include "tools/cli_transfer_support.h"

namespace tidewell::cli {
namespace {

namespace fs = std::filesystem;

// Longest manifest read: far above the handset's limits on files.
constexpr std::uintmax_t kMaxManifestBytes = 64ull * 1024 * 1024;

// Unreadable files are counted apart and left out of Differences, so they lead to a file error,
// never to a differing backup.
struct Tally {
  size_t missing = 0;
  size_t changed = 0;
  size_t extra = 0;
  size_t unreadable = 0;
  size_t Differences() const { return missing + changed + extra; }
};

void Note(const char* what, const std::string& path, const std::string& detail = {}) {
  std::fprintf(stderr, "%s: %s%s\n", what, path.c_str(), detail.c_str());
}

// The size is checked before reading, so an oversized file is rejected without being loaded. A
// failed size lookup, such as a missing manifest, gets the hint about backup.
bool ReadManifestText(const fs::path& path, std::string& text) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(path, error);
  if (error) {
    PrintError("cannot read " + path.string() + ": " + error.message() +
               " (a backup made by \"tidewell-cli backup\" holds one)");
    return false;
  }
  if (size > kMaxManifestBytes) {
    PrintError(path.string() + " is too large to be a manifest");
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  // A stream that stopped for a reason other than end of file counts as a read failure.
  if (!in.good() && !in.eof()) {
    PrintError("cannot read " + path.string() + ": " + std::strerror(errno));
    return false;
  }
  text = content.str();
  return true;
}

// symlink_status makes a symlink count as missing even when its target is a regular file, and a
// status error also counts as missing. SHA-256 is compared only when the sizes agree.
void CheckEntry(const fs::path& base, const ManifestEntry& entry, Tally& tally) {
  const fs::path file = base / entry.path;
  std::error_code error;
  if (!fs::is_regular_file(fs::symlink_status(file, error))) {
    ++tally.missing;
    Note("missing", entry.path);
    return;
  }
  const FileDigest digest = DigestOfFile(file.string());
  if (digest.error != 0) {
    ++tally.unreadable;
    Note("unreadable", entry.path, std::string(": ") + std::strerror(digest.error));
  } else if (digest.size != entry.size) {
    ++tally.changed;
    Note("changed", entry.path,
         " (" + std::to_string(digest.size) + " bytes, the manifest says " + std::to_string(entry.size) + ")");
  } else if (digest.sha256 != entry.sha256) {
    ++tally.changed;
    Note("changed", entry.path, " (SHA-256 differs)");
  }
}

}  // namespace

// Differences take precedence over unreadable files. With 1 missing and 2 unreadable the result is
// kExitBackupDiffers; with no differences and 1 unreadable it is kExitFileError, without a
// summary. A path listed twice in the manifest is checked, and noted, twice.
int RunVerify(const std::string& folder, Verbosity verbosity) {
  const fs::path base(AbsoluteFolder(folder));
  std::string text;
  if (!ReadManifestText(base / kManifestName, text)) return kExitFileError;
  size_t badLine = 0;
  const auto entries = ParseManifest(text, badLine);
  if (!entries) {
    // badLine, filled in by ParseManifest, gives the line for the file:line: prefix.
    PrintError((base / kManifestName).string() + ":" + std::to_string(badLine) + ": not a manifest line");
    return kExitFileError;
  }
  Tally tally;
  std::set<std::string> listed;
  for (const ManifestEntry& entry : *entries) {
    listed.insert(entry.path);
    CheckEntry(base, entry, tally);
  }
  for (const std::string& file : BackupFiles(base.string())) {
    if (listed.count(file) != 0) continue;
    ++tally.extra;
    Note("extra", file);
  }
  if (tally.Differences() != 0) {
    PrintError(base.string() + " differs from its manifest: " + std::to_string(tally.missing) + " missing, " +
               std::to_string(tally.changed) + " changed, " + std::to_string(tally.extra) + " extra");
    return kExitBackupDiffers;
  }
  if (tally.unreadable != 0) return kExitFileError;
  if (verbosity != Verbosity::Quiet) {
    std::printf("%zu files match the manifest of %s\n", entries->size(), base.string().c_str());
  }
  return kExitSuccess;
}

}  // namespace tidewell::cli
