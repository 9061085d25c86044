// The command line's side of a quick backup or restore: CQuickSequence
// decides the steps, their checks and messages; this host runs each step's
// transfer like "receive" and "send" do (the port found once, the password
// of --password-file, Ctrl-C turned into AbortIF), prints the program's
// English messages, and keeps what the run's exit code needs.
#pragma once

#include <string>

#include "app/workflows/quick_sequence.h"
#include "tools/cli_transfer_support.h"

namespace tidewell::cli {

class CliQuickHost final : public app::IQuickHost {
 public:
  CliQuickHost(const TransferSetup& setup, Port port, std::string password);

  bool TakeCancelRequest() override;
  void ReportAbort() override;
  app::QuickTransferOutcome RunTransfer(const app::CTransThread& request, const app::QuickStep& step,
                                        int action) override;
  void ShowErrorId(int base) override;
  void ShowInfoId(int base) override;

  // The exit code of the transfer that ended the run early.
  int TransferExitCode() const { return transferExitCode_; }
  // The last error message shown (base id); 0 when none.
  int LastErrorId() const { return lastErrorId_; }

 private:
  void PrintStepEnd(const app::CTransThread& request, const char* kind, int result, bool restore) const;

  const TransferSetup& setup_;
  Port port_;
  std::string password_;
  bool cancelRequested_ = false;
  int transferExitCode_ = 0;
  int lastErrorId_ = 0;
};

// "[3/9]": the step's place in the run.
std::string StepPlace(const app::QuickStep& step);
// The command-line name of a step's kind ("my-video").
const char* StepKindName(const app::QuickStep& step);
// The lines of a send list ("path" or "path<TAB>sub folder").
size_t SendListCount(const std::string& sendList);

}  // namespace tidewell::cli
