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
