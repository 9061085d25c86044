// Private working folders: one per transfer, never shared, never placed where
// another user could reach, and those of dead processes removed.
#include "platform/private_work_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/state_folder.h"
#include "tests/support/temp_folder.h"

namespace tidewell {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Points the state folder into a fresh folder (and hides HOME) for one test.
class StateEnvironment {
 public:
  // Both variables are saved before being changed, so the destructor can restore what was set and
  // unset what was not. HOME is removed so that no fallback can reach the real home.
  StateEnvironment() {
    Save("XDG_STATE_HOME", state_);
    Save("HOME", home_);
    setenv("XDG_STATE_HOME", root_.Path().c_str(), 1);
    unsetenv("HOME");
  }
  ~StateEnvironment() {
    Restore("XDG_STATE_HOME", state_);
    Restore("HOME", home_);
  }
  // The folder that PrivateWorkFolder places its per-transfer folders in, under the state root set
  // above.
  fs::path Root() const { return root_.Path() / "tidewell" / "temp"; }

 private:
  // Leaves value empty when the variable is unset, which Restore reads as a request to unset it
  // again.
  static void Save(const char* name, std::optional<std::string>& value) {
    if (const char* current = std::getenv(name)) value = current;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  TempFolder root_{"work-folder-test"};
  std::optional<std::string> state_;
  std::optional<std::string> home_;
};

// Uses lstat so that a symbolic link reports its own mode, not its target's. Only the permission
// and special bits are kept.
mode_t Permissions(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(PrivateWorkFolderTest, EachTransferGetsItsOwnPrivateFolderAndLeavesNothing) {
  StateEnvironment environment;
  PrivateWorkFolder first;
  PrivateWorkFolder second;
  // Create returns an empty optional on success and an errno value on failure, as the cases
  // further down check.
  ASSERT_FALSE(first.Create());
  ASSERT_FALSE(second.Create());
  EXPECT_NE(first.Path(), second.Path());
  EXPECT_EQ(first.Path().parent_path(), environment.Root());
  EXPECT_EQ(Permissions(first.Path()), 0700u);
  EXPECT_EQ(Permissions(environment.Root()), 0700u);
  // WorkFolder reports second, the folder created last.
  EXPECT_EQ(WorkFolder(), second.Path());
  std::ofstream(first.Path() / "data") << "mine";

  first.Remove();
  EXPECT_FALSE(fs::exists(first.Path()));
  EXPECT_TRUE(fs::exists(second.Path()));  // a living transfer's folder is never taken
  second.Remove();
  // Removing the last folder also removes the temp root that held the folders.
  EXPECT_FALSE(fs::exists(environment.Root()));
  EXPECT_TRUE(WorkFolder().empty());
}

TEST(PrivateWorkFolderTest, TheFolderOfADeadProcessGoesAtTheNextStart) {
  StateEnvironment environment;
  // Flushes stdio buffers before fork so that output buffered in the parent is not written twice.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Dies without clean-up, as a killed transfer would.
    static PrivateWorkFolder abandoned;
    if (abandoned.Create()) ::_exit(1);
    // _exit runs no destructors, so the folder and its file stay behind, as after a kill.
    std::ofstream(abandoned.Path() / "pb.vcf") << "someone's contacts";
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(std::distance(fs::directory_iterator(environment.Root()), fs::directory_iterator()), 1);

  PrivateWorkFolder next;
  ASSERT_FALSE(next.Create());
  // Still exactly one entry: Create removed the dead process's folder and made its own.
  EXPECT_EQ(std::distance(fs::directory_iterator(environment.Root()), fs::directory_iterator()), 1);
  EXPECT_TRUE(fs::exists(next.Path()));
}

TEST(PrivateWorkFolderTest, NoUsableStateFolderFailsWithTheReasonAndTouchesNothing) {
  struct Case {
    const char* name;
    std::function<void(const fs::path& root)> plant;
    int error;
  };
  // Each case plants something at the temp root before Create: a plain file, a link to the sibling
  // folder, or a folder open to all. Each must fail with its errno and leave both the planted
  // entry and the link target untouched.
  const Case cases[] = {
      {"plain file where the folder belongs", [](const fs::path& root) { std::ofstream(root) << "user's"; },
       ENOTDIR},
      {"symbolic link to another folder",
       [](const fs::path& root) { fs::create_directory_symlink(root.parent_path() / "elsewhere", root); },
       ENOTDIR},
      {"folder others may write into",
       [](const fs::path& root) {
         fs::create_directory(root);
         // fs::perms::all gives 0777, so other users may write into the folder.
         fs::permissions(root, fs::perms::all);
       },
       EPERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StateEnvironment environment;
    fs::create_directories(environment.Root().parent_path());
    fs::create_directories(environment.Root().parent_path() / "elsewhere");
    c.plant(environment.Root());
    PrivateWorkFolder folder;
    EXPECT_EQ(folder.Create().value(), c.error);
    EXPECT_FALSE(folder.IsCreated());
    // symlink_status checks the planted entry itself, so a link counts as present without being
    // followed.
    EXPECT_TRUE(fs::exists(fs::symlink_status(environment.Root())));
    EXPECT_TRUE(fs::is_empty(environment.Root().parent_path() / "elsewhere"));
  }
  StateEnvironment environment;
  unsetenv("XDG_STATE_HOME");  // and no HOME: no shared fallback folder
  PrivateWorkFolder folder;
  // With neither XDG_STATE_HOME nor HOME set there is no state folder, so Create fails with
  // ENOENT.
  EXPECT_EQ(folder.Create().value(), ENOENT);
}

}  // namespace
}  // namespace tidewell
