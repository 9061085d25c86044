// "restore DIR --dry-run": the quick restore's own steps and checks run
// without a handset; each step that would send prints its kind, folder and
// files instead, and nothing is sent or even connected.
#pragma once

#include <cstddef>
#include <string>

#include "app/workflows/quick_sequence.h"

namespace tidewell::cli {

class CliRestorePreview final : public app::IQuickHost {
 public:
  explicit CliRestorePreview(std::string base) : base_(std::move(base)) {}

  bool TakeCancelRequest() override { return false; }
  void ReportAbort() override {}
  app::QuickTransferOutcome RunTransfer(const app::CTransThread& request, const app::QuickStep& step,
                                        int action) override;
  void ShowErrorId(int base) override;
  // The run's "sent" message would not be true: a summary is printed instead.
  void ShowInfoId(int) override {}

  size_t Files() const { return files_; }
  size_t Kinds() const { return kinds_; }
  int LastErrorId() const { return lastErrorId_; }

 private:
  std::string base_;
  size_t files_ = 0;
  size_t kinds_ = 0;
  int lastErrorId_ = 0;
};

}  // namespace tidewell::cli
