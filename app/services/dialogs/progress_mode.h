// Modes of the progress dialogs, set by the main window.
#pragma once

namespace tidewell::app {

enum ProgressMode : int {
  PROGRESS_TRANSFER = 0,
  PROGRESS_LIST = 1,
  PROGRESS_QUICK_BACKUP = 3,
  PROGRESS_QUICK_BACKUP_OUTLOOK = 4,
  PROGRESS_QUICK_RESTORE = 5,
};

inline constexpr bool IsQuickProgressMode(int mode) {
  return mode >= PROGRESS_QUICK_BACKUP && mode <= PROGRESS_QUICK_RESTORE;
}

inline constexpr int kProgressMaximum = 100;

}  // namespace tidewell::app

namespace tidewell::app {

// Where a bar at current goes when asked for requested: never back, never
// beyond upper.
inline constexpr int NextProgressPosition(int current, int requested, int upper) {
  if (requested <= current) return current;
  return requested > upper ? upper : requested;
}

}  // namespace tidewell::app
