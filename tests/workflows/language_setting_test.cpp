// Where the language comes from and where it goes, with stores in a private folder.
#include "app/workflows/language_setting.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "app/services/default_path.h"
#include "tests/support/temp_folder.h"

namespace tidewell::app {
namespace {

// Two settings stores in a private folder, one per root. m_folder is declared before user and
// machine, so it is built first and its path is ready for their file names.
class LanguageStores {
 public:
  LanguageStores()
      : user(SettingsRoot::CurrentUser, m_folder.Path() / "user.reg", true),
        machine(SettingsRoot::LocalMachine, m_folder.Path() / "machine.reg", false) {}

  // Writes through a separate store opened with true on the same file, so values can be planted in
  // the machine file as well as the user's.
  void Put(SettingsRoot root, uint32_t value) {
    const SettingsStore writable(root, root == SettingsRoot::CurrentUser ? user.File() : machine.File(), true);
    SettingsKey key;
    ASSERT_TRUE(key.OpenOrCreate(writable, kProgramSettingsKey).Ok());
    ASSERT_TRUE(key.WriteNumber("Language", value).Ok());
  }
  // Empty when the key or the Language value cannot be read; otherwise the number stored for the
  // user.
  std::optional<uint32_t> UserValue() const {
    SettingsKey key;
    uint32_t value = 0;
    if (!key.OpenOrCreate(user, kProgramSettingsKey).Ok() || !key.ReadNumber("Language", value).Ok()) {
      return std::nullopt;
    }
    return value;
  }

 private:
  test::TempFolder m_folder;

 public:
  SettingsStore user;
  SettingsStore machine;
};

TEST(LanguageSettingTest, StartsFromTheFirstUsableValueAndKeepsItPerUser) {
  struct Case {
    const char* name;
    std::optional<uint32_t> user;
    std::optional<uint32_t> machine;
    bool chinese;
    int language;
    uint32_t stored;
  };
  // Values above 6 are refused at either root. Row one traces the fallback: the user's 7 is
  // refused, the machine's 2 gives German, and 2 is then stored for the user. Chinese (5) is used
  // only on a Chinese system, though the stored 5 stays either way.
  const Case cases[] = {
      {"per-user 7 ignored, machine German", 7, 2, false, LANGUAGE_GERMAN, 2},
      {"nothing anywhere", std::nullopt, std::nullopt, false, LANGUAGE_ENGLISH, 0},
      {"per-user wins over machine", 1, 2, false, LANGUAGE_FRENCH, 1},
      {"machine only", std::nullopt, 6, false, LANGUAGE_DANISH, 6},
      {"machine above 6 as well", 9, 0xFFFFFFFF, false, LANGUAGE_ENGLISH, 0},
      {"stored Chinese off a Chinese system", 5, std::nullopt, false, LANGUAGE_ENGLISH, 5},
      {"stored Chinese on a Chinese system", 5, std::nullopt, true, LANGUAGE_CHINESE, 5},
  };
  for (const Case& entry : cases) {
    SCOPED_TRACE(entry.name);
    LanguageStores stores;
    if (entry.user) stores.Put(SettingsRoot::CurrentUser, *entry.user);
    if (entry.machine) stores.Put(SettingsRoot::LocalMachine, *entry.machine);
    EXPECT_EQ(ReadLanguage(stores.user, stores.machine, entry.chinese), entry.language);
    EXPECT_EQ(stores.UserValue(), entry.stored);
  }
}

TEST(LanguageSettingTest, ReadFromReportsWhyAValueIsNotUsable) {
  LanguageStores stores;
  int language = LANGUAGE_ITALIAN;
  // A store holding no value yields a nonzero result.
  EXPECT_NE(ReadLanguageFrom(stores.user, false, language), 0);
  stores.Put(SettingsRoot::CurrentUser, 7);
  EXPECT_EQ(ReadLanguageFrom(stores.user, false, language), kInvalidLanguageId);
  EXPECT_EQ(language, LANGUAGE_ITALIAN);  // untouched on failure
  // The machine value is never written, not even the key.
  EXPECT_NE(ReadLanguageFrom(stores.machine, false, language), 0);
  EXPECT_FALSE(std::filesystem::exists(stores.machine.File()));
}

TEST(LanguageSettingTest, AFailedWriteIsReported) {
  test::TempFolder folder;
  const SettingsStore unwritable(SettingsRoot::CurrentUser, folder.Path() / "no" / "such" / "x.reg", false);
  // A store file in folders that don't exist, opened with false, makes the write report nonzero.
  EXPECT_NE(WriteLanguage(unwritable, LANGUAGE_GERMAN), 0);
}

// Commands follow language order except that Danish takes 32805 and Chinese 32806, while menu ids
// put Chinese before Danish. Danish shares English's thread locale.
TEST(LanguageSettingTest, MenuCommandsCrossDanishAndChinese) {
  struct Row {
    int language;
    int command;
    int locale;
    int menu;
  };
  const Row rows[] = {
      {LANGUAGE_ENGLISH, 32800, 0x0409, 218}, {LANGUAGE_FRENCH, 32801, 0x040C, 219},
      {LANGUAGE_GERMAN, 32802, 0x0407, 220},  {LANGUAGE_SWEDISH, 32803, 0x041D, 221},
      {LANGUAGE_ITALIAN, 32804, 0x0410, 222}, {LANGUAGE_CHINESE, 32806, 0x0404, 223},
      {LANGUAGE_DANISH, 32805, 0x0409, 224},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    EXPECT_EQ(LanguageCommand(row.language), row.command);
    EXPECT_EQ(LanguageOfCommand(row.command), row.language);
    EXPECT_EQ(LanguageThreadLocaleId(row.language), row.locale);
    EXPECT_EQ(LanguageMenuId(row.language), row.menu);
  }
  // A command past the table maps back to English.
  EXPECT_EQ(LanguageOfCommand(32807), LANGUAGE_ENGLISH);
}

TEST(LanguageSettingTest, ChineseSystemMeansAChineseMessageLocale) {
  // Any name whose language part is exactly zh counts, with or without region and encoding; zha_XX
  // and z do not.
  for (const char* name : {"zh", "zh_TW.UTF-8", "zh_CN.GB18030", "zh_HK", "zh.UTF-8"}) {
    EXPECT_TRUE(IsChineseLocaleName(name)) << name;
  }
  for (const char* name : {"", "C", "POSIX", "en_US.UTF-8", "zha_XX", "z", "da_DK"}) {
    EXPECT_FALSE(IsChineseLocaleName(name)) << name;
  }
}

}  // namespace
}  // namespace tidewell::app
