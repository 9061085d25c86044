#include "app/services/quick_folder_checker.h"

#include <gtest/gtest.h>

#include "app/services/checker_result_codes.h"
#include "app/services/default_path.h"
#include "tests/support/case_name.h"
#include "log_capture.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_folder.h"

namespace tidewell {
namespace {

using test::MakeFile;
using test::MakeFiles;
using test::TempFolder;

class QuickFolderCheckerTest : public testing::Test {
 protected:
  // The base is a Backup folder that does not exist yet; tests create it only when they need it.
  std::string Base() const { return (folder_.Path() / "Backup").string(); }

  TempFolder folder_;
  CQuickFolderChecker checker_;
};

TEST_F(QuickFolderCheckerTest, SetPathAcceptsFoldersAndNewNamesButNotFiles) {
  // GetPath returns the base with one slash appended, and MakeFolderName appends the kind folder
  // name and a slash, or nothing for kind 7.
  EXPECT_TRUE(checker_.SetPath(Base()));  // names nothing yet
  EXPECT_EQ(checker_.GetPath(), Base() + "/");
  std::string folder = checker_.GetPath();
  checker_.MakeFolderName(folder, 0);
  EXPECT_EQ(folder, Base() + "/Phonebook/");
  folder = checker_.GetPath();
  checker_.MakeFolderName(folder, 7);
  EXPECT_EQ(folder, Base() + "/");

  std::filesystem::create_directories(Base());
  EXPECT_TRUE(checker_.SetPath(Base() + "/"));
  EXPECT_EQ(checker_.GetPath(), Base() + "/");

  MakeFile(folder_.Path() / "file");
  // A regular file or an empty string is refused, and the earlier base stays in place.
  EXPECT_FALSE(checker_.SetPath((folder_.Path() / "file").string()));
  EXPECT_FALSE(checker_.SetPath(""));
  EXPECT_EQ(checker_.GetPath(), Base() + "/");
}

TEST_F(QuickFolderCheckerTest, IsThereQuickFolderLooksForAnythingNamedLikeAKindFolder) {
  EXPECT_FALSE(checker_.IsThereQuickFolder());  // no base yet
  ASSERT_TRUE(checker_.SetPath(Base()));
  // Misc and Other are not kind folder names, so they do not count; any entry named like one, even
  // the plain file Voice, does.
  std::filesystem::create_directories(Base() + "/Misc");
  std::filesystem::create_directories(Base() + "/Other");
  EXPECT_FALSE(checker_.IsThereQuickFolder());
  std::filesystem::create_directories(Base() + "/MyImage");
  EXPECT_TRUE(checker_.IsThereQuickFolder());
  std::filesystem::remove(Base() + "/MyImage");
  MakeFile(Base() + "/Voice");
  EXPECT_TRUE(checker_.IsThereQuickFolder());
}

TEST_F(QuickFolderCheckerTest, CreateFolderMakesOneFolderOnly) {
  std::string folder = "untouched";
  EXPECT_EQ(checker_.CreateFolder(folder, 0), UI_ERR_PARAM);  // no base
  ASSERT_TRUE(checker_.SetPath(Base()));
  EXPECT_EQ(checker_.CreateFolder(folder, 0), UI_ERR_MKDIR);  // base missing: no intermediate folders
  EXPECT_EQ(checker_.CreateFolder(folder, 11), UI_ERR_PARAM);

  std::filesystem::create_directories(Base());
  // On success folder is overwritten with the new kind folder path, trailing slash included. A
  // repeat for the same kind, or kind 7 whose folder is the existing base, fails with UI_ERR_MKDIR
  // but still sets folder.
  EXPECT_EQ(checker_.CreateFolder(folder, 8), 0);
  EXPECT_EQ(folder, Base() + "/MyVideo/");
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_EQ(checker_.CreateFolder(folder, 8), UI_ERR_MKDIR);  // exists already
  EXPECT_EQ(checker_.CreateFolder(folder, 7), UI_ERR_MKDIR);  // the base itself
  EXPECT_EQ(folder, Base() + "/");

  std::filesystem::remove_all(Base());
  // A plain file where the base should be gives UI_ERR_ALREADY_EXISTS instead of UI_ERR_MKDIR.
  MakeFile(Base());
  EXPECT_EQ(checker_.CreateFolder(folder, 0), UI_ERR_ALREADY_EXISTS);
}

// One ListFilesUp case: arrange fills the already created base, and entries counts what files
// holds after the call.
struct ListCase {
  const char* name;
  int kind;
  void (*arrange)(const std::filesystem::path& base);
  int32_t result;
  size_t entries;  // entries in files afterwards
};

class QuickFolderListTest : public QuickFolderCheckerTest, public testing::WithParamInterface<ListCase> {};

TEST_P(QuickFolderListTest, EnforcesTheHandsetLimits) {
  std::filesystem::create_directories(Base());
  GetParam().arrange(Base());
  ASSERT_TRUE(checker_.SetPath(Base()));
  // The stale entry shows whether the list is cleared: every case past the parameter checks ends
  // without it, while both UI_ERR_PARAM cases leave it as the only entry.
  std::vector<std::string> files = {"stale"};
  EXPECT_EQ(checker_.ListFilesUp(files, GetParam().kind), GetParam().result);
  EXPECT_EQ(files.size(), GetParam().entries);
}

// The rows fix these limits: Phonebook passes at 500 and fails at 501, and Schedule fails at 201.
// Image counts files in its subfolders, so 3 + 97 passes and 3 + 98 fails, and one subfolder with
// 101 files fails. A sixth subfolder fails too. On a limit error files still holds every match
// found, e.g. 501 for Phonebook501.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuickFolderListTest,
    testing::Values(
        ListCase{"Phonebook500", 0, [](const std::filesystem::path& b) { MakeFiles(b / "Phonebook", 500, "c", ".vcf"); },
                 0, 500},
        ListCase{"Phonebook501", 0, [](const std::filesystem::path& b) { MakeFiles(b / "Phonebook", 501, "c", ".vcf"); },
                 UI_ERR_MAXFILENUM, 501},
        ListCase{"Schedule201", 1, [](const std::filesystem::path& b) { MakeFiles(b / "Schedule", 201, "e", ".vcs"); },
                 UI_ERR_MAXFILENUM, 201},
        ListCase{"ImageThreeSubFoldersAnd97",
                 5,
                 [](const std::filesystem::path& b) {
                   for (const char* sub : {"A", "B", "C"}) MakeFiles(b / "Image" / sub, 1, "p", ".jpg");
                   MakeFiles(b / "Image", 97, "p", ".png");
                 },
                 0, 100},
        ListCase{"ImageThreeSubFoldersAnd98",
                 5,
                 [](const std::filesystem::path& b) {
                   for (const char* sub : {"A", "B", "C"}) MakeFiles(b / "Image" / sub, 1, "p", ".jpg");
                   MakeFiles(b / "Image", 98, "p", ".png");
                 },
                 UI_ERR_MAXFILENUM, 101},
        ListCase{"SubFolderWith101Files",
                 9,
                 [](const std::filesystem::path& b) { MakeFiles(b / "MyImage" / "Cam", 101, "p", ".gif"); },
                 UI_ERR_MAXFILENUM, 101},
        ListCase{"SixthSubFolder",
                 3,
                 [](const std::filesystem::path& b) {
                   // Six subfolders with one match each exceed the subfolder limit, yet all six
                   // matches are listed.
                   for (const char* sub : {"A", "B", "C", "D", "E", "F"}) MakeFiles(b / "Video" / sub, 1, "v", ".3gp");
                 },
                 UI_ERR_MAXFOLDERNUM, 6},
        ListCase{"SubFoldersWithoutMatchesDoNotCount",
                 3,
                 [](const std::filesystem::path& b) {
                   // F (only a .txt) and G (empty) hold no match, so they do not count toward the
                   // five subfolders.
                   for (const char* sub : {"A", "B", "C", "D", "E"}) MakeFiles(b / "Video" / sub, 1, "v", ".3gp");
                   MakeFiles(b / "Video" / "F", 1, "v", ".txt");
                   std::filesystem::create_directories(b / "Video" / "G");
                 },
                 0, 5},
        ListCase{"VoiceOnlyInSubFolders",
                 6,
                 [](const std::filesystem::path& b) { MakeFiles(b / "Voice" / "Memo", 2, "r", ".amr"); }, 0, 2},
        ListCase{"VoiceWithoutMatches",
                 6,
                 [](const std::filesystem::path& b) { MakeFiles(b / "Voice" / "Memo", 2, "r", ".mp3"); },
                 UI_ERR_NOTEXIST, 0},
        ListCase{"KindFolderMissing", 4, [](const std::filesystem::path&) {}, UI_ERR_NOTEXIST, 0},
        ListCase{"MiscHasNoBackupFolder", 7, [](const std::filesystem::path&) {}, UI_ERR_PARAM, 1},
        ListCase{"KindOutOfRange", 10, [](const std::filesystem::path&) {}, UI_ERR_PARAM, 1}),
    test::CaseName());

TEST_F(QuickFolderCheckerTest, ListsSubFoldersFirstThenTheKindFolderByExtension) {
  const std::filesystem::path audio = folder_.Path() / "Backup" / "Audio";
  MakeFile(audio / "b.mp3");
  MakeFile(audio / "a.aac");
  MakeFile(audio / "clip.midi");
  MakeFile(audio / "Notes.txt");
  MakeFile(audio / "Trip" / "y.MP3");
  MakeFile(audio / "Trip" / "x.wav");
  // A folder named like a match must not be listed.
  std::filesystem::create_directories(audio / "fake.mp3");
  ASSERT_TRUE(checker_.SetPath(Base()));
  std::vector<std::string> files;
  EXPECT_EQ(checker_.ListFilesUp(files, 4), 0);
  const std::string kindFolder = Base() + "/Audio/";
  // Subfolder matches come first, each as path, tab, subfolder name, then kind-folder files. An
  // upper-case .MP3 matches, while .wav, .txt and the fake.mp3 folder are left out.
  EXPECT_EQ(files, (std::vector<std::string>{kindFolder + "Trip/y.MP3\tTrip", kindFolder + "a.aac",
                                             kindFolder + "b.mp3", kindFolder + "clip.midi"}));
}

TEST_F(QuickFolderCheckerTest, LogsTheLimitThatWasHit) {
  LogCapture log(folder_.Path());
  CQuickFolderChecker checker;  // after the capture, so it logs into it
  MakeFiles(folder_.Path() / "Backup" / "ToDo", 201, "t", ".vcs");
  ASSERT_TRUE(checker.SetPath(Base()));
  std::vector<std::string> files;
  EXPECT_EQ(checker.ListFilesUp(files, 2), UI_ERR_MAXFILENUM);
  // Only one Found record is required, and the outer OUT record carries the text UI_ERR_FILENUM as
  // the checker writes it.
  EXPECT_TRUE(log.Contains({
      "Debug,U,CQuickFolderChecker,SetPath,\"IN: " + Base() + "\"",
      "Debug,U,CQuickFolderChecker,SetPath,\"SET: " + Base() + "/\"",
      R"r(Debug,U,CQuickFolderChecker,ListFilesUp,"IN: FileKind(2)")r",
      "Information,U,CQuickFolderChecker,MakeFolderName,\"OUTPUT: " + Base() + "/ToDo/\"",
      R"r(Debug,U,CQuickFolderChecker,ListFilesUpInFolder,"Extension: (.vcs)")r",
      "Information,U,CQuickFolderChecker,ListFilesUpInFolder,\"Found: (" + Base() + "/ToDo/t0.vcs)\"",
      R"r(Error,U,CQuickFolderChecker,ListFilesUpInFolder,"OUT: UI_ERR_MAXFILENUM")r",
      R"r(Error,U,CQuickFolderChecker,ListFilesUp,"OUT: UI_ERR_FILENUM (Main folder)")r",
  }));
}

// The buffer is prefilled with 'x' to show that a failed read leaves it untouched.
TEST(DefaultPathTest, StoresAndReadsBackCutTo246Bytes) {
  TempFolder folder;
  const SettingsStore store(SettingsRoot::CurrentUser, folder.Path() / "registry.reg", true);
  char buffer[kDefaultPathBufferSize];
  std::fill(std::begin(buffer), std::end(buffer), 'x');
  EXPECT_FALSE(GetDefaultPath(buffer, store));  // nothing stored yet
  EXPECT_EQ(buffer[0], 'x');

  ASSERT_TRUE(SetDefaultPath("/home/user/Backup", store));
  ASSERT_TRUE(GetDefaultPath(buffer, store));
  EXPECT_STREQ(buffer, "/home/user/Backup");

  // What comes back is the first 246 bytes of the 260, not the whole path.
  const std::string longPath = "/" + std::string(259, 'p');  // 260 bytes: still readable
  ASSERT_TRUE(SetDefaultPath(longPath, store));
  ASSERT_TRUE(GetDefaultPath(buffer, store));
  EXPECT_EQ(std::string(buffer), longPath.substr(0, 246));

  ASSERT_TRUE(SetDefaultPath(longPath + "q", store));  // 261 bytes do not fit the read buffer
  EXPECT_FALSE(GetDefaultPath(buffer, store));

  // A store opened with false as its last argument refuses writes.
  const SettingsStore readOnly(SettingsRoot::CurrentUser, folder.Path() / "registry.reg", false);
  EXPECT_FALSE(SetDefaultPath("/elsewhere", readOnly));
}

}  // namespace
}  // namespace tidewell
