/*
 * Carries out the steps that CQuickSequence hands over. RunTransfer prints the step's place and
 * kind and builds a ProgressReporter with the fitting byte meter. It then calls the service's put
 * or get through RunCall and reports the step's end. It also keeps state for the sequence and for
 * RunQuick: a cancel flag, the failed transfer's exit code and the last error message id. The
 * small helpers also serve the dry-run host.
 */
#include "tools/cli_quick_host.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/workflows/quick_steps.h"
#include "platform/transfer_codes.h"
#include "tools/cli_byte_meter.h"
#include "tools/cli_exit_codes.h"
#include "tools/cli_kinds.h"
#include "tools/cli_signal_abort.h"

namespace tidewell::cli {
namespace {

namespace fs = std::filesystem;

// Counts only regular files directly in the folder. A missing folder gives 0, and an iteration
// error stops the count with what was counted so far.
size_t FilesIn(const std::string& folder) {
  size_t count = 0;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    std::error_code typeError;
    if (it->is_regular_file(typeError)) ++count;
  }
  return count;
}

}  // namespace

std::string StepPlace(const app::QuickStep& step) {
  // The step must be an element of kQuickSteps: its index comes from its address, so the third of
  // nine gives "[3/9]".
  const size_t number = static_cast<size_t>(&step - app::kQuickSteps.data()) + 1;
  return "[" + std::to_string(number) + "/" + std::to_string(app::kQuickSteps.size()) + "]";
}

const char* StepKindName(const app::QuickStep& step) {
  const CliKind* kind = FindCliKindOfWindowKind(step.windowKind);
  // "?" when the step's window kind has no command-line kind.
  return kind != nullptr ? kind->name : "?";
}

// One more than the newlines: "a\nb" gives 2, "a" gives 1, and "a\n" also gives 2.
size_t SendListCount(const std::string& sendList) {
  if (sendList.empty()) return 0;
  size_t count = 1;
  for (char c : sendList) count += c == '\n' ? 1 : 0;
  return count;
}

CliQuickHost::CliQuickHost(const TransferSetup& setup, Port port, std::string password)
    : setup_(setup), port_(std::move(port)), password_(std::move(password)) {}

// Either a Ctrl-C seen during the last transfer or one pending now asks to stop; the flag is
// cleared so it is answered once.
bool CliQuickHost::TakeCancelRequest() {
  const bool requested = cancelRequested_ || TakePendingStopSignal();
  cancelRequested_ = false;
  return requested;
}

void CliQuickHost::ReportAbort() {
  std::fprintf(stderr, "%s\n", ResultText(RS_ERR_ABORT, 0, 0, false).c_str());
}

app::QuickTransferOutcome CliQuickHost::RunTransfer(const app::CTransThread& request, const app::QuickStep& step,
                                                    int action) {
  const bool restore = app::IsQuickRestore(action);
  const char* kind = StepKindName(step);
  if (!Quiet(setup_)) {
    if (restore) {
      std::printf("%s Restoring %s: %zu files\n", StepPlace(step).c_str(), kind, SendListCount(request.m_SendList));
    } else {
      std::printf("%s Backing up %s into %s\n", StepPlace(step).c_str(), kind, request.m_SaveFolder.c_str());
    }
    std::fflush(stdout);
  }
  ProgressReporter progress(setup_.verbosity, setup_.terminal, stdout,
                            std::string(restore ? "Restoring " : "Backing up ") + kind);
  // Both meters are built so either can be pointed to; a restore measures the files it sends, a
  // backup what arrives.
  SentBytesMeter sent = SentBytesMeter::OfSendList(request.m_SendList);
  ReceivedBytesMeter received;
  progress.SetByteMeter(restore ? static_cast<ByteMeter*>(&sent) : &received);
  const CallOutcome call = RunCall(setup_, [&](int* lastError) {
    if (restore) {
      return setup_.service->put(progress.Window(), port_.path.c_str(), request.m_iMode, password_.c_str(),
                                 request.m_iKind, request.m_SendList.c_str(), lastError);
    }
    return setup_.service->get(progress.Window(), port_.path.c_str(), request.m_iMode, password_.c_str(),
                               request.m_iKind, request.m_SaveFolder.c_str(), lastError, request.m_bOutlook);
  });
  // The bar's line is ended before any step-end or error text is printed.
  progress.Finish();
  // Ctrl-C as the step ended: the sequence stops before the next one.
  if (call.cancelled) cancelRequested_ = true;
  // Nothing selected is not a failure: the step counts as done and the sequence goes on.
  if (call.result == RS_NORMAL || call.result == RS_ERR_NOSELECTDATA) {
    PrintStepEnd(request, kind, call.result, restore);
    return {true, call.result};
  }
  // Any other result is reported, and its exit code kept for RunQuick; the default outcome tells
  // the sequence the step failed.
  transferExitCode_ = Report(call, step.windowKind, restore, port_, setup_);
  return {};
}

void CliQuickHost::PrintStepEnd(const app::CTransThread& request, const char* kind, int result, bool restore) const {
  if (Quiet(setup_)) return;
  if (result == RS_ERR_NOSELECTDATA) {
    std::printf("  %s: nothing to transfer\n", kind);
  } else if (restore) {
    std::printf("  %s: %zu files sent\n", kind, SendListCount(request.m_SendList));
  } else {
    std::printf("  %s: %zu files received\n", kind, FilesIn(request.m_SaveFolder));
  }
  std::fflush(stdout);
}

// The id is kept so that CheckerExitCode can tell an internal error from a file error.
void CliQuickHost::ShowErrorId(int base) {
  lastErrorId_ = base;
  PrintError(EnglishText(base));
}

void CliQuickHost::ShowInfoId(int base) {
  if (!Quiet(setup_)) std::printf("%s\n", EnglishText(base).c_str());
}

}  // namespace tidewell::cli
