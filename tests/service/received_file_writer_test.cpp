/*
 * Tests ReceivedFileWriter::Save, which writes content into a FolderHandle under a free name and
 * reports a SaveOutcome with saved, name and error. Each test runs under three ways of giving a
 * finished part file its final name, chosen by replacing the writer's static link and rename
 * hooks. A name that is already taken, including by a symlink, gets a numbered suffix. A failed or
 * short write leaves no file behind, not even the part file. Because the hooks are static,
 * TearDown and the standalone test set them back to the system calls.
 */
#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "service/received_file_writer.h"
#include "service_test_support.h"

namespace tidewell::service {
namespace {

using testing::ListNames;
using testing::ReadBytes;
using testing::TempFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

// How a finished file gets its final name: a hard link (the usual way), a
// rename that refuses to replace (file systems without hard links), or an
// exclusive create of the final name written anew (neither).
enum class Publishing { HardLink, RenameNoReplace, ExclusiveCreate };

// Has the shape of linkat and fails with EPERM, so hard links are unavailable.
int LinkUnsupported(int, const char*, int, const char*, int) {
  errno = EPERM;
  return -1;
}

// Has the shape of renameat2 and fails with EINVAL, so the rename that refuses to replace is
// unavailable.
int RenameNoReplaceUnsupported(int, const char*, int, const char*, unsigned) {
  errno = EINVAL;
  return -1;
}

class ReceivedFiles : public ::testing::TestWithParam<Publishing> {
 protected:
  void SetUp() override {
    // RenameNoReplace disables only hard links, while ExclusiveCreate disables both hard links and
    // the rename.
    ASSERT_TRUE(folder_.Open(target_.Path()));
    if (GetParam() != Publishing::HardLink) ReceivedFileWriter::SetLinkFunctionForTesting(&LinkUnsupported);
    if (GetParam() == Publishing::ExclusiveCreate) {
      ReceivedFileWriter::SetRenameFunctionForTesting(&RenameNoReplaceUnsupported);
    }
  }
  void TearDown() override {
    ReceivedFileWriter::SetWriteFunctionForTesting(nullptr);
    ReceivedFileWriter::SetLinkFunctionForTesting(nullptr);
    ReceivedFileWriter::SetRenameFunctionForTesting(nullptr);
  }

  TempFolder target_;
  FolderHandle folder_;
  ReceivedFileWriter writer_;
};

TEST_P(ReceivedFiles, SameNamesGetNumberedSuffixes) {
  WriteBytes(target_.Path() / "Ann.vcf", "theirs");
  // Ann.vcf already exists and is never replaced, so the three saves become Ann(1), Ann(2) and
  // Ann(3).
  for (const char* content : {"1", "2", "3"}) EXPECT_TRUE(writer_.Save(folder_, "Ann", ".vcf", content).saved);
  EXPECT_EQ(ListNames(target_.Path()), (std::vector<std::string>{"Ann(1).vcf", "Ann(2).vcf", "Ann(3).vcf", "Ann.vcf"}));
  EXPECT_EQ(ReadBytes(target_.Path() / "Ann.vcf"), "theirs");
  EXPECT_EQ(ReadBytes(target_.Path() / "Ann(3).vcf"), "3");
}

TEST_P(ReceivedFiles, NameWithParenthesesKeepsThemAndFillsGaps) {
  WriteBytes(target_.Path() / "Bo (x).vcs", "old");
  // The suffix goes after the whole stem, so the existing parentheses stay: Bo (x)(1).vcs.
  const SaveOutcome first = writer_.Save(folder_, "Bo (x)", ".vcs", "a");
  EXPECT_EQ(first.name, "Bo (x)(1).vcs");
  ReceivedFileWriter fresh;  // a new receive starts counting at the plain name again
  fs::remove(target_.Path() / "Bo (x).vcs");
  // With the plain name free again and a new writer, the plain name is used.
  EXPECT_EQ(fresh.Save(folder_, "Bo (x)", ".vcs", "b").name, "Bo (x).vcs");
}

TEST_P(ReceivedFiles, PlantedSymbolicLinkIsNeverFollowed) {
  TempFolder outside;
  const fs::path victim = outside.Path() / "victim";
  WriteBytes(victim, "precious");
  fs::create_symlink(victim, target_.Path() / "a.jpg");
  fs::create_symlink(outside.Path() / "dangling", target_.Path() / "b.jpg");

  // A link at the final name, live or dangling, counts as taken; with no extension the suffix ends
  // the name, and neither link target is written.
  EXPECT_EQ(writer_.Save(folder_, "a.jpg", "", "evil").name, "a.jpg(1)");
  EXPECT_EQ(writer_.Save(folder_, "b.jpg", "", "evil").name, "b.jpg(1)");
  EXPECT_EQ(ReadBytes(victim), "precious");
  EXPECT_FALSE(fs::exists(outside.Path() / "dangling"));
}

TEST_P(ReceivedFiles, SubfolderThatIsASymbolicLinkIsRefused) {
  TempFolder outside;
  fs::create_directory_symlink(outside.Path(), target_.Path() / "Photos");
  FolderHandle subfolder;
  // A symlinked subfolder is refused, with ELOOP or ENOTDIR depending on how the open fails.
  EXPECT_FALSE(subfolder.OpenSubfolder(folder_, "Photos"));
  EXPECT_TRUE(subfolder.Error() == ELOOP || subfolder.Error() == ENOTDIR) << subfolder.Error();

  FolderHandle created;
  // A subfolder that does not exist yet is created.
  ASSERT_TRUE(created.OpenSubfolder(folder_, "Music"));
  EXPECT_TRUE(writer_.Save(created, "x.mp3", "", "data").saved);
  EXPECT_EQ(ReadBytes(target_.Path() / "Music" / "x.mp3"), "data");
}

// The disk fills up after `budget` bytes.
size_t gBudget = 0;
// Lets gBudget bytes through in total; a call larger than what is left becomes a short write, and
// the calls after that fail with ENOSPC.
ssize_t WriteUntilFull(int fd, const void* data, size_t length) {
  if (gBudget == 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t now = length < gBudget ? length : gBudget;
  gBudget -= now;
  return ::write(fd, data, now);
}

TEST_P(ReceivedFiles, DiskFullLeavesNoFileBehind) {
  gBudget = 5;
  ReceivedFileWriter::SetWriteFunctionForTesting(&WriteUntilFull);
  // 100 bytes against a budget of 5: the first write is short and the next one fails.
  const SaveOutcome outcome = writer_.Save(folder_, "big", ".vcf", std::string(100, 'x'));
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.error, ENOSPC);
  EXPECT_TRUE(ListNames(target_.Path()).empty());
}

// Writes as the system does but loses the last byte of every call from the
// `shortFrom`-th on (1-based) while reporting it written: a file system that
// claims more than it stored.
int gWriteCalls = 0;
int gShortFrom = 1;
ssize_t WriteLosingTheLastByte(int fd, const void* data, size_t length) {
  // Calls before the gShortFrom-th one, and zero-length calls, pass through unchanged.
  if (++gWriteCalls < gShortFrom || length == 0) return ::write(fd, data, length);
  if (::write(fd, data, length - 1) != static_cast<ssize_t>(length - 1)) return -1;
  return static_cast<ssize_t>(length);
}

TEST_P(ReceivedFiles, FileShorterOnDiskThanWrittenIsRefused) {
  gWriteCalls = 0;
  gShortFrom = 1;
  ReceivedFileWriter::SetWriteFunctionForTesting(&WriteLosingTheLastByte);
  // Every write is reported complete but is one byte short on disk, and the writer detects this
  // and reports ENOSPC.
  const SaveOutcome outcome = writer_.Save(folder_, "cut", ".vcf", "BEGIN:VCARD");
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.error, ENOSPC);
  EXPECT_TRUE(ListNames(target_.Path()).empty());
}

// The exclusive create writes the final file a second time; that copy is
// checked on its own.
TEST(ReceivedFilesExclusiveCreate, FinalFileShorterOnDiskThanWrittenIsRemoved) {
  TempFolder target;
  FolderHandle folder;
  ASSERT_TRUE(folder.Open(target.Path()));
  gWriteCalls = 0;
  gShortFrom = 2;  // the part file is whole, the final file is not
  ReceivedFileWriter::SetLinkFunctionForTesting(&LinkUnsupported);
  ReceivedFileWriter::SetRenameFunctionForTesting(&RenameNoReplaceUnsupported);
  ReceivedFileWriter::SetWriteFunctionForTesting(&WriteLosingTheLastByte);
  ReceivedFileWriter writer;
  const SaveOutcome outcome = writer.Save(folder, "cut", ".vcf", "BEGIN:VCARD");
  // The hooks are reset before the checks, so a failing check cannot leave them in place for later
  // tests.
  ReceivedFileWriter::SetWriteFunctionForTesting(nullptr);
  ReceivedFileWriter::SetLinkFunctionForTesting(nullptr);
  ReceivedFileWriter::SetRenameFunctionForTesting(nullptr);
  // Two writes: the part file and then the copy under the final name.
  EXPECT_EQ(gWriteCalls, 2);
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.error, ENOSPC);
  EXPECT_TRUE(ListNames(target.Path()).empty());
}

// Drops the calling thread's power to override file modes (capabilities are
// per thread on Linux), so a folder's modes hold also for root.
bool DropFileModeOverride() {
  // Version 3 capability sets span two 32-bit words, hence data[2] and the index capability / 32.
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
    // Only the effective bits are cleared, and only for the calling thread.
    data[capability / 32].effective &= ~(1u << (capability % 32));
  }
  return ::syscall(SYS_capset, &header, data) == 0;
}

TEST_P(ReceivedFiles, UnwritableFolderReportsTheSystemError) {
  // Read and execute only, so no file can be created in the folder.
  fs::permissions(target_.Path(), fs::perms::owner_read | fs::perms::owner_exec);
  SaveOutcome outcome;
  bool dropped = false;
  // Capabilities are dropped on a new thread alone, so the test thread keeps the power to restore
  // the folder's mode.
  std::thread unprivileged([&] {
    dropped = DropFileModeOverride();
    if (dropped) outcome = writer_.Save(folder_, "a", ".vcf", "x");
  });
  unprivileged.join();
  // Write permission is restored before any assertion can return early.
  fs::permissions(target_.Path(), fs::perms::owner_all);
  ASSERT_TRUE(dropped);
  EXPECT_FALSE(outcome.saved);
  EXPECT_EQ(outcome.error, EACCES);
  EXPECT_TRUE(ListNames(target_.Path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Publishing, ReceivedFiles,
                         ::testing::Values(Publishing::HardLink, Publishing::RenameNoReplace,
                                           Publishing::ExclusiveCreate),
                         [](const ::testing::TestParamInfo<Publishing>& row) {
                           // Each value becomes the suffix of the test names; the return after the
                           // switch covers values outside the enum.
                           switch (row.param) {
                             case Publishing::HardLink: return std::string("HardLink");
                             case Publishing::RenameNoReplace: return std::string("RenameNoReplace");
                             case Publishing::ExclusiveCreate: return std::string("ExclusiveCreate");
                           }
                           return std::string("Unknown");
                         });

}  // namespace
}  // namespace tidewell::service
