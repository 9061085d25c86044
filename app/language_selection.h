// The language as the program uses it: read again from the settings before
// menus and locale follow it, written when the user picks another one, and
// the Qt locale that stands for the language's thread locale.
#pragma once

#include <QLocale>

#include "app/workflows/app_state.h"

namespace tidewell::app {

// Reads the stored language again into state.m_nLanguage and returns it.
int GetLanguage(AppState& state);
// Stores language per user; a failed write shows "Data save failed" in the
// language still in force. state.m_nLanguage becomes language either way.
void SetLanguage(AppState& state, int language);

// The Qt locale of a Windows-style locale id; C for an unknown id.
QLocale LocaleOfThreadLocaleId(int localeId);
// Makes the locale of the stored language the default of every later
// QLocale (numbers, dates) of the program.
void ApplyThreadLocale(AppState& state);

// Whether a button label is centred vertically: the To Do label except in
// French, the Any Files label except in French and Italian.
bool IsLabelCentredVertically(int labelId, int language);

}  // namespace tidewell::app
