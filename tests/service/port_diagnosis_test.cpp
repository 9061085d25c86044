/*
 * Tests DiagnosePort, which takes a device path, a PortUser and a folder laid out like /proc. It
 * reports whether that user may open the port, whether the user is in the file's group, which
 * group that is, and which other processes hold the port open. The fixture creates an empty device
 * file and a user whose uid and gid are 1000 above the file's owner and group, so only the group
 * and other mode bits apply to that user. AddProcess adds comm and fd entries under the process
 * folder, and DiagnosePort reads these to find holders. An optional last argument names a pid that
 * is left out of the holders.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "service/port_diagnosis.h"
#include "service_test_support.h"

namespace tidewell::service {
namespace {

using testing::TempFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

// A device file and a /proc tree, looked at as a user who does not own the
// file, so that the mode bits decide whatever user runs the test.
class PortDiagnosis : public ::testing::Test {
 protected:
  PortDiagnosis() {
    // The file has to exist first so that stat has an owner and group to read.
    WriteBytes(device_, "");
    ::chmod(device_.c_str(), 0660);
    // The stranger's ids are offset from both the owner and the group of the new file, so neither
    // one matches.
    struct stat status {};
    ::stat(device_.c_str(), &status);
    fileGroup_ = status.st_gid;
    stranger_.uid = status.st_uid + 1000;
    stranger_.gid = status.st_gid + 1000;
    fs::create_directories(proc_);
  }

  // fd 0 points somewhere else and fd 3 points at openFile, so only a link that resolves to the
  // device makes a process a holder.
  void AddProcess(int pid, const std::string& command, const fs::path& openFile) {
    const fs::path dir = proc_ / std::to_string(pid);
    fs::create_directories(dir / "fd");
    WriteBytes(dir / "comm", command + "\n");
    fs::create_symlink("/dev/null", dir / "fd" / "0");
    fs::create_symlink(openFile, dir / "fd" / "3");
  }

  TempFolder folder_;
  fs::path device_ = folder_.Path() / "ttyACM0";
  fs::path proc_ = folder_.Path() / "proc";
  gid_t fileGroup_ = 0;
  PortUser stranger_;
};

TEST_F(PortDiagnosis, UserOutsideTheGroupMayNotOpenAndIsToldWhichGroup) {
  // Mode 0660 gives other users nothing, and the stranger is neither the owner nor a member, so
  // the result is EACCES with the name of the group to join.
  const PortAccess access = DiagnosePort(device_.string(), stranger_, proc_);
  EXPECT_EQ(access.error, EACCES);
  EXPECT_FALSE(access.mayOpen);
  EXPECT_FALSE(access.userInGroup);
  ASSERT_FALSE(access.group.empty());
}

TEST_F(PortDiagnosis, GroupMemberMayOpenUnlessTheGroupLacksWrite) {
  PortUser member = stranger_;
  // Membership is taken from PortUser::groups, not from the groups of the process running the
  // test.
  member.groups = {fileGroup_};
  PortAccess access = DiagnosePort(device_.string(), member, proc_);
  EXPECT_TRUE(access.mayOpen);
  EXPECT_TRUE(access.userInGroup);
  EXPECT_EQ(access.error, 0);

  ::chmod(device_.c_str(), 0640);
  // After chmod to 0640 the group can only read, and opening the port also needs write, so the
  // member is refused while still counted as in the group.
  access = DiagnosePort(device_.string(), member, proc_);
  EXPECT_FALSE(access.mayOpen);
  EXPECT_EQ(access.error, EACCES);
  EXPECT_TRUE(access.userInGroup);
}

TEST_F(PortDiagnosis, HoldersAreFoundAndModemManagerIsNamed) {
  PortUser member = stranger_;
  member.groups = {fileGroup_};
  AddProcess(812, "ModemManager", device_);
  AddProcess(900, "bash", folder_.Path() / "other-file");
  AddProcess(77, "self", device_);
  // Pid 77 holds the device but is passed as the pid to ignore, and pid 900 holds a different
  // file, so 812 is the only holder and the result is EBUSY.
  const PortAccess access = DiagnosePort(device_.string(), member, proc_, 77);
  EXPECT_EQ(access.error, EBUSY);
  ASSERT_EQ(access.holders.size(), 1u);
  EXPECT_EQ(access.holders[0].pid, 812);
  EXPECT_EQ(access.holders[0].command, "ModemManager");
}

TEST_F(PortDiagnosis, AnyOtherHolderIsNamed) {
  AddProcess(4242, "minicom", device_);
  PortUser member = stranger_;
  member.groups = {fileGroup_};
  // A holder with any command name still turns an open that would be allowed into EBUSY.
  const PortAccess access = DiagnosePort(device_.string(), member, proc_);
  EXPECT_EQ(access.error, EBUSY);
  ASSERT_EQ(access.holders.size(), 1u);
  EXPECT_EQ(access.holders[0].pid, 4242);
  EXPECT_EQ(access.holders[0].command, "minicom");
}

TEST_F(PortDiagnosis, VanishedPortIsNotThere) {
  const std::string gone = (folder_.Path() / "ttyACM9").string();
  // A path with no file behind it gives ENOENT and mayOpen false.
  const PortAccess access = DiagnosePort(gone, stranger_, proc_);
  EXPECT_EQ(access.error, ENOENT);
  EXPECT_FALSE(access.mayOpen);
}

}  // namespace
}  // namespace tidewell::service
