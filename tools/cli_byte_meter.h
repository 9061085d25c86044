// Where the progress bar's byte figures come from. The service's notices
// carry percentages only, so the bytes are measured on this computer's side:
// a send knows the sizes of its files before it starts, and the engine's
// object percentage gives every file of the list an equal share, filled by
// the bytes of that file sent so far; a receive counts the bytes of the
// download as they land on disk: the service (loaded into this process)
// writes it into a working file under the private working folder, which this
// process holds open while it grows.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tidewell::cli {

class ByteMeter {
 public:
  virtual ~ByteMeter() = default;
  // Bytes moved so far, at the object percentage of the last notice.
  virtual uint64_t Done(long objectPercent) = 0;
  // Bytes of the whole transfer; 0 when not known beforehand.
  virtual uint64_t Total() const = 0;
};

// The files of a send list, in their order.
class SentBytesMeter final : public ByteMeter {
 public:
  explicit SentBytesMeter(std::vector<uint64_t> sizes);
  // The sizes of the files of a send list ("path" or "path<TAB>folder" lines).
  static SentBytesMeter OfSendList(const std::string& sendList);

  uint64_t Done(long objectPercent) override;
  uint64_t Total() const override { return total_; }

 private:
  std::vector<uint64_t> sizes_;
  uint64_t total_ = 0;
};

// The largest size seen of each file this process holds open under the
// working folder, summed; looked at no more often than every kLookInterval,
// except at 100 %.
class ReceivedBytesMeter final : public ByteMeter {
 public:
  ReceivedBytesMeter();
  // For tests: files open under this folder instead.
  explicit ReceivedBytesMeter(const std::filesystem::path& workRoot);

  uint64_t Done(long objectPercent) override;
  uint64_t Total() const override { return 0; }

 private:
  std::string prefix_;  // the working folder, resolved, with a trailing "/"
  std::map<std::string, uint64_t> largest_;
  uint64_t last_ = 0;
  std::chrono::steady_clock::time_point lookedAt_{};
};

// "512 B", "1.5 KiB", "3.2 MiB", "1.1 GiB".
std::string FormatBytes(uint64_t bytes);

}  // namespace tidewell::cli
