/*
 * Turns base string ids into dialog texts and maps object kinds to the ids of their names and
 * handset folders. DialogText and EnglishText both go through LoadText and differ only in the
 * language they pass, the user's own or kEnglish.
 */
#include "app/services/dialogs/dialog_text.h"

#include "app/services/dialogs/message_box.h"
#include "app/workflows/string_table.h"
#include "app/workflows/window_kind.h"

namespace tidewell::app {

QString DialogText(const AppState& state, int base) {
  // fromStdString reads the loaded text as UTF-8.
  return QString::fromStdString(LoadText(base, state.m_nLanguage));
}

std::string EnglishText(int base) { return LoadText(base, kEnglish); }

// Unknown kinds give 0, and callers take 0 to mean there is no name text.
int KindNameId(int objectKind) {
  switch (objectKind) {
    case WK_CONTACTS: return 155;
    case WK_CALENDAR: return 156;
    case WK_TODO: return 157;
    case WK_VIDEO:
    case WK_MY_VIDEO: return 158;
    case WK_AUDIO: return 159;
    case WK_IMAGE:
    case WK_MY_IMAGE: return 160;
    case WK_VOICE: return 161;
    case WK_ANY_FILES: return 166;
    default: return 0;
  }
}

int KindFolderId(int objectKind) {
  switch (objectKind) {
    case WK_VIDEO: return 181;
    case WK_MY_VIDEO: return 182;
    case WK_IMAGE: return 183;
    case WK_MY_IMAGE: return 184;
    default: return 0;
  }
}

QString WithKindFolder(const AppState& state, const QString& name, int objectKind) {
  const int folderId = KindFolderId(objectKind);
  // Kinds without a handset folder keep the bare name, with no empty parentheses.
  if (folderId == 0) return name;
  return QStringLiteral("%1 (%2)").arg(name, DialogText(state, folderId));
}

void ShowErrorText(QWidget* parent, const AppState& state, int base) {
  // The caption is always kErrorCaption, whatever text base names.
  ShowMessage(parent, DialogText(state, base), DialogText(state, kErrorCaption), MessageIcon::Error);
}

}  // namespace tidewell::app
