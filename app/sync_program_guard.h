// The synchronisation program must not hold the handset while this program
// runs: at start it may be asked to close, and at exit started again. This is
// the seam for that check; CNoSyncProgramGuard is the stand-in until the
// watcher exists.
#pragma once

#include <string>

class QWidget;

namespace tidewell::app {

struct AppState;

class ISyncProgramGuard {
 public:
  virtual ~ISyncProgramGuard() = default;
  // Before the service is loaded. False: the program must end now (the user
  // declined, or the program could not be closed; any box is shown here).
  virtual bool PrepareForStart(AppState& state) = 0;
  // At exit: start again what PrepareForStart closed (state.m_strRestartPath).
  virtual void RestoreAtExit(AppState& state) = 0;
};

class CNoSyncProgramGuard : public ISyncProgramGuard {
 public:
  bool PrepareForStart(AppState& state) override;
  void RestoreAtExit(AppState& state) override;
};

}  // namespace tidewell::app
