// Whether a folder may take a quick backup: short enough for every file the
// backup writes under it, and not already holding a backup's kind folders.
// The folder dialog and the command line both ask this before a backup runs.
#pragma once

#include <cstddef>
#include <string>

#include "app/services/dialogs/receive_folder_limits.h"
#include "app/services/quick_folder_checker.h"
#include "app/workflows/message_ids.h"

namespace tidewell::app {

// 0 when the folder may take a backup; otherwise the message's base id.
inline int QuickBackupFolderMessage(const std::string& folder) {
  if (folder.size() > static_cast<size_t>(kBackupFolderMaxBytes)) return kFolderTooLongString;
  CQuickFolderChecker checker;
  checker.SetPath(folder);
  return checker.IsThereQuickFolder() ? kQuickBackupPresentString : 0;
}

}  // namespace tidewell::app
