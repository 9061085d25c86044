/*
 * Maps a quick action and a step's kind to the dialog modes, the bar layout and the Outlook flag,
 * and maps the codes of the folder and file checkers to base string ids. Each message function
 * returns 0 for success, and any code it does not know gives kInternalErrorString.
 */
#include "app/workflows/quick_steps.h"

#include "app/services/checker_result_codes.h"
#include "app/workflows/window_kind.h"

namespace tidewell::app {
namespace {

constexpr int kFolderModeBackup = 3;
constexpr int kFolderModeRestore = 5;
constexpr int kProgressModeBackup = 3;
constexpr int kProgressModeBackupOutlook = 4;
constexpr int kProgressModeRestore = 5;

constexpr int kTooManyFilesString = 853;
constexpr int kTooManyFoldersString = 855;
constexpr int kCannotCreateFolderString = 854;
constexpr int kFileTooLargeString = 801;
constexpr int kTotalTooLargeString = 802;
constexpr int kFileMissingString = 803;
constexpr int kFileUnusableString = 804;

}  // namespace

bool IsQuickAction(int action) {
  return action == QUICK_RESTORE || action == QUICK_BACKUP || action == QUICK_BACKUP_OUTLOOK;
}

bool IsQuickRestore(int action) { return action == QUICK_RESTORE; }

// Any action other than QUICK_RESTORE, including one that is no quick action, gets the backup
// mode.
int QuickFolderDialogMode(int action) { return IsQuickRestore(action) ? kFolderModeRestore : kFolderModeBackup; }

int QuickProgressMode(int action) {
  if (IsQuickRestore(action)) return kProgressModeRestore;
  return action == QUICK_BACKUP_OUTLOOK ? kProgressModeBackupOutlook : kProgressModeBackup;
}

// Two bars only when receiving a kind that is not a PIM record kind; e.g. a Video backup shows
// two, a Contacts backup and every restore one.
bool QuickUsesTwoBars(int action, int windowKind) { return !IsQuickRestore(action) && !IsPimKind(windowKind); }

int QuickOutlookFlag(int action, int windowKind) {
  if (windowKind == WK_CONTACTS) return 1;
  return windowKind == WK_TODO && action == QUICK_BACKUP_OUTLOOK ? 1 : 0;
}

int QuickListingMessage(int32_t code) {
  switch (code) {
    case 0:
    // A missing folder is no error here, because the caller skips that kind.
    case UI_ERR_NOTEXIST: return 0;
    case UI_ERR_MAXFILENUM: return kTooManyFilesString;
    case UI_ERR_MAXFOLDERNUM: return kTooManyFoldersString;
    default: return kInternalErrorString;
  }
}

int QuickFileCheckMessage(int32_t code) {
  switch (code) {
    case 0: return 0;
    case UI_ERR_FILESIZE: return kFileTooLargeString;
    case UI_ERR_TOTALSIZE: return kTotalTooLargeString;
    case UI_ERR_INVALIDFILE: return kFileUnusableString;
    case UI_ERR_NOTEXIST: return kFileMissingString;
    default: return kInternalErrorString;
  }
}

int QuickCreateFolderMessage(int32_t code) {
  if (code == 0) return 0;
  return code == UI_ERR_MKDIR ? kCannotCreateFolderString : kInternalErrorString;
}

}  // namespace tidewell::app
