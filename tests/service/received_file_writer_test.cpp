#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>

#include "service/received_file_writer.h"
#include "service_test_support.h"

namespace tidewell::service {
namespace {

using testing::ListNames;
using testing::ReadBytes;
using testing::TemporaryFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

class ReceivedFiles : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(folder_.Open(target_.Path())); }
  void TearDown() override { ReceivedFileWriter::SetWriteFunctionForTesting(nullptr); }

  TemporaryFolder target_;
  FolderHandle folder_;
  ReceivedFileWriter writer_;
};

TEST_F(ReceivedFiles, SameNamesGetNumberedSuffixes) {
  WriteBytes(target_.Path() / "Ann.vcf", "theirs");
  for (const char* content : {"1", "2", "3"}) EXPECT_TRUE(writer_.Save(folder_, "Ann", ".vcf", content).saved);
  EXPECT_EQ(ListNames(target_.Path()), (std::vector<std::string>{"Ann(1).vcf", "Ann(2).vcf", "Ann(3).vcf", "Ann.vcf"}));
  EXPECT_EQ(ReadBytes(target_.Path() / "Ann.vcf"), "theirs");
  EXPECT_EQ(ReadBytes(target_.Path() / "Ann(3).vcf"), "3");
}

TEST_F(ReceivedFiles, NameWithParenthesesKeepsThemAndFillsGaps) {
  WriteBytes(target_.Path() / "Bo (x).vcs", "old");
  const SaveOutcome first = writer_.Save(folder_, "Bo (x)", ".vcs", "a");
  EXPECT_EQ(first.name, "Bo (x)(1).vcs");
  ReceivedFileWriter fresh;  // a new receive starts counting at the plain name again
  fs::remove(target_.Path() / "Bo (x).vcs");
  EXPECT_EQ(fresh.Save(folder_, "Bo (x)", ".vcs", "b").name, "Bo (x).vcs");
}

TEST_F(ReceivedFiles, PlantedSymbolicLinkIsNeverFollowed) {
  TemporaryFolder outside;
  const fs::path victim = outside.Path() / "victim";
  WriteBytes(victim, "precious");
  fs::create_symlink(victim, target_.Path() / "a.jpg");
  fs::create_symlink(outside.Path() / "dangling", target_.Path() / "b.jpg");

  EXPECT_EQ(writer_.Save(folder_, "a.jpg", "", "evil").name, "a.jpg(1)");
  EXPECT_EQ(writer_.Save(folder_, "b.jpg", "", "evil").name, "b.jpg(1)");
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_FALSE(fs::exists(outside.Path() / "dangling"));
}

TEST_F(ReceivedFiles, SubfolderThatIsASymbolicLinkIsRefused) {
  TemporaryFolder outside;
  fs::create_directory_symlink(outside.Path(), target_.Path() / "Photos");
  FolderHandle subfolder;
  EXPECT_FALSE(subfolder.OpenSubfolder(folder_, "Photos"));
  EXPECT_TRUE(subfolder.Error() == ELOOP || subfolder.Error() == ENOTDIR) << subfolder.Error();

  FolderHandle created;
  ASSERT_TRUE(created.OpenSubfolder(folder_, "Music"));
  EXPECT_TRUE(writer_.Save(created, "x.mp3", "", "data").saved);
  EXPECT_EQ(ReadBytes(target_.Path() / "Music" / "x.mp3"), "data");
}

// The disk fills up after `budget` bytes.
size_t gBudget = 0;
ssize_t WriteUntilFull(int fd, const void* data, size_t length) {
  if (gBudget == 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t now = length < gBudget ? length : gBudget;
  gBudget -= now;
  return ::write(fd, data, now);
}

TEST_F(ReceivedFiles, DiskFullLeavesNoFileBehind) {
  gBudget = 5;
  ReceivedFileWriter::SetWriteFunctionForTesting(&WriteUntilFull);
  const SaveOutcome outcome = writer_.Save(folder_, "big", ".vcf", std::string(100, 'x'));
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.error, ENOSPC);
  EXPECT_TRUE(ListNames(target_.Path()).empty());
}

TEST_F(ReceivedFiles, UnwritableFolderReportsTheSystemError) {
  fs::permissions(target_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  if (::access(target_.Path().c_str(), W_OK) == 0) GTEST_SKIP() << "running with privileges that ignore modes";
  const SaveOutcome outcome = writer_.Save(folder_, "a", ".vcf", "x");
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.error, EACCES);
}

}  // namespace
}  // namespace tidewell::service
