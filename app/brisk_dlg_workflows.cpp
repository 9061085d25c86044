// CBriskDlg: the three workflows of OnAction and the life of the transfer thread.
#include <QCoreApplication>
#include <QDialog>
#include <cerrno>

#include "app/brisk_dlg.h"
#include "app/services/checker_result_codes.h"
#include "app/services/dialogs/all_down.h"
#include "app/services/dialogs/operation_dlg.h"
#include "app/services/dialogs/progress_dlg.h"
#include "app/services/dialogs/progress_mode.h"
#include "app/services/dialogs/sel_down.h"
#include "app/services/dialogs/sel_up.h"
#include "app/services/dialogs/two_stage_progress_dlg.h"
#include "app/workflows/message_ids.h"
#include "app/workflows/operation_commands.h"
#include "app/workflows/operation_kinds.h"
#include "app/workflows/operation_rules.h"
#include "app/workflows/operation_timers.h"
#include "platform/transfer_codes.h"

namespace tidewell::app {

namespace {

// Log tag shared by OnAction and every helper it calls.
constexpr char kOnAction[] = "OnAction";
// String ids for the messages shown here. ShowErrorId, Text and English turn each id into text.
constexpr int kPathNotSavedString = 831;
constexpr int kWorkFileString = 805;
constexpr int kUpdateListString = 809;
// The CAllDown mode for receiving selected objects, used where RunReceiveAll passes
// ALLDOWN_RECEIVE.
constexpr int kReceiveSelectedFolderMode = 1;

}  // namespace

void CBriskDlg::OnAction() {
  m_log.Debug(kOnAction, ">> Start OnAction().");
  COperationDlg operation(m_state, m_state.m_nObjectKind, false, this);
  if (operation.DoModal() != QDialog::Accepted) return;
  // Unlike the quick path, the kind picked in the dialog is kept, and the workflows use it.
  m_state.m_nObjectKind = operation.GetObjectKind();
  m_nAction = operation.GetResult();
  m_log.InformationF(kOnAction, "Save action no(%d)", m_nAction);

  WorkflowResult result;
  switch (m_nAction) {
    case ACTION_SEND:
      result = RunSend();
      break;
    case ACTION_RECEIVE_ALL:
    case ACTION_RECEIVE_ALL_OUTLOOK:
      result = RunReceiveAll();
      break;
    case ACTION_RECEIVE_SELECTED:
      result = RunReceiveSelected();
      break;
    default:
      // An unknown action is reported as an internal error, with the current errno attached.
      result = {kInternalErrorString, errno, false};
      break;
  }
  // Every path failure happens before any thread, list or progress dialog exists, so returning
  // without EndWorkflow leaves nothing behind.
  if (result.pathNotSaved) {
    ShowErrorId(kPathNotSavedString);
    m_log.Error(kOnAction, English(kPathNotSavedString));
    return;
  }
  // A messageId of 0 means there is nothing to report. Cancelled dialogs and finished transfers
  // return {}.
  if (result.messageId != 0) ShowWorkflowError(result);
  EndWorkflow();
}

// Fills the fields shared by all three workflows. Each workflow then sets the mode and its own
// fields.
CTransThread CBriskDlg::NewRequest() const {
  CTransThread request;
  request.m_Port = PortNameFor(m_state.m_nComPort);
  request.m_iKind = ServiceKindOf(m_state.m_nObjectKind);
  request.m_Password = kTransferPassword;
  return request;
}

CBriskDlg::WorkflowResult CBriskDlg::RunSend() {
  m_log.DebugF(kOnAction, "Current operation path :%s", m_strOperationPath.c_str());
  CSelUp sendList(m_state, m_state.m_nObjectKind, this);
  sendList.SetFolder(m_strOperationPath);
  if (sendList.DoModal() != QDialog::Accepted) {
    m_log.DebugF(kOnAction, "cSelUp Cancel path(not save):%s", m_strOperationPath.c_str());
    return {};
  }
  const std::string folder = sendList.GetFolder();
  m_log.DebugF(kOnAction, "cSelUp operation path :%s", folder.c_str());
  // {0, 0, true} sets only pathNotSaved. OnAction then shows its path message and skips
  // EndWorkflow.
  if (!SetOperationPath(folder)) return {0, 0, true};
  m_log.DebugF(kOnAction, "New operation path :%s", m_strOperationPath.c_str());

  CTransThread request = NewRequest();
  request.m_iMode = TRANSFER_MODE_SEND;
  request.m_SendList = sendList.GetResultText();
  request.lpPutObjectIF = m_state.lpPutObjectIF;
  m_log.DebugF(kOnAction, "Password=%s", request.m_Password.c_str());
  m_log.Debug(kOnAction, "Upload some selected objects");
  // false selects UploadThread. errno is read right after the failure so the code reaches the
  // message.
  if (!StartTransferThread(std::move(request), false)) return {kInternalErrorString, errno, false};
  RunProgress(false, kProgressModeSend);
  return {};
}

CBriskDlg::WorkflowResult CBriskDlg::RunReceiveAll() {
  m_log.DebugF(kOnAction, "Current operation path :%s", m_strOperationPath.c_str());
  CAllDown folderDialog(m_state, m_state.m_nObjectKind, ALLDOWN_RECEIVE, m_strOperationPath, this);
  if (folderDialog.DoModal() != QDialog::Accepted) return {};
  if (!SetOperationPath(folderDialog.GetFolder())) return {0, 0, true};
  m_log.DebugF(kOnAction, "New operation path :%s", m_strOperationPath.c_str());

  CTransThread request = NewRequest();
  request.m_iMode = TRANSFER_MODE_RECEIVE_ALL;
  request.m_SaveFolder = m_strOperationPath;
  request.lpGetObjectIF = m_state.lpGetObjectIF;
  m_log.DebugF(kOnAction, "Password=%s,m_SaveFolder=%s", request.m_Password.c_str(), request.m_SaveFolder.c_str());
  // OutlookFlagFor combines action and kind, so ACTION_RECEIVE_ALL_OUTLOOK shares this workflow
  // and only this flag differs.
  request.m_bOutlook = OutlookFlagFor(m_nAction, m_state.m_nObjectKind);
  m_log.Debug(kOnAction, request.m_bOutlook != 0 ? "Download the phonebook of all objects for Outlook"
                                                 : "Download all objects");
  if (!StartTransferThread(std::move(request), true)) return {kInternalErrorString, errno, false};
  const bool twoBars = ProgressDialogForTransfer(m_nAction, m_state.m_nObjectKind) == ProgressDialogKind::Double;
  RunProgress(twoBars, PROGRESS_TRANSFER);
  return {};
}

CBriskDlg::WorkflowResult CBriskDlg::RunReceiveSelected() {
  // Clears a user cancel left from an earlier run before this two-phase workflow begins.
  m_state.m_bUserCancel = 0;
  CAllDown folderDialog(m_state, m_state.m_nObjectKind, kReceiveSelectedFolderMode, m_strOperationPath, this);
  if (folderDialog.DoModal() != QDialog::Accepted) return {};
  if (!SetOperationPath(folderDialog.GetFolder())) return {0, 0, true};
  const std::string folder = m_strOperationPath;

  m_pSelectionList = std::make_unique<CSelectionFileList>();
  // A nonzero return from Create means failure. That message carries no system error, unlike the
  // thread failures.
  if (m_pSelectionList->Create(folder) != 0) return {kWorkFileString, 0, false};

  CTransThread request = NewRequest();
  request.m_iMode = TRANSFER_MODE_RECEIVE_SELECTED;
  // The thread saves into the path the list reports for the folder, not into the folder itself.
  request.m_SaveFolder = m_pSelectionList->GetFullPath(folder);
  request.lpGetObjectIF = m_state.lpGetObjectIF;
  m_log.DebugF(kOnAction, "Password=%s", request.m_Password.c_str());
  m_log.DebugF(kOnAction, "m_SaveFolder=%s", request.m_SaveFolder.c_str());
  m_log.Debug(kOnAction, "Download select objects");
  // The work file is deleted on every early exit after Create.
  if (!StartTransferThread(std::move(request), true)) {
    m_pSelectionList->Delete(folder);
    return {kInternalErrorString, errno, false};
  }

  // Reset here, so only errors raised while this progress dialog is open count below.
  m_nPendingError = 0;
  // First phase: the thread fetches the title list. Anything but DIALOG_OK ends the workflow, and
  // only an internal error gets a message.
  if (RunProgress(false, PROGRESS_LIST) != DIALOG_OK) {
    m_pSelectionList->Delete(folder);
    if (m_nPendingError == kInternalErrorString) return {kInternalErrorString, errno, false};
    return {};
  }
  return AfterSelectionList(folder);
}

// The handset's title list has arrived and the thread waits, suspended.
CBriskDlg::WorkflowResult CBriskDlg::AfterSelectionList(const std::string& folder) {
  CSelDown selection(m_state, m_state.m_nObjectKind, folder, GetNoticeWindow(), this);
  // The transfer timeout is stopped while the user chooses. It is set again only if the user
  // accepts.
  KillTimer(TIMER_TRANSFER_TIMEOUT);
  m_nPendingError = 0;
  // m_pSelDown points at this stack object only while the dialog runs and is cleared before the
  // object goes away.
  m_pSelDown = &selection;
  const int answer = selection.DoModal(*m_pSelectionList);
  m_pSelDown = nullptr;

  if (answer == QDialog::Accepted) {
    // Only a return of 1 counts as resumed. errno is saved before TerminateTransThread can change
    // it.
    if (ResumeTransThread() != 1) {
      const int error = errno;
      TerminateTransThread();
      m_pSelectionList->Delete(folder);
      return {kInternalErrorString, error, false};
    }
    SetTimer(TIMER_TRANSFER_TIMEOUT);
    m_log.Information(kOnAction, "Set the timer for the transfer thread timeout.");
    // The second phase always uses the two-bar dialog. Its result is ignored, and the work file is
    // deleted either way.
    RunProgress(true, PROGRESS_TRANSFER);
    m_pSelectionList->Delete(folder);
    return {};
  }

  WorkflowResult result;
  // A refused selection has three outcomes: the dialog already showed its error, the list must be
  // updated, or any other pending error, which is reported as internal.
  if (selection.HasShownError()) {
    // The dialog has told the user already.
  } else if (m_nPendingError == UI_ERR_UPDATELIST) {
    result.messageId = kUpdateListString;
  } else if (m_nPendingError != 0) {
    result = {kInternalErrorString, errno, false};
  }
  m_pSelectionList->Delete(folder);
  return result;
}

// A nonzero system error is appended as ":n" both on screen and in the log. For example, errno 13
// gives "text:13".
void CBriskDlg::ShowWorkflowError(const WorkflowResult& result) {
  QString shown = Text(result.messageId);
  std::string logged = English(result.messageId);
  if (result.systemError != 0) {
    shown += QStringLiteral(":%1").arg(result.systemError);
    logged += ":" + std::to_string(result.systemError);
  }
  ShowError(shown);
  m_log.Error(kOnAction, logged);
}

// Performs the same teardown as the quick transfer step, and also drops the selection list.
void CBriskDlg::EndWorkflow() {
  m_pProgress.reset();
  m_pProgress2.reset();
  m_state.m_nOpenProgress = OPEN_PROGRESS_NONE;
  m_pSelectionList.reset();
  if (m_pWinThread) {
    if (!WaitForThreadEnd(*m_pWinThread)) {
      TerminateTransThread();
      m_log.Debug(kOnAction, "WaitForSingleObject->TerminateThread");
      // The aborted call still has to return before the next transfer may start.
      if (!WaitForThreadEnd(*m_pWinThread)) m_pAbandoned = std::move(m_pWinThread);
    }
    m_pWinThread.reset();
  }
  m_log.Debug(kOnAction, "<< End OnAction.");
}

// Refuses to start while an abandoned thread still runs. The thread gets a pointer into
// run->request, so the run must outlive the thread. It is therefore kept in m_pWinThread, or in
// m_pAbandoned if the thread cannot be stopped.
bool CBriskDlg::StartTransferThread(CTransThread request, bool download) {
  if (!SettleAbandonedTransfer()) return false;
  auto run = std::make_unique<CTransferRun>();
  run->request = std::move(request);
  run->channel = CNoticeChannel::Create(this);
  run->request.m_hWnd = run->channel->Handle();
  CTransThreadControl* control = &run->control;
  // After each notice it sends, the thread blocks while its control is suspended. This is how it
  // can wait after sending the title list.
  run->channel->SetAfterSend([control] { control->WaitWhileSuspended(); });
  CTransThread* parameter = &run->request;
  const bool created = control->Create(
      [parameter, download] { return download ? DownloadThread(parameter) : UploadThread(parameter); });
  // On failure, the run is freed here and m_pWinThread keeps its earlier value.
  if (!created) return false;
  m_pWinThread = std::move(run);
  // Resume is called only once m_pWinThread owns the run, so the thread always finds the run in
  // place.
  m_pWinThread->control.Resume();
  SetTimer(TIMER_CHECK_THREAD);
  m_log.Information(kOnAction, "Set the timer for checking the exit code of the transfer thread.");
  return true;
}

// Replaces any earlier dialog of the same kind and returns its DoModal result, for example the
// DIALOG_OK test in RunReceiveSelected.
int CBriskDlg::RunProgress(bool twoBars, int mode) {
  if (twoBars) {
    m_pProgress2 = std::make_unique<CTwoStageProgressDlg>(m_state, mode, m_state.m_nObjectKind, this);
    return m_pProgress2->DoModal();
  }
  m_pProgress = std::make_unique<CProgressDlg>(m_state, mode, m_state.m_nObjectKind, this);
  return m_pProgress->DoModal();
}

// Returns -1 when no thread exists, which AfterSelectionList treats as a failure like any value
// other than 1.
int CBriskDlg::ResumeTransThread() { return m_pWinThread ? m_pWinThread->control.Resume() : -1; }

// The channel is revoked before the abort, so late notices from the dying thread are not
// delivered. The abort pointer is captured by value, and a null pointer is skipped.
void CBriskDlg::TerminateTransThread() {
  if (!m_pWinThread) return;
  // Nothing of this transfer may reach the window any more.
  m_pWinThread->channel->Revoke();
  const FerrantAbortFunction abort = m_state.lpAbortIF;
  m_pWinThread->control.Terminate([abort] {
    if (abort != nullptr) abort();
  });
}

// Returns whether the thread ended within kThreadEndWait. Events keep being processed meanwhile,
// with user input excluded.
bool CBriskDlg::WaitForThreadEnd(CTransferRun& run) {
  // The window keeps painting and handling notices, but takes no new command.
  return run.control.WaitForEnd(kThreadEndWait,
                                [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

// Returns true when no abandoned run exists or it has now ended. Only then is it released, so its
// request stays valid while its thread may still read it.
bool CBriskDlg::SettleAbandonedTransfer() {
  if (!m_pAbandoned) return true;
  if (!WaitForThreadEnd(*m_pAbandoned)) return false;
  m_pAbandoned.reset();
  return true;
}

}  // namespace tidewell::app
