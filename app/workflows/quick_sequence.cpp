/*
 * Runs the nine quick steps in kQuickSteps order through an IQuickHost. For each step Run checks
 * for Cancel, prepares the request (a restore lists and checks the kind's files, a backup creates
 * its folder), fills the transfer fields and hands one transfer to the host. Two counters, reset
 * at each Run, count restore kinds whose folder is missing and transfers that found no data; on
 * the last step they choose the end message.
 */
#include "app/workflows/quick_sequence.h"

#include <vector>

#include "app/services/checker_result_codes.h"
#include "app/services/file_checker.h"
#include "app/services/log_client.h"
#include "app/services/quick_folder_checker.h"
#include "app/workflows/operation_commands.h"
#include "app/workflows/string_table.h"
#include "app/workflows/window_kind.h"
#include "platform/transfer_codes.h"

namespace tidewell::app {
namespace {

constexpr char kClassName[] = "CBriskDlg";
constexpr char kFunction[] = "OnQuickAction";

// A fresh handle each time: the log object may have been replaced since.
CLogClient Log() { return CLogClient(kClassName); }

std::string JoinLines(const std::vector<std::string>& files) {
  std::string joined;
  for (const std::string& file : files) {
    if (!joined.empty()) joined += '\n';
    joined += file;
  }
  return joined;
}

}  // namespace

CQuickSequence::CQuickSequence(QuickRunSettings settings, IQuickHost& host)
    : m_settings(std::move(settings)), m_host(host) {}

// Compares addresses, so it is true only for the last element of kQuickSteps itself, as Run passes
// it by reference.
bool CQuickSequence::IsLastStep(const QuickStep& step) const { return &step == &kQuickSteps.back(); }

QuickRunEnd CQuickSequence::Run() {
  // Both counters start at kQuickCounterStart so that nine counted steps reach kQuickAllCounted: 1
  // + 9 = 10.
  m_nMissing = kQuickCounterStart;
  m_nEmpty = kQuickCounterStart;
  for (const QuickStep& step : kQuickSteps) {
    Log().DebugF(kFunction, "Now processing object is %d", step.objectIndex);
    // Cancel is taken once per step, before that step's preparation and transfer.
    if (m_host.TakeCancelRequest()) {
      m_host.ReportAbort();
      return QuickRunEnd::Cancelled;
    }
    CTransThread request;
    // A new request for each step, so no field set for the previous kind is carried over.
    const Prepared prepared =
        IsQuickRestore(m_settings.action) ? PrepareRestore(step, request) : PrepareBackup(step, request);
    if (prepared == Prepared::Failed) return QuickRunEnd::CheckerFailed;
    if (prepared == Prepared::Skip) {
      // A skipped step ends the run only when it is the last one; e.g. all nine restore folders
      // missing leaves m_nMissing at 10 and gives NothingToSend.
      if (!IsLastStep(step)) continue;
      const bool nothing = m_nMissing >= kQuickAllCounted;
      ShowEndOfSkippedRestore();
      Log().Debug(kFunction, "OUT");
      return nothing ? QuickRunEnd::NothingToSend : QuickRunEnd::Completed;
    }
    FillRequest(step, request);
    Log().Debug(kFunction, "Setting was over.");

    const QuickTransferOutcome outcome = m_host.RunTransfer(request, step, m_settings.action);
    // The host has already shown an error or the transfer never started, so the run stops with no
    // end message.
    if (!outcome.recorded) return QuickRunEnd::TransferEnded;
    if (outcome.result == RS_ERR_NOSELECTDATA) ++m_nEmpty;
    // The end message shows only after the last step, and only when it succeeded or found no data.
    if (IsLastStep(step) && (outcome.result == RS_NORMAL || outcome.result == RS_ERR_NOSELECTDATA)) {
      ShowEndMessage();
      Log().Debug(kFunction, "Good end!!");
    }
  }
  Log().Debug(kFunction, "OUT");
  return QuickRunEnd::Completed;
}

CQuickSequence::Prepared CQuickSequence::PrepareRestore(const QuickStep& step, CTransThread& request) {
  CQuickFolderChecker folders;
  std::vector<std::string> files;
  // A path the checker refuses is treated as UI_ERR_PARAM, which QuickListingMessage turns into
  // the internal-error message.
  int32_t code = folders.SetPath(m_settings.folder) ? folders.ListFilesUp(files, step.objectIndex) : UI_ERR_PARAM;
  // A kind without its folder is skipped and counted, not reported as an error.
  if (code == UI_ERR_NOTEXIST) {
    Log().Debug(kFunction, "ListFilesUp: return UI_ERR_NOTEXIST");
    ++m_nMissing;
    return Prepared::Skip;
  }
  if (code != 0) {
    Log().ErrorF(kFunction, "OUT: ListFilesUp ERROR(%d)", code);
    m_host.ShowErrorId(QuickListingMessage(code));
    return Prepared::Failed;
  }
  Log().Debug(kFunction, "ListFilesUp return ERR_SUCCESS");
  CFileChecker checker;
  int index = 0;
  code = checker.Check(step.objectIndex, files, &index);
  if (code != 0) {
    const int message = QuickFileCheckMessage(code);
    m_host.ShowErrorId(message);
    // The log gets the English id of the message whatever language is shown.
    Log().ErrorF(kFunction, "CFileChecker.Check return %d, id:%d", code, GetEnglishStringId(message));
    return Prepared::Failed;
  }
  // The send list is the checked file paths, one per line, e.g. "a.jpg\nb.jpg".
  request.m_SendList = JoinLines(files);
  return Prepared::Ready;
}

CQuickSequence::Prepared CQuickSequence::PrepareBackup(const QuickStep& step, CTransThread& request) {
  CQuickFolderChecker folders;
  std::string folder;
  const int32_t code =
      folders.SetPath(m_settings.folder) ? folders.CreateFolder(folder, step.objectIndex) : UI_ERR_PARAM;
  if (code != 0) {
    Log().ErrorF(kFunction, "OUT: CreateFolder ERROR(%d)", code);
    m_host.ShowErrorId(QuickCreateFolderMessage(code));
    return Prepared::Failed;
  }
  Log().DebugF(kFunction, "CreateFolder: Success(%s)", folder.c_str());
  // The created kind folder, not the chosen base folder, is where this step's transfer saves.
  request.m_SaveFolder = folder;
  return Prepared::Ready;
}

void CQuickSequence::FillRequest(const QuickStep& step, CTransThread& request) const {
  // An empty port lets the service find the handset.
  request.m_Port.clear();
  request.m_hWnd = m_settings.window;
  request.m_Password = kTransferPassword;
  // A backup only ever receives and a restore only ever sends: the handset
  // is never changed by a backup, and no PC file is written by a restore.
  if (IsQuickRestore(m_settings.action)) {
    request.lpPutObjectIF = m_settings.lpPutObjectIF;
    request.m_iMode = TRANSFER_MODE_SEND;
  } else {
    request.lpGetObjectIF = m_settings.lpGetObjectIF;
    request.m_iMode = TRANSFER_MODE_RECEIVE_ALL;
  }
  request.m_iKind = step.serviceKind;
  // Contacts always get 1, To Do only in the backup for Outlook; every other kind gets 0.
  request.m_bOutlook = QuickOutlookFlag(m_settings.action, step.windowKind);
}

void CQuickSequence::ShowEndOfSkippedRestore() {
  // Reached only on a skipped last step: all kinds missing means nothing was sent; otherwise at
  // least one earlier kind was transferred.
  if (m_nMissing >= kQuickAllCounted) {
    m_host.ShowErrorId(kQuickNothingToSendString);
    return;
  }
  m_host.ShowInfoId(kQuickSentString);
  Log().Debug(kFunction, "OUT: some object was transferd!!");
}

void CQuickSequence::ShowEndMessage() {
  if (IsQuickRestore(m_settings.action)) {
    m_host.ShowInfoId(kQuickSentString);
  } else {
    // A backup in which all nine transfers found no data says the handset had nothing; any
    // transfer with data gives the received message.
    m_host.ShowInfoId(m_nEmpty >= kQuickAllCounted ? kQuickNothingOnHandsetString : kQuickReceivedString);
  }
}

}  // namespace tidewell::app
