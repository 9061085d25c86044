/*
 * Holds one constant table of the ten window kinds, searched linearly by kind, button or menu
 * command. A button id or menu command of 0 means the row has none: the last two kinds have no
 * button and no menu entry, and they reuse the video and image icons and type lists.
 */
#include "app/workflows/operation_kinds.h"

#include <array>

#include "app/workflows/operation_commands.h"
#include "app/workflows/window_kind.h"
#include "platform/transfer_codes.h"

namespace tidewell::app {

namespace {

constexpr char kPimTypes[] = "VCS.";
constexpr char kVideoTypes[] = "MP4, WMV, 3GP, ASF.";
constexpr char kImageTypes[] = "JPG, JPEG, JPE, JFIF, GIF, PNG, BMP, WBMP.";

// The columns are, in order: window kind, button, menu command, label, tooltip, icon, service kind
// and file types.
constexpr std::array<KindEntry, 10> kKinds{{
    {WK_CONTACTS, IDC_CONTACTS, ID_FILE_CONTACTS, 103, 155, 188, SERVICE_KIND_CONTACTS, "VCF."},
    {WK_CALENDAR, IDC_CALENDAR, ID_FILE_CALENDAR, 104, 156, 232, SERVICE_KIND_CALENDAR, kPimTypes},
    {WK_TODO, IDC_TODO, ID_FILE_TODO, 105, 157, 234, SERVICE_KIND_TODO, kPimTypes},
    {WK_VIDEO, IDC_VIDEO, ID_FILE_VIDEO, 106, 158, 233, SERVICE_KIND_VIDEO, kVideoTypes},
    {WK_AUDIO, IDC_AUDIO, ID_FILE_AUDIO, 107, 159, 190, SERVICE_KIND_AUDIO, "AAC, WMA, 3GA, MP3, ASF, MID, MIDI."},
    {WK_IMAGE, IDC_IMAGE, ID_FILE_IMAGE, 108, 160, 189, SERVICE_KIND_IMAGE, kImageTypes},
    {WK_VOICE, IDC_VOICE, ID_FILE_VOICE, 109, 161, 193, SERVICE_KIND_VOICE, "AMR, WAV."},
    {WK_ANY_FILES, IDC_ANY_FILES, ID_FILE_ANY_FILES, 118, 166, 195, SERVICE_KIND_ANY_FILES, "*.*."},
    {WK_MY_VIDEO, 0, 0, 0, 0, 233, SERVICE_KIND_MY_VIDEO, kVideoTypes},
    {WK_MY_IMAGE, 0, 0, 0, 0, 189, SERVICE_KIND_MY_IMAGE, kImageTypes},
}};

}  // namespace

std::span<const KindEntry> KindTable() { return kKinds; }

// nullptr when the kind is not in the table.
const KindEntry* FindKind(int windowKind) {
  for (const KindEntry& entry : kKinds) {
    if (entry.windowKind == windowKind) return &entry;
  }
  return nullptr;
}

const KindEntry* FindKindByButton(int buttonId) {
  // Id 0 is refused first; otherwise it would match the WK_MY_VIDEO row, whose button id is 0.
  if (buttonId == 0) return nullptr;
  for (const KindEntry& entry : kKinds) {
    if (entry.buttonId == buttonId) return &entry;
  }
  return nullptr;
}

int ServiceKindOf(int windowKind) {
  const KindEntry* entry = FindKind(windowKind);
  return entry != nullptr ? entry->serviceKind : 0;
}

int KindForMenuCommand(int command, int current) {
  // Command 0 is kept out for the same reason: the last two rows have menu command 0.
  if (command == 0) return current;
  for (const KindEntry& entry : kKinds) {
    if (entry.menuCommand == command) return entry.windowKind;
  }
  return current;
}

const char* FileTypesOfButton(int buttonId) {
  const KindEntry* entry = FindKindByButton(buttonId);
  // An unknown id gives an empty list, never nullptr.
  return entry != nullptr ? entry->fileTypes : "";
}

}  // namespace tidewell::app
