#include "app/workflows/version_info.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace tidewell::app {
namespace {

TEST(VersionInfo, QueryPathUsesLowerCaseLanguageAndCodePage) {
  // The translation is written as eight lower-case hex digits with zero padding, so 0x040904E4
  // becomes 040904e4 and 1 becomes 00000001.
  EXPECT_EQ(VersionQueryPath(kVersionTranslation, "FileVersion"), "\\StringFileInfo\\080904b0\\FileVersion");
  EXPECT_EQ(VersionQueryPath(0x040904E4, "LegalCopyright"), "\\StringFileInfo\\040904e4\\LegalCopyright");
  EXPECT_EQ(VersionQueryPath(0x00000001, "ProductVersion"), "\\StringFileInfo\\00000001\\ProductVersion");
}

// The texts come from the project version, in the block's fixed forms.
TEST(VersionInfo, ProgramBlockHoldsTheThreeTexts) {
  const CVersionInfo info(kVersionTranslation);
  ASSERT_TRUE(info.IsRead());
  EXPECT_TRUE(std::regex_match(info.GetFileVersion(), std::regex(R"(Orrin PC File Transfer Ver\d+\.\d+)")))
      << info.GetFileVersion();
  EXPECT_TRUE(std::regex_match(info.GetProductVersion(), std::regex(R"(\d+, \d+, \d+, \d+)")))
      << info.GetProductVersion();
  EXPECT_FALSE(info.GetLegalCopyright().empty());
  // The file version names the same major and minor numbers as the product version.
  std::smatch file;
  std::smatch product;
  ASSERT_TRUE(std::regex_search(info.GetFileVersion(), file, std::regex(R"(Ver(\d+)\.(\d+))")));
  // The product version's first two numbers must equal the major and minor numbers after Ver in
  // the file version; for example, Ver9.8 goes with 9, 8, 0, 0.
  ASSERT_TRUE(std::regex_search(info.GetProductVersion(), product, std::regex(R"((\d+), (\d+),)")));
  EXPECT_EQ(file[1], product[1]);
  EXPECT_EQ(file[2], product[2]);
}

TEST(VersionInfo, AnotherTranslationFindsNothing) {
  const CVersionInfo info(0x040904E4);
  // A translation with no entries in the block leaves all three texts empty.
  EXPECT_FALSE(info.IsRead());
  EXPECT_EQ(info.GetFileVersion(), "");
  EXPECT_EQ(info.GetLegalCopyright(), "");
  EXPECT_EQ(info.GetProductVersion(), "");
}

TEST(VersionInfo, MissingValueStopsTheRead) {
  using namespace std::string_view_literals;
  const std::vector<VersionBlockValue> block = {
      {"\\StringFileInfo\\080904b0\\FileVersion"sv, "Product Ver9.8"sv},
      {"\\StringFileInfo\\080904b0\\ProductVersion"sv, "9, 8, 0, 0"sv},
  };
  const CVersionInfo info(kVersionTranslation, block);
  EXPECT_FALSE(info.IsRead());
  EXPECT_EQ(info.GetFileVersion(), "Product Ver9.8");
  EXPECT_EQ(info.GetLegalCopyright(), "");
  EXPECT_EQ(info.GetProductVersion(), "");
}

}  // namespace
}  // namespace tidewell::app
