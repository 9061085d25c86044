/*
 * Tests SettingsStore and SettingsKey, which keep registry-style keys and values in a regedit text
 * file. A SettingsStore pairs a root with the file path and a writable flag;
 * SettingsKey::OpenOrCreate binds a key path under it, and each Read or Write then returns a
 * SettingsResult holding a status and an errno. The tests check the exact text written,
 * case-insensitive names and key paths, distinct statuses for missing, mistyped and failed reads,
 * read-only roots, size and format limits, keeping values of other types, and merging by writers
 * in two processes.
 */
#include "platform/settings_store.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>


namespace tidewell {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

constexpr std::string_view kKey = "Software\\ZEV\\ZEVOrrinXfer";

class SettingsStoreTest : public testing::Test {
 protected:
  // The file sits in a subfolder that does not exist at first, so a first write must make it;
  // tests that plant a file create the parent themselves.
  std::filesystem::path File() const { return folder_.Path() / "ZEV" / "registry.reg"; }
  // The user root may write (true) and the machine root may not (false); both use the same file
  // and are told apart by their section headers.
  SettingsStore UserStore() const { return SettingsStore(SettingsRoot::CurrentUser, File(), true); }
  SettingsStore MachineStore() const { return SettingsStore(SettingsRoot::LocalMachine, File(), false); }

  TempFolder folder_;
};

TEST_F(SettingsStoreTest, WritesRegeditTextAndReadsTypedValuesBack) {
  SettingsKey key;
  ASSERT_TRUE(key.OpenOrCreate(UserStore(), kKey).Ok());
  ASSERT_TRUE(key.WriteString("DefaultPath", "/home/a \"b\"\\c").Ok());
  ASSERT_TRUE(key.WriteNumber("Language", 2).Ok());
  // Names compare without case, so this replaces the value written above: the file keeps the first
  // spelling, Language, with the new number.
  ASSERT_TRUE(key.WriteNumber("language", 0xABCDEF01u).Ok());  // names ignore case
  ASSERT_TRUE(key.Close().Ok());

  // A quote or backslash in a string gets a backslash before it, and a number is written as eight
  // lower-case hex digits after dword:; the file ends with a blank line.
  EXPECT_EQ(ReadBytes(File()),
            "REGEDIT4\n\n"
            "[HKEY_CURRENT_USER\\Software\\ZEV\\ZEVOrrinXfer]\n"
            "\"DefaultPath\"=\"/home/a \\\"b\\\"\\\\c\"\n"
            "\"Language\"=dword:abcdef01\n\n");

  SettingsKey again;
  // The key path matches without case too.
  ASSERT_TRUE(again.OpenOrCreate(UserStore(), "software\\zev\\zevorrinxfer").Ok());
  std::string text;
  uint32_t number = 0;
  ASSERT_TRUE(again.ReadString("DEFAULTPATH", text).Ok());
  EXPECT_EQ(text, "/home/a \"b\"\\c");
  ASSERT_TRUE(again.ReadNumber("Language", number).Ok());
  EXPECT_EQ(number, 0xABCDEF01u);
}

TEST_F(SettingsStoreTest, ReportsMissingWrongTypeAndFailedDistinctly) {
  SettingsKey key;
  ASSERT_TRUE(key.OpenOrCreate(UserStore(), kKey).Ok());
  ASSERT_TRUE(key.WriteString("Text", "x").Ok());
  ASSERT_TRUE(key.WriteNumber("Number", 1).Ok());

  std::string text = "unchanged";
  uint32_t number = 7;
  // Missing carries ENOENT, and no failed read touches its output, as the two checks after it
  // show.
  SettingsResult result = key.ReadString("Absent", text);
  EXPECT_EQ(result.status, SettingsStatus::Missing);
  EXPECT_EQ(result.error, ENOENT);
  EXPECT_EQ(key.ReadNumber("Text", number).status, SettingsStatus::WrongType);
  EXPECT_EQ(key.ReadString("Number", text).status, SettingsStatus::WrongType);
  EXPECT_EQ(text, "unchanged");
  EXPECT_EQ(number, 7u);

  std::filesystem::remove(File());
  // The key was opened before the file became a directory, so the EISDIR shows the read goes back
  // to the file rather than using what the open loaded.
  std::filesystem::create_directory(File());  // unreadable as a file
  result = key.ReadNumber("Number", number);
  EXPECT_EQ(result.status, SettingsStatus::Failed);
  EXPECT_EQ(result.error, EISDIR);
}

TEST_F(SettingsStoreTest, ReadOnlyRootNeitherCreatesNorWrites) {
  SettingsKey key;
  // On a read-only root a missing key is reported as Missing, and no file is made.
  SettingsResult result = key.OpenOrCreate(MachineStore(), kKey);
  EXPECT_EQ(result.status, SettingsStatus::Missing);
  EXPECT_FALSE(std::filesystem::exists(File()));

  std::filesystem::create_directories(File().parent_path());
  // CR LF line ends are accepted on reading.
  WriteBytes(File(), "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\ZEV\\ZEVOrrinXfer]\r\n\"Language\"=dword:00000002\r\n");
  ASSERT_TRUE(key.OpenOrCreate(MachineStore(), kKey).Ok());
  uint32_t language = 0;
  ASSERT_TRUE(key.ReadNumber("Language", language).Ok());
  EXPECT_EQ(language, 2u);
  result = key.WriteNumber("Language", 3);
  EXPECT_EQ(result.status, SettingsStatus::Failed);
  // Writing through the read-only root fails with EACCES and leaves the file alone.
  EXPECT_EQ(result.error, EACCES);

  // The user root does not see the machine's values.
  SettingsKey user;
  ASSERT_TRUE(user.OpenOrCreate(UserStore(), kKey).Ok());
  // The user root sees only its own section, not the machine one.
  EXPECT_EQ(user.ReadNumber("Language", language).status, SettingsStatus::Missing);
}

TEST_F(SettingsStoreTest, StringCapacityCountsTheTerminator) {
  SettingsKey key;
  ASSERT_TRUE(key.OpenOrCreate(UserStore(), kKey).Ok());
  ASSERT_TRUE(key.WriteString("Fits", std::string(260, 'a')).Ok());
  ASSERT_TRUE(key.WriteString("TooLong", std::string(261, 'a')).Ok());
  std::string text;
  // The capacity counts the terminator, so 260 characters fit in 261 and 261 characters do not,
  // which gives ERANGE.
  EXPECT_TRUE(key.ReadString("Fits", text, 261).Ok());
  const SettingsResult result = key.ReadString("TooLong", text, 261);
  EXPECT_EQ(result.status, SettingsStatus::Failed);
  EXPECT_EQ(result.error, ERANGE);
  // The failed read leaves text as the earlier successful read filled it.
  EXPECT_EQ(text, std::string(260, 'a'));
}

TEST_F(SettingsStoreTest, MalformedFileIsReportedAndNeverOverwritten) {
  std::filesystem::create_directories(File().parent_path());
  // dword:zz is not hex, so the open fails with EINVAL and the file stays byte for byte as
  // written.
  const std::string damaged = "REGEDIT4\n[HKEY_CURRENT_USER\\Software\\ZEV\\ZEVOrrinXfer]\n\"Language\"=dword:zz\n";
  WriteBytes(File(), damaged);
  SettingsKey key;
  const SettingsResult result = key.OpenOrCreate(UserStore(), kKey);
  EXPECT_EQ(result.status, SettingsStatus::Failed);
  EXPECT_EQ(result.error, EINVAL);
  EXPECT_EQ(ReadBytes(File()), damaged);
}

TEST_F(SettingsStoreTest, OversizedFileIsRefused) {
  std::filesystem::create_directories(File().parent_path());
  // This file is 1048585 bytes; it is refused with EFBIG.
  WriteBytes(File(), "REGEDIT4\n" + std::string(1024 * 1024, ';'));
  SettingsKey key;
  const SettingsResult result = key.OpenOrCreate(UserStore(), kKey);
  EXPECT_EQ(result.status, SettingsStatus::Failed);
  EXPECT_EQ(result.error, EFBIG);
}

TEST_F(SettingsStoreTest, KeepsValuesOfOtherTypesAndRefusesLineBreaks) {
  std::filesystem::create_directories(File().parent_path());
  WriteBytes(File(),
             "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\ZEV\\ZEVOrrinXfer]\n"
             "@=\"default\"\n\"Blob\"=hex:01,02,\\\n  03\n");
  SettingsKey key;
  ASSERT_TRUE(key.OpenOrCreate(UserStore(), kKey).Ok());
  std::string text;
  EXPECT_EQ(key.ReadString("Blob", text).status, SettingsStatus::WrongType);
  // A line break inside a string is refused with EINVAL, and nothing is written for it.
  EXPECT_EQ(key.WriteString("Path", "a\nb").error, EINVAL);
  ASSERT_TRUE(key.WriteString("Path", "a").Ok());
  // The rewrite keeps @ and Blob, joins Blob's continued line onto one line, and appends Path
  // last.
  EXPECT_EQ(ReadBytes(File()),
            "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\ZEV\\ZEVOrrinXfer]\n"
            "@=\"default\"\n\"Blob\"=hex:01,02,03\n\"Path\"=\"a\"\n\n");
}

// Each writer re-reads the file under the lock, so concurrent writers from two
// processes keep each other's values.
TEST_F(SettingsStoreTest, TwoProcessesWritingKeepEveryValue) {
  // Each child writes 40 numbers under names W0_i or W1_i, so the two writers never share a name.
  constexpr int kValuesPerWriter = 40;
  pid_t children[2] = {};
  for (int writer = 0; writer < 2; ++writer) {
    children[writer] = ::fork();
    ASSERT_GE(children[writer], 0);
    if (children[writer] == 0) {
      SettingsKey key;
      bool ok = key.OpenOrCreate(UserStore(), kKey).Ok();
      for (int i = 0; ok && i < kValuesPerWriter; ++i)
        ok = key.WriteNumber("W" + std::to_string(writer) + "_" + std::to_string(i), static_cast<uint32_t>(i)).Ok();
      ::_exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Exit 0 means every one of the child's 40 writes reported Ok.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  SettingsKey key;
  ASSERT_TRUE(key.OpenOrCreate(UserStore(), kKey).Ok());
  for (int writer = 0; writer < 2; ++writer) {
    for (int i = 0; i < kValuesPerWriter; ++i) {
      // 999 is not among the written numbers, so a read that leaves value untouched would show up.
      uint32_t value = 999;
      const std::string name = "W" + std::to_string(writer) + "_" + std::to_string(i);
      ASSERT_TRUE(key.ReadNumber(name, value).Ok()) << name;
      EXPECT_EQ(value, static_cast<uint32_t>(i));
    }
  }
}

}  // namespace
}  // namespace tidewell
