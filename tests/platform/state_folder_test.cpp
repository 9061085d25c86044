// The state folder holds the log (with the transfer password) and the lock:
// without a folder from the environment it is the account's home, and only
// then a folder of this user under the temporary folder, never one another
// user could have made or reached first.
#include "platform/state_folder.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/temp_folder.h"

namespace tidewell {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;

// Sets (or, for nullptr, removes) one environment variable for one scope.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* current = std::getenv(name)) saved_ = current;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

// What the password database says, read here without the code under test.
fs::path HomeInPasswordDatabase() {
  const passwd* entry = ::getpwuid(::getuid());
  if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') return {};
  return fs::is_directory(entry->pw_dir) ? fs::path(entry->pw_dir) : fs::path();
}

fs::path OwnTempFolderIn(const fs::path& root) { return root / ("tidewell-" + std::to_string(::geteuid())); }

mode_t Permissions(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0);
  return info.st_mode & 07777;
}

TEST(StateFolderTest, TheEnvironmentFirstThenTheAccountsHome) {
  TempFolder temp("state-folder-test");
  std::error_code reason;
  {
    ScopedVariable state("XDG_STATE_HOME", "/xdg/state");
    ScopedVariable home("HOME", "/home/someone");
    EXPECT_EQ(StateFolderUnder(temp.Path(), reason), fs::path("/xdg/state/tidewell"));
  }
  {
    ScopedVariable state("XDG_STATE_HOME", "relative/state");  // ignored, as XDG asks
    ScopedVariable home("HOME", "/home/someone");
    EXPECT_EQ(StateFolderUnder(temp.Path(), reason), fs::path("/home/someone/.local/state/tidewell"));
  }
  ScopedVariable state("XDG_STATE_HOME", nullptr);
  ScopedVariable home("HOME", nullptr);
  const fs::path account = HomeInPasswordDatabase();
  EXPECT_EQ(AccountHome(), account);
  // A process without an entry (an unnamed container uid) gets its private folder.
  const fs::path expected = account.empty() ? OwnTempFolderIn(temp.Path()) : account / ".local/state/tidewell";
  EXPECT_EQ(StateFolderUnder(temp.Path(), reason), expected);
  EXPECT_FALSE(reason);
  EXPECT_EQ(fs::is_empty(temp.Path()), !account.empty());  // nothing made in the temporary folder
}

struct TempFolderCase {
  const char* name;
  // Prepares tempRoot/tidewell-<uid> before the lookup, as another user might.
  std::function<void(const fs::path& folder, const fs::path& elsewhere)> plant;
  int error;  // 0: the folder is used
};

void PrintTo(const TempFolderCase& row, std::ostream* out) { *out << row.name; }

void MakeFolder(const fs::path& folder, fs::perms permissions) {
  fs::create_directory(folder);
  fs::permissions(folder, permissions);
}

// Rows whose owner is another user need root to make; an ordinary user checks
// the same refusal through the links and open folders.
std::vector<TempFolderCase> TempFolderCases() {
  std::vector<TempFolderCase> cases = {
      {"MissingIsCreatedPrivate", [](const fs::path&, const fs::path&) {}, 0},
      {"OwnPrivateFolder",
       [](const fs::path& folder, const fs::path&) {
         MakeFolder(folder, fs::perms::owner_all);
         std::ofstream(folder / "Xfer_Log.csv") << "earlier records";
       },
       0},
      {"OwnFolderOthersMayOnlyRead",
       [](const fs::path& folder, const fs::path&) {
         MakeFolder(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
       },
       0},
      {"FolderEveryoneMayWrite", [](const fs::path& folder, const fs::path&) { MakeFolder(folder, fs::perms::all); },
       EPERM},
      {"FolderTheGroupMayWrite",
       [](const fs::path& folder, const fs::path&) {
         MakeFolder(folder, fs::perms::owner_all | fs::perms::group_all);
       },
       EPERM},
      {"SymbolicLinkToAPrivateFolder",
       [](const fs::path& folder, const fs::path& elsewhere) {
         MakeFolder(elsewhere, fs::perms::owner_all);
         fs::create_directory_symlink(elsewhere, folder);
       },
       ENOTDIR},
      {"SymbolicLinkToNothingYet",
       [](const fs::path& folder, const fs::path& elsewhere) { fs::create_directory_symlink(elsewhere, folder); },
       ENOTDIR},
      {"PlainFile", [](const fs::path& folder, const fs::path&) { std::ofstream(folder) << "planted"; }, ENOTDIR},
  };
  if (::geteuid() == 0) {
    cases.push_back({"PrivateFolderOfAnotherUser",
                     [](const fs::path& folder, const fs::path&) {
                       constexpr uid_t kOtherUser = 65534;
                       MakeFolder(folder, fs::perms::owner_all);
                       ASSERT_EQ(::chown(folder.c_str(), kOtherUser, kOtherUser), 0);
                     },
                     EPERM});
  }
  return cases;
}

class PrivateTempStateFolderTest : public testing::TestWithParam<TempFolderCase> {};

TEST_P(PrivateTempStateFolderTest, UsesOnlyARealFolderOfThisUserNoOneElseMayWrite) {
  TempFolder temp("state-folder-test");
  const fs::path folder = OwnTempFolderIn(temp.Path());
  const fs::path elsewhere = temp.Path() / "elsewhere";
  GetParam().plant(folder, elsewhere);
  const bool planted = fs::exists(fs::symlink_status(folder));

  std::error_code reason;
  const fs::path found = PrivateTempStateFolder(temp.Path(), reason);
  EXPECT_EQ(reason.value(), GetParam().error) << reason.message();
  if (GetParam().error == 0) {
    EXPECT_EQ(found, folder);
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(folder)));
    if (!planted) {
      EXPECT_EQ(Permissions(folder), 0700u);
    }
    return;
  }
  EXPECT_TRUE(found.empty());
  // Refused, never removed, and nothing made where a link points.
  EXPECT_EQ(fs::exists(fs::symlink_status(folder)), planted);
  EXPECT_TRUE(!fs::exists(elsewhere) || fs::is_empty(elsewhere));
}

INSTANTIATE_TEST_SUITE_P(Planted, PrivateTempStateFolderTest, testing::ValuesIn(TempFolderCases()),
                         test::CaseName());

TEST(PrivateTempStateFolderTest, NoTemporaryFolderMeansNoFolder) {
  std::error_code reason;
  EXPECT_TRUE(PrivateTempStateFolder({}, reason).empty());
  EXPECT_EQ(reason.value(), ENOENT);
}

}  // namespace
}  // namespace tidewell
