/*
 * Maps a language index to its menu command, its thread locale and its menu id, and reads and
 * writes the per-user "Language" number. Any index outside 0..6 falls back to English. Reading
 * tries the user store, then the machine store, then uses English, and any fallback result is
 * written back to the user store. Each step is logged.
 */
#include "app/workflows/language_setting.h"

#include <array>
#include <cerrno>
#include <cstdlib>

#include "app/services/default_path.h"
#include "app/services/log_client.h"

namespace tidewell::app {
namespace {

constexpr char kLanguageValue[] = "Language";
constexpr char kAppClass[] = "CBriskApp";
constexpr char kReadFromFunction[] = "_ReadLangID()";
constexpr char kReadFunction[] = "_ReadLangIDFromReg";
constexpr int kMainMenuBase = 218;

struct LanguageRow {
  int command;
  int threadLocale;
};
// By language index.
constexpr std::array<LanguageRow, 7> kLanguages{{
    {32800, 0x0409},
    {32801, 0x040C},
    {32802, 0x0407},
    {32803, 0x041D},
    {32804, 0x0410},
    {32806, 0x0404},
    {32805, 0x0409},
}};

// Valid indexes are 0..6, the values of the Language enum.
bool IsLanguage(int language) { return language >= LANGUAGE_ENGLISH && language <= LANGUAGE_DANISH; }

// A fresh handle each time: the log object may have been replaced since.
CLogClient Log() { return CLogClient(kAppClass); }

// A failed result that carries error 0 still reports EINVAL, so a failure is never mistaken for
// success (0).
int32_t ErrorOf(const SettingsResult& result) { return result.error != 0 ? result.error : EINVAL; }

}  // namespace

// For example, index 6 gives row 6, command 32805; index 9 gives English, 32800.
int LanguageCommand(int language) {
  return kLanguages[static_cast<size_t>(IsLanguage(language) ? language : LANGUAGE_ENGLISH)].command;
}

// Linear search by command; for example, 32806 gives index 5.
int LanguageOfCommand(int command) {
  for (size_t index = 0; index < kLanguages.size(); ++index) {
    if (kLanguages[index].command == command) return static_cast<int>(index);
  }
  return LANGUAGE_ENGLISH;
}

int LanguageThreadLocaleId(int language) {
  return kLanguages[static_cast<size_t>(IsLanguage(language) ? language : LANGUAGE_ENGLISH)].threadLocale;
}

// For example, index 3 gives 221, and -1 gives 218.
int LanguageMenuId(int language) { return kMainMenuBase + (IsLanguage(language) ? language : LANGUAGE_ENGLISH); }

bool IsChineseLocaleName(std::string_view name) {
  // "zh", "zh_TW.UTF-8" and "zh@x" count as Chinese; "zhx" and "z" do not.
  if (name.size() < 2 || name.substr(0, 2) != "zh") return false;
  return name.size() == 2 || name[2] == '_' || name[2] == '.' || name[2] == '@';
}

bool IsChineseSystem() {
  // The first variable that is set and not empty decides alone: LC_ALL=C with LANG=zh_CN is not
  // Chinese.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return IsChineseLocaleName(value);
  }
  return false;
}

int32_t ReadLanguageFrom(const SettingsStore& store, bool chineseSystem, int& language) {
  Log().Debug(kReadFromFunction, "Starts");
  SettingsKey key;
  // OpenOrCreate may create the program's key in store.
  const SettingsResult opened = key.OpenOrCreate(store, kProgramSettingsKey);
  if (!opened.Ok()) {
    Log().WarningF(kReadFromFunction, "Failed to RegCreateKeyEx() : %d", ErrorOf(opened));
    return ErrorOf(opened);
  }
  uint32_t value = 0;
  const SettingsResult read = key.ReadNumber(kLanguageValue, value);
  if (!read.Ok()) {
    key.Close();
    Log().WarningF(kReadFromFunction, "Failed to RegQueryValueEx() : %d", ErrorOf(read));
    return ErrorOf(read);
  }
  // A stored 7 returns kInvalidLanguageId and leaves language unchanged.
  if (value > static_cast<uint32_t>(LANGUAGE_DANISH)) {
    Log().WarningF(kReadFromFunction, "Invalid LangID : %u", value);
    key.Close();
    return kInvalidLanguageId;
  }
  int index = static_cast<int>(value);
  // A Chinese value on a non-Chinese system still returns 0, so ReadLanguage keeps the stored
  // value and does not rewrite it.
  if (index == LANGUAGE_CHINESE && !chineseSystem) index = LANGUAGE_ENGLISH;
  language = index;
  Log().DebugF(kReadFromFunction, "retrieved LangID : %d", index);
  key.Close();
  return 0;
}

int ReadLanguage(const SettingsStore& currentUser, const SettingsStore& localMachine, bool chineseSystem) {
  Log().Debug(kReadFunction, "Called");
  int language = LANGUAGE_ENGLISH;
  // Success here returns without writing anything.
  if (ReadLanguageFrom(currentUser, chineseSystem, language) == 0) {
    Log().DebugF(kReadFunction, "CURRENT_USER language ID = %d", language);
    return language;
  }
  language = LANGUAGE_ENGLISH;
  int machine = LANGUAGE_ENGLISH;
  // A separate variable is used, so a failed machine read leaves the result English.
  if (ReadLanguageFrom(localMachine, chineseSystem, machine) == 0) language = machine;
  Log().DebugF(kReadFunction, "LOCAL_MACHINE language ID = %d", language);
  // The result of the write is ignored; the returned language is the same either way.
  WriteLanguage(currentUser, language);
  Log().Debug(kReadFunction, "Finished");
  return language;
}

int32_t WriteLanguage(const SettingsStore& currentUser, int language) {
  SettingsKey key;
  const SettingsResult opened = key.OpenOrCreate(currentUser, kProgramSettingsKey);
  if (!opened.Ok()) return ErrorOf(opened);
  const SettingsResult written = key.WriteNumber(kLanguageValue, static_cast<uint32_t>(language));
  key.Close();
  return written.Ok() ? 0 : ErrorOf(written);
}

}  // namespace tidewell::app
