/*
 * Tests CFileChecker::Check, which takes a kind number, a list of paths and a count pointer. Each
 * entry is checked in order for existence, an extension allowed for the kind, non-zero size and
 * the size limit, and checking stops at the first failure. On success count receives the number of
 * entries; on a file failure it receives the index of the failing entry; on a parameter error it
 * is left untouched. The fixture sizes sit exactly on a limit or one byte over, and the last test
 * reads the debug trace that Check writes through the log.
 */
#include "app/services/file_checker.h"

#include <gtest/gtest.h>

#include "app/services/checker_result_codes.h"
#include "tests/support/case_name.h"
#include "log_capture.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_folder.h"

namespace tidewell {
namespace {

using test::MakeFile;
using test::TempFolder;

// Files every case can name; sizes sit on the limits of their kinds.
void MakeFixture(const std::filesystem::path& root) {
  // 20480 bytes passes for kind 0 and 20481 fails. Likewise 102400 passes and 102401 fails for
  // kind 5, and 5242880 passes and 5242881 fails for kind 7.
  MakeFile(root / "limit.vcf", 20480);
  MakeFile(root / "over.vcf", 20481);
  MakeFile(root / "event.VCS", 10);
  MakeFile(root / "PIC.JPG", 100);
  MakeFile(root / "pic.jpg.txt", 100);
  MakeFile(root / "photo.jpeg", 102400);
  MakeFile(root / "large.png", 102401);
  MakeFile(root / "empty.amr", 0);
  MakeFile(root / "clip.3gp", 5242880);
  MakeFile(root / "song.midi", 10);
  MakeFile(root / "any.xyz", 5242880);
  MakeFile(root / "huge.bin", 5242881);
  std::filesystem::create_directories(root / "folder.vcf");
}

struct CheckCase {
  const char* name;
  int kind;
  std::vector<std::string> entries;  // relative to the fixture; "missing" names nothing
  int32_t result;
  int count;  // expected *count: entries passed, or the failing index
};

class FileCheckerTest : public testing::TestWithParam<CheckCase> {
 protected:
  TempFolder folder_;
};

TEST_P(FileCheckerTest, ChecksInOrderExistenceExtensionEmptinessSize) {
  MakeFixture(folder_.Path());
  std::vector<std::string> files;
  // Entries are joined to the fixture root as given, so a tab and the text after it stay part of
  // the string passed to Check.
  for (const std::string& entry : GetParam().entries) files.push_back((folder_.Path() / entry).string());
  CFileChecker checker;
  int count = -1;
  EXPECT_EQ(checker.Check(GetParam().kind, files, &count), GetParam().result);
  EXPECT_EQ(count, GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileCheckerTest,
    testing::Values(
        CheckCase{"EmptyList", 0, {}, 0, 0},
        CheckCase{"VcfAtTheLimitPasses", 0, {"limit.vcf"}, 0, 1},
        CheckCase{"VcfOneByteOverIsTooBig", 0, {"limit.vcf", "over.vcf"}, UI_ERR_FILESIZE, 1},
        CheckCase{"ExtensionCaseIgnored", 1, {"event.VCS"}, 0, 1},
        CheckCase{"UpperCaseJpgPasses", 5, {"PIC.JPG"}, 0, 1},
        CheckCase{"JpgFollowedByTxtIsInvalid", 5, {"pic.jpg.txt"}, UI_ERR_INVALIDFILE, 0},
        CheckCase{"JpegAtImageLimitPasses", 5, {"photo.jpeg"}, 0, 1},
        CheckCase{"PngOverImageLimit", 5, {"large.png"}, UI_ERR_FILESIZE, 0},
        CheckCase{"EmptyAmrIsInvalidNotTooBig", 6, {"empty.amr"}, UI_ERR_INVALIDFILE, 0},
        CheckCase{"MidiIsAudio", 4, {"song.midi"}, 0, 1},
        CheckCase{"MiscTakesAnyExtensionUpToLimit", 7, {"any.xyz", "pic.jpg.txt"}, 0, 2},
        CheckCase{"MiscOverLimit", 7, {"huge.bin"}, UI_ERR_FILESIZE, 0},
        CheckCase{"MiscStillRejectsEmpty", 7, {"empty.amr"}, UI_ERR_INVALIDFILE, 0},
        CheckCase{"MyVideoUsesVideoRules", 8, {"clip.3gp"}, 0, 1},
        CheckCase{"MyVideoRejectsImages", 8, {"PIC.JPG"}, UI_ERR_INVALIDFILE, 0},
        CheckCase{"MyImageUsesImageRules", 9, {"PIC.JPG", "photo.jpeg"}, 0, 2},
        CheckCase{"TabAndSubFolderIgnored", 3, {"clip.3gp\tTrip"}, 0, 1},
        CheckCase{"MissingSecondOfThree", 0, {"limit.vcf", "missing.vcf", "limit.vcf"}, UI_ERR_NOTEXIST, 1},
        CheckCase{"MissingBeatsBadExtension", 0, {"missing.txt"}, UI_ERR_NOTEXIST, 0},
        CheckCase{"FolderIsNoFile", 0, {"folder.vcf"}, UI_ERR_INVALIDFILE, 0},
        CheckCase{"KindTenLeavesCountAlone", 10, {"limit.vcf"}, UI_ERR_PARAM, -1},
        CheckCase{"NegativeKind", -1, {"limit.vcf"}, UI_ERR_PARAM, -1}),
    test::CaseName());

// A null count pointer is a parameter error, even for an empty list.
TEST(FileCheckerParameters, MissingCountIsAParameterError) {
  CFileChecker checker;
  EXPECT_EQ(checker.Check(0, {}, nullptr), UI_ERR_PARAM);
}

// After each passing file, Check logs that file's index and the running byte total: 1000, then
// 1000 + 24 = 1024. The .txt file then fails with its index, 2.
TEST(FileCheckerLog, NamesTheMappedKindAndTheFailingFile) {
  TempFolder folder;
  LogCapture log(folder.Path());
  MakeFile(folder.Path() / "a.mp4", 1000);
  MakeFile(folder.Path() / "b.wmv", 24);
  const std::string bad = (folder.Path() / "c.txt").string();
  MakeFile(bad, 1);
  int count = 0;
  CFileChecker checker;
  EXPECT_EQ(checker.Check(8, {(folder.Path() / "a.mp4").string(), (folder.Path() / "b.wmv").string(), bad}, &count),
            UI_ERR_INVALIDFILE);
  EXPECT_TRUE(log.Contains({
      R"r(Debug,U,CFileChecker,Check,"Start")r",
      R"r(Debug,U,CFileChecker,Check,"fkKind=Video 3 files to check.")r",
      R"r(Debug,U,CFileChecker,Check,"0 files total = 1000")r",
      R"r(Debug,U,CFileChecker,Check,"1 files total = 1024")r",
      "Error,U,CFileChecker,Check,\"Invalid extension:" + bad + " index:2\"",
  }));
}

}  // namespace
}  // namespace tidewell
