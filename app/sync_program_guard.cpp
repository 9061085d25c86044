/*
 * Performs no check: start always goes on, and the restart path is cleared, so nothing is started
 * at exit.
 */
#include "app/sync_program_guard.h"

#include "app/workflows/app_state.h"

namespace tidewell::app {

bool CNoSyncProgramGuard::PrepareForStart(AppState& state) {
  state.m_strRestartPath.clear();
  return true;
}

void CNoSyncProgramGuard::RestoreAtExit(AppState& state) { state.m_strRestartPath.clear(); }

}  // namespace tidewell::app
