// The main window's kind table: for every window kind its button, File-menu
// command, label and tooltip strings, icon and the kind the service knows.
#pragma once

#include <span>

namespace tidewell::app {

struct KindEntry {
  int windowKind;      // WindowKind
  int buttonId;        // 0: chosen in the operation dialog only
  int menuCommand;     // File-menu command; 0: none
  int labelString;     // base ids; 0: none
  int tooltipString;
  int iconId;
  int serviceKind;     // m_iKind
  const char* fileTypes;  // the "File Type Support:" list of the button
};

// Kinds 1..10 in order.
std::span<const KindEntry> KindTable();
// The row of a window kind, or nullptr.
const KindEntry* FindKind(int windowKind);
// The row whose button has this id, or nullptr (the Backup button has none).
const KindEntry* FindKindByButton(int buttonId);

// The service's kind for a window kind; 0 for a value outside 1..10.
int ServiceKindOf(int windowKind);

// The kind a File-menu command selects; commands without a kind (32793,
// 32794 and anything else) keep `current`.
int KindForMenuCommand(int command, int current);

// The Backup button's strings and icon.
inline constexpr int kBackupLabelString = 117;
inline constexpr int kBackupTooltipString = 164;
inline constexpr int kBackupIconId = 194;

// "File Type Support: " and the button's list; empty for the Backup button
// and for an unknown id.
inline constexpr int kFileTypeSupportString = 119;
const char* FileTypesOfButton(int buttonId);

}  // namespace tidewell::app
