// The longest receive folder (full path, in UTF-8 bytes) each object kind
// allows, so that every file written under it stays within the path limit.
#pragma once

namespace tidewell::app {

inline constexpr int kBackupFolderMaxBytes = 154;

// Kinds 1..10; 0 for any other kind (no folder is short enough).
int MaxReceiveFolderBytes(int objectKind);

}  // namespace tidewell::app
