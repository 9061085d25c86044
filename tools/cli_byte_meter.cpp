/*
 * Measures the bytes moved for the progress bar. SentBytesMeter spreads the engine's object
 * percentage over file sizes read before the send starts. ReceivedBytesMeter sums the sizes of
 * regular files this process holds open under the resolved working folder, found through its own
 * descriptor links. The received meter keeps the largest size seen for each file across calls, so
 * a file that has been closed or has shrunk still counts. FormatBytes turns either figure into
 * text with 1024-based units.
 */
#include "tools/cli_byte_meter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <system_error>

#include "platform/private_work_folder.h"

namespace tidewell::cli {
namespace {

namespace fs = std::filesystem;

constexpr long kFullPercent = 100;
constexpr std::chrono::milliseconds kLookInterval{250};
// This process's open files, each a link to what it names.
constexpr char kOwnDescriptors[] = "/proc/self/fd";
constexpr uint64_t kUnitStep = 1024;
constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};

}  // namespace

// The total is summed once here; the sizes never change afterwards.
SentBytesMeter::SentBytesMeter(std::vector<uint64_t> sizes) : sizes_(std::move(sizes)) {
  for (uint64_t size : sizes_) total_ += size;
}

// Each line up to a newline is one file, and its path is the text before any tab. A final newline
// adds no entry. A file that cannot be sized counts as 0 bytes but keeps its share of the
// percentage.
SentBytesMeter SentBytesMeter::OfSendList(const std::string& sendList) {
  std::vector<uint64_t> sizes;
  size_t start = 0;
  while (start < sendList.size()) {
    size_t end = sendList.find('\n', start);
    if (end == std::string::npos) end = sendList.size();
    const std::string line = sendList.substr(start, end - start);
    const std::string path = line.substr(0, line.find('\t'));
    std::error_code error;
    const uintmax_t size = fs::file_size(path, error);
    sizes.push_back(error ? 0 : static_cast<uint64_t>(size));
    start = end + 1;
  }
  return SentBytesMeter(std::move(sizes));
}

uint64_t SentBytesMeter::Done(long objectPercent) {
  if (sizes_.empty()) return 0;
  const long percent = std::clamp<long>(objectPercent, 0, kFullPercent);
  // At 100 % the whole total is returned exactly, with no rounding.
  if (percent == kFullPercent) return total_;
  // Each file's share is 100/n percent; the file being sent is the one whose
  // share the percentage has reached, filled in proportion.
  const uint64_t count = sizes_.size();
  // For example, sizes 100, 200 and 300 at 50 % give scaled 150, index 1, done 100 and fraction
  // 50, so the result is 100 + 200*50/100 = 200.
  const uint64_t scaled = static_cast<uint64_t>(percent) * count;  // in units of 1/100 file
  const uint64_t index = std::min<uint64_t>(scaled / kFullPercent, count - 1);
  uint64_t done = 0;
  for (uint64_t i = 0; i < index; ++i) done += sizes_[i];
  const uint64_t fraction = scaled - index * kFullPercent;  // 0..99 hundredths of the current file
  return done + sizes_[index] * fraction / kFullPercent;
}

ReceivedBytesMeter::ReceivedBytesMeter() : ReceivedBytesMeter(WorkFolderRoot()) {}

// With an empty root, prefix_ stays empty and Done returns 0 forever. Resolving the root lets it
// match the fully resolved targets that descriptor links name; if resolving fails, the path as
// given is used.
ReceivedBytesMeter::ReceivedBytesMeter(const fs::path& workRoot) {
  if (workRoot.empty()) return;
  std::error_code error;
  const fs::path resolved = fs::weakly_canonical(workRoot, error);
  prefix_ = (error ? workRoot : resolved).string() + "/";
}

uint64_t ReceivedBytesMeter::Done(long objectPercent) {
  const auto now = std::chrono::steady_clock::now();
  // The object's end is always looked at: the bar's last figure must be whole.
  if (prefix_.empty() || (now - lookedAt_ < kLookInterval && objectPercent < kFullPercent)) return last_;
  lookedAt_ = now;
  std::error_code error;
  // An error while reading the descriptor folder ends the scan early; sizes gathered earlier
  // remain.
  for (fs::directory_iterator it(kOwnDescriptors, error), end; !error && it != end; it.increment(error)) {
    std::error_code linkError;
    const std::string target = fs::read_symlink(it->path(), linkError).string();
    // The prefix test uses the trailing "/", so a sibling folder whose name only begins with the
    // working folder's name is not matched.
    if (linkError || target.rfind(prefix_, 0) != 0) continue;
    struct stat status {};
    // stat follows the descriptor link to the open file itself; pipes, sockets and folders are
    // skipped.
    if (::stat(it->path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
    uint64_t& largest = largest_[target];
    largest = std::max(largest, static_cast<uint64_t>(status.st_size));
  }
  // The sum covers every file ever seen, not only those open now.
  last_ = 0;
  for (const auto& [path, size] : largest_) last_ += size;
  return last_;
}

// For example, 1536 bytes divide once to 1.5 and print as "1.5 KiB". Values beyond the last unit
// stay in TiB.
std::string FormatBytes(uint64_t bytes) {
  if (bytes < kUnitStep) return std::to_string(bytes) + " B";
  double value = static_cast<double>(bytes);
  size_t unit = 0;
  while (value >= static_cast<double>(kUnitStep) && unit + 1 < std::size(kUnits)) {
    value /= static_cast<double>(kUnitStep);
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
  return text;
}

}  // namespace tidewell::cli
