// The start-up check for the synchronisation program and its restart at
// exit: offers to close it, closes it, remembers where it lives, and starts
// it again when this program ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/sync_program_guard.h"
#include "app/sync_program_watcher.h"

namespace tidewell::app {

class CSyncProgramCoordinator : public ISyncProgramGuard {
 public:
  // places: where the watcher looks (tests give private ones).
  explicit CSyncProgramCoordinator(SyncProgramPlaces places = SyncProgramPlaces::Default());

  bool PrepareForStart(AppState& state) override;
  void RestoreAtExit(AppState& state) override;

 private:
  SyncProgramPlaces m_places;
};

}  // namespace tidewell::app
