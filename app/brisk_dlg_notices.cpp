// CBriskDlg: status notices, the program's own notices, the two timers that
// watch the transfer thread, and the result messages.
#include <QDialog>
#include <QLabel>
#include <cerrno>
#include <cinttypes>
#include <optional>
#include <utility>

#include "app/brisk_dlg.h"
#include "app/services/dialogs/progress_dlg.h"
#include "app/services/dialogs/sel_down.h"
#include "app/services/dialogs/two_stage_progress_dlg.h"
#include "app/workflows/message_ids.h"
#include "app/workflows/operation_commands.h"
#include "app/workflows/operation_kinds.h"
#include "app/workflows/operation_rules.h"
#include "app/workflows/operation_timers.h"
#include "app/workflows/port_hint_probe.h"
#include "app/workflows/result_message.h"
#include "app/workflows/string_table.h"
#include "app/workflows/transfer_thread_control.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"

namespace tidewell::app {

namespace {

// Function names the log entries below are tagged with.
constexpr char kWindowProc[] = "WindowProc";
constexpr char kOnTimer[] = "OnTimer";
// Logged each time a notice re-arms the transfer timeout.
constexpr char kTimeoutArmed[] = "Set the timer for the transfer thread timeout.";
// String bases: the prefix of the log-error line, the timeout message, and the message for a
// thread that ended with an exit code outside this program's own range.
constexpr int kLogErrorString = 835;
constexpr int kTimeoutString = 863;
constexpr int kUndefinedErrorString = 828;
// Notices whose arrival kills both timers.
constexpr unsigned int kFirstLibraryNotice = 0x400;
// Inclusive bounds, so 0x400 and 0x13FF both count as library notices in KillTransThreadTimer.
constexpr unsigned int kLastLibraryNotice = 0x13FF;

// These nine go to OnStatusNotice, and WindowProc returns before its own switch for them.
bool IsStatusNotice(unsigned int message) {
  switch (message) {
    case WM_STATUSNOTICE_AUTHCHALLENGE:
    case WM_STATUSNOTICE_RESPONSE:
    case WM_STATUSNOTICE_DATASTART:
    case WM_STATUSNOTICE_DATAOBJECT:
    case WM_STATUSNOTICE_DATATOTAL:
    case WM_STATUSNOTICE_DATAEND:
    case WM_STATUSNOTICE_MAKEFILELIST:
    case WM_STATUSNOTICE_FILELIST:
    case WM_STATUSNOTICE_DATACHANGE:
      return true;
    default:
      return false;
  }
}

const char* NoticeLogName(unsigned int message) {
  // The response notice has always been logged under this name.
  if (message == WM_STATUSNOTICE_RESPONSE) return "WM_STATUSNOTICE_AUTHRESPONSE";
  return StatusMessageName(message);
}

// Taken through intptr_t, so a negative result posted in the unsigned wParam comes back negative;
// for example a wParam holding all ones gives -1.
int ResultOf(uintptr_t wParam) { return static_cast<int>(static_cast<intptr_t>(wParam)); }

// The service's own progress notice; every other status notice comes from
// the engine, which posts nothing before the port is open.
bool IsEngineNotice(unsigned int message) { return message != WM_STATUSNOTICE_DATACHANGE; }

// Why the handset was not found or its port would not open, as a line under
// the message.
void AddPortHint(ResultMessage& message, const PortHintRequest& request, int language) {
  // With no hint found the message stays as it was; otherwise one line is added, in the current
  // language and in English.
  const std::optional<PortHint> hint = FindPortHint(request, SystemPortHintRoots());
  if (hint) AppendLine(message, PortHintText(*hint, language), PortHintText(*hint, kEnglish));
}

// Exit codes whose result the thread has posted itself: its notice reports them.
bool ResultWasPosted(uint32_t exitCode) {
  // Read as signed so the exit code compares with the negative result codes; every exit code
  // except these two counts as posted.
  const auto code = static_cast<int32_t>(exitCode);
  return code != RS_ERR_HANDLE && code != UI_ERR_PARAM;
}

}  // namespace

// Timers are handled first for every message, so a handler below that arms the timeout starts it
// afresh after it was killed; every path returns 0.
intptr_t CBriskDlg::WindowProc(unsigned int message, uintptr_t wParam, intptr_t lParam) {
  KillTransThreadTimer(message);
  if (IsStatusNotice(message)) {
    OnStatusNotice(message, wParam, lParam);
    return 0;
  }
  switch (message) {
    case WM_STATUSNOTICE_UI_OBEXRESULT:
      OnObexResult(wParam, lParam);
      break;
    case WM_STATUSNOTICE_UI_LOGERROR:
      OnLogError(wParam, lParam);
      break;
    case WM_STATUSNOTICE_UI_SELDLG_CANCEL:
      OnSelectionCancel(wParam, lParam);
      break;
    case WM_STATUSNOTICE_UI_ENDPROGRESS:
      EndProgressDialog(static_cast<int>(wParam));
      break;
    case WM_STATUSNOTICE_UI_BUTTONHOVER:
      OnButtonHover(wParam, lParam);
      break;
    default:
      break;
  }
  return 0;
}

// A notice in the library range, or the OBEX result, stops both timers; any other message leaves
// them running.
void CBriskDlg::KillTransThreadTimer(unsigned int message) {
  const bool libraryNotice = message >= kFirstLibraryNotice && message <= kLastLibraryNotice;
  if (!libraryNotice && message != WM_STATUSNOTICE_UI_OBEXRESULT) return;
  m_log.Information("KillTransThreadTimer", "Kill all timers.");
  KillTimer(TIMER_CHECK_THREAD);
  KillTimer(TIMER_TRANSFER_TIMEOUT);
}

// Any engine notice marks the port as opened for the result that follows. The file-list notice has
// its own handling; the rest are decided by DecideStatusNotice from the current action, kind,
// quick mode, converting state and whether a single progress dialog exists.
void CBriskDlg::OnStatusNotice(unsigned int message, uintptr_t wParam, intptr_t lParam) {
  m_log.DebugF(kWindowProc, "%s : wParam=%d lParam=%d", NoticeLogName(message), static_cast<int>(wParam),
               static_cast<int>(lParam));
  if (IsEngineNotice(message)) m_bPortWasOpen = true;
  if (message == WM_STATUSNOTICE_FILELIST) {
    OnFileList();
    return;
  }
  NoticeContext context;
  context.action = m_nAction;
  context.windowKind = m_state.m_nObjectKind;
  context.quickProcess = m_bQuickProcess;
  context.converting = m_bConverting;
  context.singleExists = m_pProgress != nullptr;
  const NoticeEffect effect = DecideStatusNotice(message, context);
  // A caption string of 0 means no caption change.
  if (effect.captionString != 0) {
    SetProgressCaption(effect.captionDialog == ProgressDialogKind::Single, effect.captionString);
  }
  // lParam carries the new position of the bar the effect names.
  if (effect.setPosition) SetProgressPosition(static_cast<int>(effect.bar), lParam);
  if (effect.disableCancel && m_pProgress) m_pProgress->DisableCancel();
  if (effect.setConverting) {
    m_bConverting = true;
    m_log.Debug(kWindowProc, "Converting data...");
  }
  if (effect.clearConverting) m_bConverting = false;
  // Each arming restarts the full timeout, since WindowProc killed the timer just before.
  if (effect.armTimeout) {
    SetTimer(TIMER_TRANSFER_TIMEOUT);
    m_log.Information(kWindowProc, kTimeoutArmed);
  }
}

// Does nothing when the named dialog does not exist.
void CBriskDlg::SetProgressCaption(bool single, int base) {
  if (single) {
    if (m_pProgress) m_pProgress->SetStatusText(Text(base));
  } else if (m_pProgress2) {
    m_pProgress2->SetUpperText(Text(base));
  }
}

// The bar comes back from int to BarKind; None and a missing dialog change nothing.
void CBriskDlg::SetProgressPosition(int bar, intptr_t position) {
  const int pos = static_cast<int>(position);
  switch (static_cast<BarKind>(bar)) {
    case BarKind::Single:
      if (m_pProgress) m_pProgress->SetPos(pos);
      break;
    case BarKind::Transfer:
      if (m_pProgress2) m_pProgress2->SetUpperPos(pos);
      break;
    case BarKind::Conversion:
      if (m_pProgress2) m_pProgress2->SetLowerPos(pos);
      break;
    case BarKind::None:
      break;
  }
}

// The handset's title list is in the work file; the thread waits in its send.
void CBriskDlg::OnFileList() {
  // The thread is suspended while the title list is read. If there is no run or the suspend fails,
  // the thread is ended, an internal error is kept for the workflow, and the progress dialog's
  // cancel is posted to be handled once this notice is done.
  NoticeWindow* self = GetNoticeWindow();
  if (!m_pWinThread || m_pWinThread->control.Suspend() < 0) {
    TerminateTransThread();
    m_nPendingError = kInternalErrorString;
    self->post(self, WM_STATUSNOTICE_UI_ENDPROGRESS, DIALOG_CANCEL, 0);
    return;
  }
  // A cancel that came in before the suspend: the selection list is cleared and, if Clear reports
  // an error, its file is deleted; the thread is resumed, the progress closes and the result is
  // reported as RS_ERR_ABORT before the cancel flag is reset.
  if (m_state.m_bUserCancel != 0) {
    m_log.Debug(kWindowProc, "User's cancel couldn't make it to SuspendThread.");
    if (m_pSelectionList && m_pSelectionList->Clear() != 0) m_pSelectionList->Delete(m_strOperationPath);
    if (ResumeTransThread() != 1) {
      m_nPendingError = kInternalErrorString;
      TerminateTransThread();
    }
    EndProgressDialog(DIALOG_CANCEL);
    DoResultTransThread(RS_ERR_ABORT, 0);
    m_state.m_bUserCancel = 0;
    return;
  }
  // The normal path posts OK, so the progress dialog closes with OK after this handler returns.
  self->post(self, WM_STATUSNOTICE_UI_ENDPROGRESS, DIALOG_OK, 0);
}

// The list is cleared first; on a nonzero error the abort interface is called if set, the list
// file is deleted and the error is kept as pending. The thread is resumed in every case, and
// ResumeTransThread must return 1 for success.
void CBriskDlg::OnSelectionCancel(uintptr_t wParam, intptr_t lParam) {
  m_log.DebugF(kWindowProc, "WM_STATUSNOTICE_UI_SELDLG_CANCEL : wParam=%d  lParam=%lu", static_cast<int>(wParam),
               static_cast<unsigned long>(lParam));
  if (m_pSelectionList) {
    const int error = m_pSelectionList->Clear();
    if (error != 0) {
      if (m_state.lpAbortIF != nullptr) m_state.lpAbortIF();
      m_pSelectionList->Delete(m_strOperationPath);
      m_nPendingError = error;
      m_log.ErrorF(kWindowProc, "CSelectionFileList Clear() Error : %lu", static_cast<unsigned long>(error));
    }
  }
  // If the thread cannot be resumed, the selection dialog is closed and the thread is terminated,
  // with an internal error kept for the workflow.
  if (ResumeTransThread() != 1) {
    m_log.ErrorF(kWindowProc, "TransThread ResumeThread() Error : %lu", static_cast<unsigned long>(errno));
    m_nPendingError = kInternalErrorString;
    EndSelectionDialog();
    TerminateTransThread();
  }
}

// Three cases: a pending error only closes the selection dialog; a result for any other action, or
// with a progress dialog open, closes the progress and is reported; a receive-selected result with
// no progress only closes the selection dialog.
void CBriskDlg::OnObexResult(uintptr_t wParam, intptr_t lParam) {
  const int result = ResultOf(wParam);
  m_log.DebugF(kWindowProc, "WM_STATUSNOTICE_UI_OBEXRESULT : wParam=%d  lParam=%lu", result,
               static_cast<unsigned long>(lParam));
  if (m_nPendingError != 0) {
    m_bPortWasOpen = false;
    EndSelectionDialog();  // the workflow reports the pending error
    return;
  }
  if (m_nAction != ACTION_RECEIVE_SELECTED || m_state.m_nOpenProgress != OPEN_PROGRESS_NONE) {
    EndProgressDialog(DIALOG_CANCEL);
    DoResultTransThread(result, static_cast<long>(lParam));
    return;
  }
  // Receive-selected with the selection dialog showing or just cancelled.
  m_bPortWasOpen = false;
  EndSelectionDialog();
  m_log.Debug(kWindowProc, result == RS_ERR_ABORT ? "RS_ERR_ABORT" : "NON RS_ERR_ABORT");
}

void CBriskDlg::OnLogError(uintptr_t wParam, intptr_t lParam) {
  // For example wParam 3 and lParam 0x1F show the loaded text followed by "(3, 0x0000001F)".
  const QString text = QString::asprintf("%s(%d, 0x%08X)", Text(kLogErrorString).toUtf8().constData(),
                                         static_cast<int>(wParam), static_cast<unsigned>(lParam));
  m_pStatusIcon->setVisible(true);
  m_pStatusText->setText(text);
  m_bLogErrorShown = true;
  // Kind and code are kept so OnButtonHover can post the same notice again after a hover hides it.
  m_nLogErrorKind = wParam;
  m_nLogErrorCode = lParam;
}

// A nonzero lParam means the mouse entered the button and zero means it left. Entering shows the
// button's file types (nothing for Backup) and hides the warning icon; leaving matters only for
// the button last entered.
void CBriskDlg::OnButtonHover(uintptr_t wParam, intptr_t lParam) {
  const int button = static_cast<int>(wParam);
  if (lParam != 0) {
    if (m_bLogErrorShown) m_pStatusIcon->setVisible(false);
    const QString text = button == IDC_BACKUP
                             ? QString()
                             : Text(kFileTypeSupportString) + QString::fromUtf8(FileTypesOfButton(button));
    m_pStatusText->setText(text);
    m_nHoverButton = button;
    return;
  }
  if (button != m_nHoverButton) return;
  // The log error is shown again by posting its notice to this window, which brings back both the
  // icon and the text.
  if (m_bLogErrorShown) {
    NoticeWindow* self = GetNoticeWindow();
    self->post(self, WM_STATUSNOTICE_UI_LOGERROR, m_nLogErrorKind, m_nLogErrorCode);
  } else {
    m_pStatusText->clear();
  }
}

void CBriskDlg::OnTimer(int id) {
  if (id == TIMER_CHECK_THREAD) {
    OnThreadCheckTimer();
  } else if (id == TIMER_TRANSFER_TIMEOUT) {
    OnTransferTimeout();
  }
}

// The check timer is killed first, since it has done its one job. A thread still running hands
// over to the timeout timer; a thread that ended without a posted result, or was terminated, is
// reported here as a failure.
void CBriskDlg::OnThreadCheckTimer() {
  KillTimer(TIMER_CHECK_THREAD);
  m_log.Information(kOnTimer, "Kill the timer for checking the exit code of the transfer thread.");
  if (!m_pWinThread) {
    m_log.Error(kOnTimer, "Cannot check the exit code of the transfer thread. m_pWinThread is NULL.");
    ShowTimerFailure(kInternalErrorString);
    return;
  }
  const uint32_t exitCode = m_pWinThread->control.ExitCode();
  m_log.InformationF(kOnTimer, "Checking the exit code of the transfer thread. (The exit code is 0x%08X.)",
                     exitCode);
  if (exitCode == kStillActive) {
    SetTimer(TIMER_TRANSFER_TIMEOUT);
    return;
  }
  // A thread that ended with a posted result is reported by that notice,
  // which may still be queued behind this timer.
  if (!m_pWinThread->control.IsTerminated() && ResultWasPosted(exitCode)) return;
  // Compared as unsigned, so the exit code counts as this program's own failure only from
  // UI_ERR_LPGETFUNC_OBEX to UI_ERR_PARAM inclusive.
  const bool ownFailure = exitCode >= static_cast<uint32_t>(UI_ERR_LPGETFUNC_OBEX) &&
                          exitCode <= static_cast<uint32_t>(UI_ERR_PARAM);
  ShowTimerFailure(ownFailure ? kInternalErrorString : kUndefinedErrorString);
}

// The log gets the English text with errno, the box gets the current language; quick mode and the
// port flag are reset and the progress dialog is cancelled before the box appears.
void CBriskDlg::ShowTimerFailure(int messageId) {
  m_log.ErrorF(kOnTimer, "%s (The system error code is 0x%08X.)", English(messageId).c_str(),
               static_cast<unsigned>(errno));
  m_bQuickProcess = false;
  m_bPortWasOpen = false;
  EndProgressDialog(DIALOG_CANCEL);
  ShowErrorId(messageId);
}

// The thread is terminated before the progress dialog is cancelled and the timeout message is
// shown.
void CBriskDlg::OnTransferTimeout() {
  KillTimer(TIMER_TRANSFER_TIMEOUT);
  m_log.Information(kOnTimer, "Kill the timer for the transfer thread timeout.");
  m_log.ErrorF(kOnTimer, "%s (The system error code is 0x%08X.)", English(kTimeoutString).c_str(),
               static_cast<unsigned>(errno));
  TerminateTransThread();
  m_bQuickProcess = false;
  m_bPortWasOpen = false;
  EndProgressDialog(DIALOG_CANCEL);
  ShowErrorId(kTimeoutString);
}

void CBriskDlg::DoResultTransThread(int result, long error) {
  constexpr char kFunction[] = "DoResultTransThread";
  // Read and cleared together, so the next operation always starts with the port not yet known to
  // be open.
  const bool portWasOpen = std::exchange(m_bPortWasOpen, false);
  // In quick mode a normal or no-data result is only kept in m_nQuickResult and no box is shown;
  // any other result ends quick mode and is reported.
  if (m_bQuickProcess && (result == RS_NORMAL || result == RS_ERR_NOSELECTDATA)) {
    m_nQuickResult = result;
    m_log.Debug(kFunction, result == RS_NORMAL ? "QUICK: RS_NORMAL" : "QUICK: RS_ERR_NOSELECTDATA");
    return;
  }
  m_bQuickProcess = false;
  m_log.Debug(kFunction, "m_bQuickProcess = FALES");

  TransferOutcome outcome;
  outcome.result = result;
  outcome.error = error;
  outcome.windowKind = m_state.m_nObjectKind;
  outcome.afterSend = m_nAction == ACTION_SEND;
  ResultMessage message = BuildResultMessage(outcome, m_state.m_nLanguage);
  // The port hint is looked up with the result, the error, whether an engine notice came, and the
  // name of the port in m_nComPort.
  AddPortHint(message, {result, error, portWasOpen, PortNameFor(m_state.m_nComPort)}, m_state.m_nLanguage);
  m_strLastMessage = message.logged;

  // After a receive-selected run the selection list file is deleted from the operation folder.
  if (m_nAction == ACTION_RECEIVE_SELECTED && m_pSelectionList) m_pSelectionList->Delete(m_strOperationPath);

  const QString shown = QString::fromStdString(message.shown);
  // The shown text goes to an information or an error box, and the logged text to the log at the
  // same level.
  if (message.box == RESULT_BOX_INFORMATION) {
    ShowInfo(shown);
    m_log.Information(kFunction, message.logged);
  } else {
    ShowError(shown);
    m_log.Error(kFunction, message.logged);
  }
}

// Only the dialog recorded in m_nOpenProgress is ended, and the record then goes back to none, so
// a second call does nothing.
void CBriskDlg::EndProgressDialog(int code) {
  if (m_state.m_nOpenProgress == OPEN_PROGRESS_SINGLE && m_pProgress) {
    m_pProgress->EndDialog(code);
    m_state.m_nOpenProgress = OPEN_PROGRESS_NONE;
  } else if (m_state.m_nOpenProgress == OPEN_PROGRESS_DOUBLE && m_pProgress2) {
    m_pProgress2->EndDialog(code);
    m_state.m_nOpenProgress = OPEN_PROGRESS_NONE;
  }
}

// Rejects the selection dialog if one is showing; otherwise nothing happens.
void CBriskDlg::EndSelectionDialog() {
  if (m_pSelDown != nullptr) m_pSelDown->EndDialog(QDialog::Rejected);
}

// start restarts a timer that is already running, so each call gives the full delay again.
void CBriskDlg::SetTimer(int id) {
  if (id == TIMER_CHECK_THREAD) m_checkTimer.start(kThreadCheckDelay);
  if (id == TIMER_TRANSFER_TIMEOUT) m_timeoutTimer.start(TransferTimeout());
}

void CBriskDlg::KillTimer(int id) {
  if (id == TIMER_CHECK_THREAD) m_checkTimer.stop();
  if (id == TIMER_TRANSFER_TIMEOUT) m_timeoutTimer.stop();
}

}  // namespace tidewell::app
