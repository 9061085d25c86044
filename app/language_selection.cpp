/*
 * Keeps AppState's language in step with the stored settings and turns it into the default Qt
 * locale. It also decides whether two button labels are centred vertically. GetLanguage reads the
 * settings again on every call, so ApplyThreadLocale follows the stored value.
 */
#include "app/language_selection.h"

#include "app/services/dialogs/message_box.h"
#include "app/workflows/language_setting.h"
#include "app/workflows/message_ids.h"
#include "app/workflows/string_table.h"

namespace tidewell::app {
namespace {

constexpr int kSaveFailedString = 831;
constexpr int kToDoLabel = 1056;
constexpr int kAnyFilesLabel = 1062;

}  // namespace

int GetLanguage(AppState& state) {
  state.m_nLanguage = ReadLanguage(SettingsStore::CurrentUser(), SettingsStore::LocalMachine(), IsChineseSystem());
  return state.m_nLanguage;
}

void SetLanguage(AppState& state, int language) {
  // A nonzero return means the write failed. The message is in the old language, because
  // m_nLanguage changes only afterwards.
  if (WriteLanguage(SettingsStore::CurrentUser(), language) != 0) {
    ShowMessage(nullptr, QString::fromStdString(LoadText(kSaveFailedString, state.m_nLanguage)),
                QString::fromStdString(LoadText(kErrorCaption, state.m_nLanguage)), MessageIcon::Error);
  }
  state.m_nLanguage = language;
}

QLocale LocaleOfThreadLocaleId(int localeId) {
  switch (localeId) {
    case 0x0409: return QLocale(QLocale::English, QLocale::UnitedStates);
    case 0x040C: return QLocale(QLocale::French, QLocale::France);
    case 0x0407: return QLocale(QLocale::German, QLocale::Germany);
    case 0x041D: return QLocale(QLocale::Swedish, QLocale::Sweden);
    case 0x0410: return QLocale(QLocale::Italian, QLocale::Italy);
    case 0x0404: return QLocale(QLocale::Chinese, QLocale::TraditionalHanScript, QLocale::Taiwan);
    case 0x0406: return QLocale(QLocale::Danish, QLocale::Denmark);
    // Ids not listed fall back to the C locale.
    default: return QLocale::c();
  }
}

void ApplyThreadLocale(AppState& state) {
  QLocale::setDefault(LocaleOfThreadLocaleId(LanguageThreadLocaleId(GetLanguage(state))));
}

bool IsLabelCentredVertically(int labelId, int language) {
  if (labelId == kToDoLabel) return language != LANGUAGE_FRENCH;
  if (labelId == kAnyFilesLabel) return language != LANGUAGE_FRENCH && language != LANGUAGE_ITALIAN;
  // All other labels are never centred vertically.
  return false;
}

}  // namespace tidewell::app
