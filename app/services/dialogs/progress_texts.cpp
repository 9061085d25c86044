/*
 * Maps a progress mode to the text ID of its caption and picks the dialog's first status line.
 * That line is authentication for a transfer or list retrieval, the kind's name with its handset
 * folder in the quick modes, and a generic transferring text otherwise.
 */
#include "app/services/dialogs/progress_texts.h"

#include "app/services/dialogs/dialog_text.h"
#include "app/services/dialogs/progress_mode.h"
#include "app/workflows/window_kind.h"

namespace tidewell::app {
namespace {

constexpr int kTransferTitleId = 501;
constexpr int kListTitleId = 503;
constexpr int kQuickBackupTitleId = 510;
constexpr int kQuickRestoreTitleId = 511;
constexpr int kQuickBackupOutlookTitleId = 512;
constexpr int kAuthenticationId = 451;
constexpr int kTransferringId = 505;

}  // namespace

int ProgressTitleId(int mode) {
  switch (mode) {
    case PROGRESS_LIST: return kListTitleId;
    case PROGRESS_QUICK_BACKUP: return kQuickBackupTitleId;
    case PROGRESS_QUICK_BACKUP_OUTLOOK: return kQuickBackupOutlookTitleId;
    case PROGRESS_QUICK_RESTORE: return kQuickRestoreTitleId;
    // The default covers PROGRESS_TRANSFER and any mode without a caption of its own.
    default: return kTransferTitleId;
  }
}

QString FirstStatusText(const AppState& state, int mode, int objectKind) {
  if (mode == PROGRESS_TRANSFER || mode == PROGRESS_LIST) return DialogText(state, kAuthenticationId);
  // Only modes outside 0, 1 and 3 to 5 reach this line, for example 2.
  if (!IsQuickProgressMode(mode)) return DialogText(state, kTransferringId);
  // Any Files has no name of its own among the quick-backup captions.
  const int nameId = objectKind == WK_ANY_FILES ? 0 : KindNameId(objectKind);
  if (nameId == 0) return DialogText(state, kTransferringId);
  return WithKindFolder(state, DialogText(state, nameId), objectKind);
}

}  // namespace tidewell::app
