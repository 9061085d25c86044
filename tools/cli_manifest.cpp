/*
 * Builds and reads a backup's manifest. BackupFiles walks the kind folder of each quick step;
 * DigestOfFile hashes each file with SHA-256 in 64 KiB reads; ManifestText lays out a size line
 * and a digest line per file. WriteManifest strings these together and replaces manifest.sha256
 * through a temporary file and a rename. ParseManifest reads the same layout back, pairs each size
 * line with the digest line after it, and refuses paths that leave the folder.
 */
#include "tools/cli_manifest.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "app/services/quick_folder_checker.h"
#include "app/workflows/quick_steps.h"

namespace tidewell::cli {
namespace {

namespace fs = std::filesystem;

constexpr size_t kReadChunk = 64 * 1024;
// A 32-byte SHA-256 digest written as hex takes 64 digits.
constexpr size_t kHexDigits = 64;
constexpr char kSizePrefix[] = "# size ";
constexpr char kHeader[] =
    "# tidewell-cli backup manifest: each file's size in bytes, then its SHA-256 (check with sha256sum -c)\n";

// Frees the digest context on every return path of DigestOfFile.
struct DigestDeleter {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// The high nibble comes first, so byte 0x9f becomes "9f".
std::string Hex(const unsigned char* bytes, unsigned int length) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    hex += kDigits[bytes[i] >> 4];
    hex += kDigits[bytes[i] & 0x0f];
  }
  return hex;
}

// Only these three characters force escaping; every other byte, tabs included, is written as it
// is.
bool NeedsEscape(const std::string& path) { return path.find_first_of("\\\n\r") != std::string::npos; }

std::string Escape(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    if (c == '\\') escaped += "\\\\";
    else if (c == '\n') escaped += "\\n";
    else if (c == '\r') escaped += "\\r";
    else escaped += c;
  }
  return escaped;
}

// Reverses Escape. A lone backslash at the end, or any escape other than \\, \n or \r, makes the
// whole name invalid.
std::optional<std::string> Unescape(const std::string& text) {
  std::string path;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      path += text[i];
      continue;
    }
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': path += '\\'; break;
      case 'n': path += '\n'; break;
      case 'r': path += '\r'; break;
      default: return std::nullopt;
    }
  }
  return path;
}

// Upper-case hex is refused, matching what Hex writes.
bool IsHexDigest(const std::string& text) {
  return text.size() == kHexDigits &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// A manifest names files inside its folder only: never an absolute path or
// one that climbs out with "..".
bool IsInsideBackup(const std::string& path) {
  if (path.empty() || path[0] == '/') return false;
  // Every path component is checked, so "a/../b" is refused even though it would stay inside the
  // folder.
  for (const fs::path& part : fs::path(path)) {
    if (part == "..") return false;
  }
  return true;
}

// The generic form joins components with "/" on every platform.
std::string RelativePath(const fs::path& file, const fs::path& base) {
  return file.lexically_relative(base).generic_string();
}

}  // namespace

// Folder names come from CQuickFolderChecker for each step's object index. A folder that is
// missing or unreadable is skipped, and an error part-way through a walk ends that folder's walk.
// Sorting keeps the manifest's order stable from one run to the next.
std::vector<std::string> BackupFiles(const std::string& base) {
  std::vector<std::string> files;
  CQuickFolderChecker names;
  const fs::path basePath(base);
  for (const app::QuickStep& step : app::kQuickSteps) {
    std::string folder;
    names.MakeFolderName(folder, step.objectIndex);
    std::error_code error;
    fs::recursive_directory_iterator it(basePath / folder, error);
    for (fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
      std::error_code typeError;
      if (it->is_regular_file(typeError)) files.push_back(RelativePath(it->path(), basePath));
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

FileDigest DigestOfFile(const std::string& path) {
  FileDigest digest;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    digest.error = errno;
    return digest;
  }
  std::unique_ptr<EVP_MD_CTX, DigestDeleter> context(EVP_MD_CTX_new());
  // A failure to create or start the digest context is reported as ENOMEM.
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1) {
    ::close(fd);
    digest.error = ENOMEM;
    return digest;
  }
  std::array<unsigned char, kReadChunk> buffer;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    // A read interrupted by a signal is simply retried.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      digest.error = errno;
      ::close(fd);
      return digest;
    }
    if (got == 0) break;
    // The size counts the bytes actually hashed, so it matches the digest even if the file changes
    // size while it is read.
    digest.size += static_cast<uint64_t>(got);
    EVP_DigestUpdate(context.get(), buffer.data(), static_cast<size_t>(got));
  }
  ::close(fd);
  std::array<unsigned char, EVP_MAX_MD_SIZE> value;
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context.get(), value.data(), &length) != 1) {
    digest.error = EIO;
    return digest;
  }
  digest.sha256 = Hex(value.data(), length);
  return digest;
}

// Each size line comes before its file's line. An escaped path puts a backslash before the digest,
// and two spaces separate the digest from the name.
std::string ManifestText(const std::vector<ManifestEntry>& entries) {
  std::string text = kHeader;
  for (const ManifestEntry& entry : entries) {
    text += kSizePrefix + std::to_string(entry.size) + "\n";
    if (NeedsEscape(entry.path)) text += "\\" + entry.sha256 + "  " + Escape(entry.path) + "\n";
    else text += entry.sha256 + "  " + entry.path + "\n";
  }
  return text;
}

// badLine is set to each line's number before that line is checked, so a failure leaves it at the
// line that failed. It is reset to 0 on success.
std::optional<std::vector<ManifestEntry>> ParseManifest(const std::string& text, size_t& badLine) {
  std::vector<ManifestEntry> entries;
  uint64_t size = 0;
  bool haveSize = false;  // a size line waits for its file's line
  size_t number = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    start = end + 1;
    badLine = ++number;
    // Size lines are checked before comments are skipped, because they also begin with "#".
    if (line.rfind(kSizePrefix, 0) == 0) {
      const std::string digits = line.substr(std::strlen(kSizePrefix));
      uint64_t value = 0;
      const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
      // Refuses empty digits, trailing text, a value too large for uint64_t, and a second size
      // line before its file's line.
      if (error != std::errc() || stop != digits.data() + digits.size() || digits.empty() || haveSize) {
        return std::nullopt;
      }
      size = value;
      haveSize = true;
      continue;
    }
    // Blank lines and all other comments, the header included, are ignored.
    if (line.empty() || line[0] == '#') continue;
    const bool escaped = line[0] == '\\';
    const std::string rest = escaped ? line.substr(1) : line;
    // A digest line needs 64 characters, two spaces and a name, and a size line must be waiting
    // for it.
    if (rest.size() < kHexDigits + 2 || rest.compare(kHexDigits, 2, "  ") != 0 || !haveSize) return std::nullopt;
    ManifestEntry entry;
    entry.sha256 = rest.substr(0, kHexDigits);
    const std::string name = rest.substr(kHexDigits + 2);
    const std::optional<std::string> path = escaped ? Unescape(name) : std::optional<std::string>(name);
    if (!IsHexDigest(entry.sha256) || !path || !IsInsideBackup(*path)) return std::nullopt;
    entry.path = *path;
    entry.size = size;
    haveSize = false;
    entries.push_back(std::move(entry));
  }
  // A size line at the end with no file line after it is an error.
  if (haveSize) return std::nullopt;  // a size without its file
  badLine = 0;
  return entries;
}

// Any file that cannot be read stops the whole run before anything is written, so an old manifest
// is never replaced by a partial one.
std::string WriteManifest(const std::string& base) {
  std::vector<ManifestEntry> entries;
  const fs::path basePath(base);
  for (const std::string& file : BackupFiles(base)) {
    const FileDigest digest = DigestOfFile((basePath / file).string());
    if (digest.error != 0) return (basePath / file).string() + ": " + std::strerror(digest.error);
    entries.push_back({file, digest.size, digest.sha256});
  }
  const std::string text = ManifestText(entries);
  const fs::path target = basePath / kManifestName;
  // The temporary file sits in the same folder, so the rename stays on one filesystem; mkstemp
  // fills in the Xs.
  std::string temporary = (basePath / ".manifest.sha256-XXXXXX").string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return target.string() + ": " + std::strerror(errno);
  size_t written = 0;
  int error = 0;
  // The loop continues after partial writes until the whole text is written.
  while (written < text.size()) {
    const ssize_t put = ::write(fd, text.data() + written, text.size() - written);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) {
      error = errno;
      break;
    }
    written += static_cast<size_t>(put);
  }
  // The data is flushed to disk before the rename, so the new name never points at an incomplete
  // file.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // A close error is kept only if nothing failed earlier.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0) error = errno;
  // On any failure the temporary file is removed and the existing manifest is left untouched.
  if (error != 0) {
    ::unlink(temporary.c_str());
    return target.string() + ": " + std::strerror(error);
  }
  return {};
}

}  // namespace tidewell::cli
