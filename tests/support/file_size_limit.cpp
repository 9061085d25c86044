/*
 * Lowers only the soft file-size limit, keeping the hard one, and ignores SIGXFSZ. Nothing changes
 * if the current limit cannot be read, and the destructor undoes each change only if it took
 * effect.
 */
#include "tests/support/file_size_limit.h"

#include <csignal>

namespace tidewell::test {

FileSizeLimit::FileSizeLimit(rlim_t bytes) {
  if (::getrlimit(RLIMIT_FSIZE, &saved_) != 0) return;
  savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
  signalSaved_ = savedSignal_ != SIG_ERR;
  rlimit limit = saved_;
  limit.rlim_cur = bytes;
  applied_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

FileSizeLimit::~FileSizeLimit() {
  if (applied_) ::setrlimit(RLIMIT_FSIZE, &saved_);
  if (signalSaved_) std::signal(SIGXFSZ, savedSignal_);
}

}  // namespace tidewell::test
