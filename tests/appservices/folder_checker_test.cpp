/*
 * Checks CFolderChecker::CheckAvailable, which takes a kind number and a receive folder. It
 * returns UI_ERR_ALREADY_EXISTS when the folder already holds a file of that kind's
 * classification, 0 when it does not, and a parameter or errno value otherwise. The parameterized
 * table builds a fresh tree per case under the fixture's TempFolder and pins down the extension
 * lists, upper-case matches and which kinds also search subfolders. Two plain tests cover the
 * error returns and the order of log records for a hit found in a subfolder.
 */
#include "app/services/folder_checker.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "app/services/checker_result_codes.h"
#include "tests/support/case_name.h"
#include "log_capture.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_folder.h"

namespace tidewell {
namespace {

using test::MakeFile;
using test::TempFolder;

struct FolderCase {
  const char* name;
  int kind;
  std::vector<std::string> contents;  // relative paths; a trailing "/" makes a folder
  int32_t result;
};

class FolderCheckerTest : public testing::TestWithParam<FolderCase> {
 protected:
  TempFolder folder_;
};

TEST_P(FolderCheckerTest, FindsFilesOfTheSameClassification) {
  const std::filesystem::path receive = folder_.Path() / "receive";
  std::filesystem::create_directories(receive);
  for (const std::string& item : GetParam().contents) {
    // A trailing slash makes an empty folder and anything else becomes a file, so only names
    // decide the result.
    if (item.back() == '/')
      std::filesystem::create_directories(receive / item);
    else
      MakeFile(receive / item);
  }
  CFolderChecker checker;
  EXPECT_EQ(checker.CheckAvailable(GetParam().kind, receive.string()), GetParam().result);
}

// Subfolder names are limited by bytes, not characters: Clips (5) and Holidays (8) are searched
// and HolidayClips (12) is not. Of the two UTF-8 names, the 8-byte one is searched and the
// 8-character, 9-byte one is skipped. Kinds 0 and 7 never look into subfolders. Kind 7 counts any
// file but not a folder, and a folder named x.vcf is no match.
INSTANTIATE_TEST_SUITE_P(
    Cases, FolderCheckerTest,
    testing::Values(
        FolderCase{"EmptyFolder", 0, {}, 0},
        FolderCase{"ContactPresent", 0, {"a.VCF"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"ToDoSeesCalendarFiles", 2, {"e.vcs"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"JpegIsNotInTheImageList", 5, {"photo.jpeg"}, 0},
        FolderCase{"JpgIs", 5, {"photo.JPG"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"MidiIsNotInTheAudioList", 4, {"song.midi"}, 0},
        FolderCase{"MidIs", 4, {"tone.mid"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"VideoInShortSubFolder", 3, {"Clips/a.3gp"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"VideoInLongSubFolderIgnored", 3, {"HolidayClips/a.3gp"}, 0},
        FolderCase{"EightByteSubFolderExamined", 3, {"Holidays/a.3gp"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"EightByteUtf8NameExamined", 3, {"\xC3\x84\xC3\x84\xC3\x84\xC3\x84/a.3gp"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"EightCharactersNineBytesIgnored", 3, {"\xC3\x84pfelxyz/a.3gp"}, 0},
        FolderCase{"VoiceSubFolders", 6, {"Rec/a.amr"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"PhonebookSubFoldersNotExamined", 0, {"Sub/a.vcf"}, 0},
        FolderCase{"MiscSubFoldersNotExamined", 7, {"Sub/a.bin"}, 0},
        FolderCase{"MiscAnyFile", 7, {"notes"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"MiscFoldersDoNotCount", 7, {"Sub/"}, 0},
        FolderCase{"FolderNamedLikeAFileDoesNotCount", 0, {"x.vcf/"}, 0},
        FolderCase{"MyVideoUsesVideoList", 8, {"a.MP4"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"MyImageUsesImageList", 9, {"Cam/a.wbmp"}, UI_ERR_ALREADY_EXISTS},
        FolderCase{"MyImageIgnoresJpeg", 9, {"a.jpeg"}, 0}),
    test::CaseName());

TEST(FolderCheckerErrors, ReturnsParameterAndSystemErrors) {
  TempFolder folder;
  MakeFile(folder.Path() / "plain.vcf");
  CFolderChecker checker;
  // Kinds 10 and -1 and an empty path are parameter errors, while a missing path or a path naming
  // a file returns the raw errno value.
  EXPECT_EQ(checker.CheckAvailable(10, folder.Path().string()), UI_ERR_PARAM);
  EXPECT_EQ(checker.CheckAvailable(-1, folder.Path().string()), UI_ERR_PARAM);
  EXPECT_EQ(checker.CheckAvailable(0, ""), UI_ERR_PARAM);
  EXPECT_EQ(checker.CheckAvailable(0, (folder.Path() / "missing").string()), ENOENT);
  EXPECT_EQ(checker.CheckAvailable(0, (folder.Path() / "plain.vcf").string()), ENOTDIR);
}

TEST(FolderCheckerLog, ReportsWhereTheFileWasFound) {
  TempFolder folder;
  LogCapture log(folder.Path());
  const std::string receive = (folder.Path() / "in").string();
  MakeFile(folder.Path() / "in" / "Clips" / "a.3gp");
  CFolderChecker checker;
  // Kind 8 is logged as Video. The expected records show .mp4 searched in Clips before the .3gp
  // comparison that hits, and the hit in a subfolder reported as an error-level OUT record.
  EXPECT_EQ(checker.CheckAvailable(8, receive), UI_ERR_ALREADY_EXISTS);
  EXPECT_TRUE(log.Contains({
      R"r(Debug,U,CFolderChecker,CheckAvailable,"Start")r",
      "Debug,U,CFolderChecker,CheckAvailable,\"fkKind=Video " + receive + " to check.\"",
      "Debug,U,CFolderChecker,_FindSameExtension,\"Start serch [" + receive + "/Clips/*.mp4]\"",
      R"r(Debug,U,CFolderChecker,_FindSameExtension,"Same classification file is NOT found.")r",
      R"r(Debug,U,CFolderChecker,_FindSameExtension,"Compare [a.3gp] & [.3gp]")r",
      R"r(Warning,U,CFolderChecker,_FindSameExtension,"Same classification file is found:a.3gp")r",
      R"r(Error,U,CFolderChecker,CheckAvailable,"OUT: UI_ERR_ALREADY_EXISTS (sub folder).")r",
  }));
}

}  // namespace
}  // namespace tidewell
