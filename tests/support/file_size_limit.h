// Lets regular files grow to a given size while it lives: a larger write then
// fails with EFBIG, and the signal that would end the process is ignored.
#pragma once

#include <sys/resource.h>

#include <csignal>

namespace tidewell::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  bool Applied() const { return applied_; }

 private:
  rlimit saved_{};
  void (*savedSignal_)(int) = SIG_DFL;
  bool signalSaved_ = false;
  bool applied_ = false;
};

}  // namespace tidewell::test
