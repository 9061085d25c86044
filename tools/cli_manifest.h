// The manifest a backup leaves in its folder, "manifest.sha256": for every
// file under the nine kind folders a comment line with its size, then its
// SHA-256 line in the form `sha256sum -c` checks (which skips the comments):
//
//   # size 1532
//   9f86d081884c7d65...  Contacts/0001.vcf
//
// Paths are relative to the backup folder, with "/" between folders; a name
// holding a backslash or a line break is escaped the way sha256sum does it
// (the line then starts with "\").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::cli {

inline constexpr char kManifestName[] = "manifest.sha256";

struct ManifestEntry {
  std::string path;  // relative to the backup folder
  uint64_t size = 0;
  std::string sha256;  // 64 lower-case hex digits
};

// The regular files under the backup's kind folders, relative and sorted.
std::vector<std::string> BackupFiles(const std::string& base);

// SHA-256 (hex) and size of a file; errno when it cannot be read.
struct FileDigest {
  int error = 0;
  uint64_t size = 0;
  std::string sha256;
};
FileDigest DigestOfFile(const std::string& path);

// The manifest's text for these entries.
std::string ManifestText(const std::vector<ManifestEntry>& entries);
// The entries of a manifest's text; nullopt with the line's number in
// badLine when a line is not in the form above.
std::optional<std::vector<ManifestEntry>> ParseManifest(const std::string& text, size_t& badLine);

// Digests every backup file and writes the manifest (a temporary file,
// then renamed); "" on success, otherwise what failed, for stderr.
std::string WriteManifest(const std::string& base);

}  // namespace tidewell::cli
