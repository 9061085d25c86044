// The few process-wide settings of the program that the main window, the
// transfer thread and the dialogs share. Lives on the user-interface thread;
// the transfer thread reads only the entry points, copied into its
// parameter object before it starts.
#pragma once

#include <string>

#include "service/ferrant_api.h"

namespace tidewell::app {

// Which progress dialog is open (m_nOpenProgress).
enum OpenProgress : int {
  OPEN_PROGRESS_NONE = 0,
  OPEN_PROGRESS_SINGLE = 1,
  OPEN_PROGRESS_DOUBLE = 2,
};

struct AppState {
  FerrantAbortFunction lpAbortIF = nullptr;
  FerrantGetObjectFunction lpGetObjectIF = nullptr;
  FerrantPutObjectFunction lpPutObjectIF = nullptr;
  // Full path of the sync program closed at start, to start again at exit.
  std::string m_strRestartPath;
  int m_nLanguage = 0;    // 0 English .. 6
  int m_nComPort = 0;     // 0: the service finds the handset
  int m_nObjectKind = 1;  // WindowKind of the main window
  int m_nOpenProgress = OPEN_PROGRESS_NONE;
  int m_bUserCancel = 0;
  int m_bQuickCancel = 0;
};

}  // namespace tidewell::app
