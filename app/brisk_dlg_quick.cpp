// CBriskDlg: quick backup and restore. The dialogs and the transfer of each
// step live here; the order of the steps and what each outcome means live in
// CQuickSequence.
#include <QDialog>
#include <functional>

#include "app/brisk_dlg.h"
#include "app/services/dialogs/all_down.h"
#include "app/services/dialogs/operation_dlg.h"
#include "app/services/dialogs/progress_dlg.h"
#include "app/services/dialogs/two_stage_progress_dlg.h"
#include "app/workflows/quick_sequence.h"
#include "app/workflows/quick_steps.h"
#include "platform/transfer_codes.h"

namespace tidewell::app {

namespace {

// Tag passed with every log line of the quick workflow, so its entries can be found together in
// the log.
constexpr char kOnQuickAction[] = "OnQuickAction";

// Hands the sequence's questions to the window's own members.
struct CWindowQuickHost final : IQuickHost {
  // OnQuickAction assigns a lambda to each of these five hooks before Run. Calling a std::function
  // that was never assigned throws std::bad_function_call, so a new hook needs a lambda as well.
  std::function<bool()> takeCancel;
  std::function<void()> reportAbort;
  std::function<QuickTransferOutcome(const CTransThread&, const QuickStep&, int)> runTransfer;
  std::function<void(int)> showError;
  std::function<void(int)> showInfo;

  bool TakeCancelRequest() override { return takeCancel(); }
  void ReportAbort() override { reportAbort(); }
  QuickTransferOutcome RunTransfer(const CTransThread& request, const QuickStep& step, int action) override {
    return runTransfer(request, step, action);
  }
  void ShowErrorId(int base) override { showError(base); }
  void ShowInfoId(int base) override { showInfo(base); }
};

}  // namespace

void CBriskDlg::OnQuickAction() {
  m_log.Debug(kOnQuickAction, "OnQuickAction in");
  COperationDlg operation(m_state, m_state.m_nObjectKind, true, this);
  if (operation.DoModal() != QDialog::Accepted) return;
  m_nAction = operation.GetResult();
  m_log.InformationF(kOnQuickAction, "Save action no(%d)", m_nAction);
  // Any action that is not a quick one ends here, although the choice has already been stored in
  // m_nAction.
  if (!IsQuickAction(m_nAction)) return;

  // The object kind is overwritten before the folder dialog opens. The dialog and the later steps
  // therefore see the quick folder kind, not the kind chosen earlier.
  m_state.m_nObjectKind = kQuickFolderWindowKind;
  CAllDown folderDialog(m_state, kQuickFolderWindowKind, QuickFolderDialogMode(m_nAction), m_strOperationPath, this);
  if (folderDialog.DoModal() != QDialog::Accepted) return;
  if (!SetOperationPath(folderDialog.GetFolder())) {
    ShowErrorId(kQuickPathNotSavedString);
    m_log.Error(kOnQuickAction, English(kQuickPathNotSavedString));
    return;
  }
  m_log.DebugF(kOnQuickAction, "New operation path :%s", m_strOperationPath.c_str());
  // Clears a cancel request left over from an earlier run, so the first TakeCancelRequest reports
  // no cancel.
  m_state.m_bQuickCancel = 0;

  CWindowQuickHost host;
  // This hook reports a cancel only once: it reads the flag and clears it. A later query returns
  // false until the window sets the flag again.
  host.takeCancel = [this] {
    if (m_state.m_bQuickCancel == 0) return false;
    m_state.m_bQuickCancel = 0;
    return true;
  };
  host.reportAbort = [this] { DoResultTransThread(RS_ERR_ABORT, 0); };
  host.runTransfer = [this](const CTransThread& request, const QuickStep& step, int action) -> QuickTransferOutcome {
    m_state.m_nObjectKind = step.windowKind;
    // The window clears this flag when it has shown an error or a timer fired. The check after the
    // wait reads a cleared flag as a failed step.
    m_bQuickProcess = true;
    m_nQuickResult = 0;
    const bool restore = IsQuickRestore(action);
    // The second argument is the download flag, so it is the negation of IsQuickRestore. A restore
    // runs UploadThread and a backup runs DownloadThread.
    if (!StartTransferThread(request, !restore)) {
      m_bQuickProcess = false;
      ShowErrorId(kInternalErrorString);
      m_log.Error(kOnQuickAction, English(kInternalErrorString));
      // The failed outcome is the value-initialised one. Success differs from it by the true first
      // member at the end.
      return {};
    }
    m_log.Debug(kOnQuickAction, "Creating Thread was over.");
    m_log.Debug(kOnQuickAction, "Now progress comes up.");
    RunProgress(QuickUsesTwoBars(action, step.windowKind), QuickProgressMode(action));
    m_log.Debug(kOnQuickAction, "Progress bar desapeard.");

    // The dialogs are destroyed and the progress state is reset before the wait, so nothing refers
    // to them while the thread finishes.
    m_pProgress.reset();
    m_pProgress2.reset();
    m_state.m_nOpenProgress = OPEN_PROGRESS_NONE;
    if (m_pWinThread) {
      if (!WaitForThreadEnd(*m_pWinThread)) {
        TerminateTransThread();
        m_log.Debug(kOnQuickAction, "WaitForSingleObject->TerminateThread");
        // The aborted call still has to return before the next transfer may start.
        if (!WaitForThreadEnd(*m_pWinThread)) m_pAbandoned = std::move(m_pWinThread);
      }
      m_pWinThread.reset();
    }
    // Cleared by the window when it has shown an error or a timer fired.
    if (!m_bQuickProcess) return {};
    m_bQuickProcess = false;
    // Success carries the code the window stored in m_nQuickResult during the transfer, or 0 if it
    // stored none after the reset above.
    return {true, m_nQuickResult};
  };
  host.showError = [this](int base) { ShowErrorId(base); };
  host.showInfo = [this](int base) { ShowInfoId(base); };

  QuickRunSettings settings;
  settings.action = m_nAction;
  settings.folder = m_strOperationPath;
  settings.lpGetObjectIF = m_state.lpGetObjectIF;
  settings.lpPutObjectIF = m_state.lpPutObjectIF;
  // The temporary sequence and the stack-held host both live only until this statement ends, so
  // every step has finished when OnQuickAction returns.
  CQuickSequence(std::move(settings), host).Run();
}

}  // namespace tidewell::app
