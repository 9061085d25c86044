/*
 * Before the service loads, offers to close a running synchronisation program, closes it and keeps
 * its install path in state.m_strRestartPath; at exit it starts that path again. An empty
 * m_strRestartPath means nothing is to be restarted, so RestoreAtExit relies on PrepareForStart
 * having run first. Every message box text is loaded in the user's language.
 */
#include "app/sync_program_coordinator.h"

#include <QProcess>
#include <QString>

#include "app/services/dialogs/message_box.h"
#include "app/services/log_client.h"
#include "app/workflows/app_state.h"
#include "app/workflows/message_ids.h"
#include "app/workflows/string_table.h"

namespace tidewell::app {
namespace {

constexpr char kAppClass[] = "CBriskApp";
constexpr char kExitInstance[] = "ExitInstance";
constexpr int kEndSyncProgramQuestion = 865;
constexpr int kCannotEndSyncProgram = 866;
constexpr int kCannotStartSyncProgram = 867;

// Loads string id base in the language kept in state.m_nLanguage.
QString Text(const AppState& state, int base) { return QString::fromStdString(LoadText(base, state.m_nLanguage)); }

}  // namespace

CSyncProgramCoordinator::CSyncProgramCoordinator(SyncProgramPlaces places) : m_places(std::move(places)) {}

bool CSyncProgramCoordinator::PrepareForStart(AppState& state) {
  // IsRunning stores the found window in this watcher, and CloseProgram acts on that window, so
  // both calls must go through the same object.
  CIntellisyncWatcher watcher(kSyncProgramTitle, kSyncProgramLockName, m_places);
  if (!watcher.IsRunning()) return true;
  // Cancel is the default button; any answer but Ok ends the start.
  const MessageAnswer answer =
      ShowMessage(nullptr, Text(state, kEndSyncProgramQuestion), Text(state, kWarningCaption), MessageIcon::Warning,
                  MessageButtons::OkCancel, MessageAnswer::Cancel);
  if (answer != MessageAnswer::Ok) return false;
  if (!watcher.IsRunning()) {
    // Gone while the user read the question: nothing of ours to restart.
    state.m_strRestartPath.clear();
    return true;
  }
  // The result is not checked: a failed lookup leaves the path empty, so nothing is started again
  // at exit.
  watcher.GetInstallPath(state.m_strRestartPath);
  // The path is cleared on failure, because a program that was not closed must not be started a
  // second time.
  if (!watcher.CloseProgram()) {
    state.m_strRestartPath.clear();
    ShowMessage(nullptr, Text(state, kCannotEndSyncProgram), Text(state, kErrorCaption), MessageIcon::Error);
    return false;
  }
  return true;
}

void CSyncProgramCoordinator::RestoreAtExit(AppState& state) {
  // Nothing was closed at start.
  if (state.m_strRestartPath.empty()) return;
  const CLogClient log(kAppClass);
  log.DebugF(kExitInstance, "Going to ShellExecuteEx (%s)", state.m_strRestartPath.c_str());
  // Started on its own, outliving this program, with no console of ours.
  if (QProcess::startDetached(QString::fromStdString(state.m_strRestartPath), {})) return;
  ShowMessage(nullptr, Text(state, kCannotStartSyncProgram), Text(state, kWarningCaption), MessageIcon::Error);
  log.ErrorF(kExitInstance, "Unable to start %s", state.m_strRestartPath.c_str());
}

}  // namespace tidewell::app
