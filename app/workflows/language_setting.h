// The user-interface language: its index (0..6), where it is kept (the
// per-user "Language" value, written; the machine value, only read), the
// Option-menu command of each language, and the thread locale it implies.
// Chinese is offered only on a Chinese system.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/settings_store.h"

namespace tidewell::app {

enum Language : int {
  LANGUAGE_ENGLISH = 0,
  LANGUAGE_FRENCH = 1,
  LANGUAGE_GERMAN = 2,
  LANGUAGE_SWEDISH = 3,
  LANGUAGE_ITALIAN = 4,
  LANGUAGE_CHINESE = 5,
  LANGUAGE_DANISH = 6,
};

// A stored index above the last language.
inline constexpr int32_t kInvalidLanguageId = 0x10100001;

// The Option-menu command of a language; Danish (32805) comes before Chinese
// (32806) in the menu although its index is the higher one.
int LanguageCommand(int language);
// The language of an Option-menu command; anything unknown is English.
int LanguageOfCommand(int command);
// Windows-style locale id of the language's thread locale (Danish keeps the
// English one: dates and numbers stay as they were).
int LanguageThreadLocaleId(int language);
// The main menu of a language (218 + index).
int LanguageMenuId(int language);

// Whether a POSIX locale name ("zh_TW.UTF-8", "zh") is Chinese.
bool IsChineseLocaleName(std::string_view name);
// The process's message locale (LC_ALL, LC_MESSAGES, LANG, in that order of
// precedence) is Chinese.
bool IsChineseSystem();

// Reads "Language" under the program's key of store. 0 and the index in
// language, or an error: the store's system error number, or
// kInvalidLanguageId for a value above 6. A Chinese index reads as English
// unless chineseSystem.
int32_t ReadLanguageFrom(const SettingsStore& store, bool chineseSystem, int& language);

// The per-user value, else the machine value, else English; when the
// per-user value was not usable, the result is written per user.
int ReadLanguage(const SettingsStore& currentUser, const SettingsStore& localMachine, bool chineseSystem);

// Writes the per-user value: 0 or a system error number.
int32_t WriteLanguage(const SettingsStore& currentUser, int language);

}  // namespace tidewell::app
