// The fixed plan of a quick backup or restore: the three quick actions, the
// nine steps in their order, and what the checkers' codes turn into. Plain
// data and decisions, shared by the program and the command-line tool.
#pragma once

#include <array>
#include <cstdint>

#include "app/workflows/message_ids.h"

namespace tidewell::app {

// What the operation dialog returns when opened with the quick flag.
enum QuickAction : int {
  QUICK_RESTORE = 1,
  QUICK_BACKUP = 2,
  QUICK_BACKUP_OUTLOOK = 4,
};

struct QuickStep {
  int objectIndex;  // FileKind of the checkers: the window kind minus one
  int windowKind;
  int serviceKind;  // m_iKind
};

// Media first, records last; Any Files takes no part.
inline constexpr std::array<QuickStep, 9> kQuickSteps{{
    {3, 4, 4},     // Video
    {8, 9, 24},    // "MY VIDEO"
    {5, 6, 6},     // Image
    {9, 10, 25},   // "MY IMAGE"
    {4, 5, 5},     // Audio
    {6, 7, 7},     // Voice
    {0, 1, 1},     // Contacts
    {1, 2, 2},     // Calendar
    {2, 3, 18},    // To Do
}};

// The missing / empty counters start here, so that all nine steps counted
// leaves them at kQuickAllCounted.
inline constexpr int kQuickCounterStart = 1;
inline constexpr int kQuickAllCounted = 10;

// The window's kind while the folder dialog shows.
inline constexpr int kQuickFolderWindowKind = 10;

// Messages of a quick run (base ids).
inline constexpr int kQuickSentString = 509;
inline constexpr int kQuickReceivedString = 508;
inline constexpr int kQuickNothingOnHandsetString = 860;
inline constexpr int kQuickNothingToSendString = 852;
inline constexpr int kQuickPathNotSavedString = 831;

bool IsQuickAction(int action);
bool IsQuickRestore(int action);
// Mode of the receive folder dialog: 5 for a restore, 3 for a backup.
int QuickFolderDialogMode(int action);
// Mode of the progress dialogs: 5 restore, 3 backup, 4 backup for Outlook.
int QuickProgressMode(int action);
// A backup of a file kind shows the two-bar dialog; records and every
// restore step show one bar.
bool QuickUsesTwoBars(int action, int windowKind);
// m_bOutlook: contacts always, To Do in the backup for Outlook.
int QuickOutlookFlag(int action, int windowKind);

// The message after listing a kind's files for a restore; 0 for success
// and for UI_ERR_NOTEXIST (the step is skipped).
int QuickListingMessage(int32_t code);
// The message after checking the listed files; 0 for success.
int QuickFileCheckMessage(int32_t code);
// The message after creating a kind's backup folder; 0 for success.
int QuickCreateFolderMessage(int32_t code);

}  // namespace tidewell::app
