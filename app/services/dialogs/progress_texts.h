// The captions and first status lines the progress dialogs share.
#pragma once

#include <QString>

#include "app/workflows/app_state.h"

namespace tidewell::app {

// 503 list retrieval, 510 / 512 / 511 quick modes, else 501.
int ProgressTitleId(int mode);
// The first status line: "Authentication" for a transfer or a list
// retrieval, the kind's name (with its handset folder) in the quick modes.
QString FirstStatusText(const AppState& state, int mode, int objectKind);

}  // namespace tidewell::app
