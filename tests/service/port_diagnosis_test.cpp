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
    WriteBytes(device_, "");
    ::chmod(device_.c_str(), 0660);
    struct stat status {};
    ::stat(device_.c_str(), &status);
    fileGroup_ = status.st_gid;
    stranger_.uid = status.st_uid + 1000;
    stranger_.gid = status.st_gid + 1000;
    fs::create_directories(proc_);
  }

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
  const PortAccess access = DiagnosePort(device_.string(), stranger_, proc_);
  EXPECT_EQ(access.error, EACCES);
  EXPECT_FALSE(access.mayOpen);
  EXPECT_FALSE(access.userInGroup);
  ASSERT_FALSE(access.group.empty());
  const std::string text = ExplainPortError(EACCES, device_.string(), access);
  EXPECT_NE(text.find("\"" + access.group + "\""), std::string::npos) << text;
  EXPECT_NE(text.find("usermod -aG " + access.group), std::string::npos) << text;
}

TEST_F(PortDiagnosis, GroupMemberMayOpenUnlessTheGroupLacksWrite) {
  PortUser member = stranger_;
  member.groups = {fileGroup_};
  PortAccess access = DiagnosePort(device_.string(), member, proc_);
  EXPECT_TRUE(access.mayOpen);
  EXPECT_TRUE(access.userInGroup);
  EXPECT_EQ(access.error, 0);

  ::chmod(device_.c_str(), 0640);
  access = DiagnosePort(device_.string(), member, proc_);
  EXPECT_FALSE(access.mayOpen);
  EXPECT_EQ(access.error, EACCES);
  EXPECT_NE(ExplainPortError(EACCES, device_.string(), access).find("permissions"), std::string::npos);
}

TEST_F(PortDiagnosis, HoldersAreFoundAndModemManagerIsNamed) {
  PortUser member = stranger_;
  member.groups = {fileGroup_};
  AddProcess(812, "ModemManager", device_);
  AddProcess(900, "bash", folder_.Path() / "other-file");
  AddProcess(77, "self", device_);
  const PortAccess access = DiagnosePort(device_.string(), member, proc_, 77);
  EXPECT_EQ(access.error, EBUSY);
  ASSERT_EQ(access.holders.size(), 1u);
  EXPECT_EQ(access.holders[0].pid, 812);
  EXPECT_EQ(access.holders[0].command, "ModemManager");
  const std::string text = ExplainPortError(EBUSY, device_.string(), access);
  EXPECT_NE(text.find("ModemManager (process 812)"), std::string::npos) << text;
  EXPECT_NE(text.find("systemctl stop ModemManager"), std::string::npos) << text;
}

TEST_F(PortDiagnosis, OtherHolderIsNamedWithoutTheModemManagerAdvice) {
  AddProcess(4242, "minicom", device_);
  PortUser member = stranger_;
  member.groups = {fileGroup_};
  const PortAccess access = DiagnosePort(device_.string(), member, proc_);
  const std::string text = ExplainPortError(EBUSY, device_.string(), access);
  EXPECT_NE(text.find("minicom (process 4242)"), std::string::npos) << text;
  EXPECT_EQ(text.find("systemctl"), std::string::npos) << text;
}

TEST_F(PortDiagnosis, VanishedPortSaysSoAndPointsToTheList) {
  const std::string gone = (folder_.Path() / "ttyACM9").string();
  const PortAccess access = DiagnosePort(gone, stranger_, proc_);
  EXPECT_EQ(access.error, ENOENT);
  EXPECT_FALSE(access.mayOpen);
  EXPECT_NE(ExplainPortError(ENOENT, gone, access).find("tidewell-cli ports"), std::string::npos);
}

TEST_F(PortDiagnosis, AnyOtherErrorKeepsTheSystemText) {
  const std::string text = ExplainPortError(EIO, device_.string(), PortAccess{});
  EXPECT_NE(text.find(device_.string()), std::string::npos);
  EXPECT_NE(text.find("error"), std::string::npos) << text;  // "Input/output error"
}

}  // namespace
}  // namespace tidewell::service
