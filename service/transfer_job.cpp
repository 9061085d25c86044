/*
 * Returns the job to its starting state before each call; the path strings also give back their
 * memory.
 */
#include "service/transfer_job.h"

namespace tidewell::service {

void TransferJob::Reset() {
  abortRequested.store(false);
  sendList.clear();
  fileCount = 0;
  itemCount = 0;
  items.fill(TransferItem{});
  lastError = 0;
  for (std::string& path : paths) {
    path.clear();
    path.shrink_to_fit();
  }
}

}  // namespace tidewell::service
