// The file-system notions the dialogs and workflows rely on: hidden files,
// network locations and the documents folder.
#include <gtest/gtest.h>
#include <linux/magic.h>

#include <fstream>

#include "tests/support/case_name.h"
#include "platform/documents_folder.h"
#include "platform/file_status.h"
#include "platform/folder_search.h"
#include "platform/network_path.h"
#include "tests/support/fixture_tree.h"
#include "tests/support/temp_folder.h"

namespace tidewell {
namespace {

using test::MakeFile;
using test::TempFolder;

TEST(HiddenFileTest, NamesStartingWithADotAreHidden) {
  EXPECT_TRUE(IsHiddenName(".profile"));
  EXPECT_TRUE(IsHiddenName("._photo.jpg"));
  EXPECT_FALSE(IsHiddenName("photo.jpg"));
  // The entries . and .. are not hidden even though they start with a dot, and neither is the
  // empty name.
  EXPECT_FALSE(IsHiddenName("."));
  EXPECT_FALSE(IsHiddenName(".."));
  EXPECT_FALSE(IsHiddenName(""));
  // IsHiddenFile looks at the last path component only, so a dotted parent folder does not hide
  // the file inside it.
  EXPECT_TRUE(IsHiddenFile("/home/u/.cache"));
  EXPECT_FALSE(IsHiddenFile("/home/.u/file"));
}

// Marks folders with a trailing slash, so one list comparison checks both the names and which
// entries are folders.
std::vector<std::string> Names(const std::vector<FolderEntry>& entries) {
  std::vector<std::string> names;
  for (const FolderEntry& entry : entries) names.push_back(entry.name + (entry.isFolder ? "/" : ""));
  return names;
}

TEST(FolderSearchTest, MatchesExtensionsIgnoringCaseInAFixedOrder) {
  TempFolder folder;
  for (const char* name : {"b.JPG", "A.jpg", "a.jpeg", "c.jpg.txt", ".jpg", "x.jpe"}) MakeFile(folder.Path() / name);
  std::filesystem::create_directories(folder.Path() / "Trip.jpg");
  std::vector<FolderEntry> entries;
  ASSERT_EQ(FindByExtension(folder.Path(), ".jpg", entries), 0);
  // The extension must end the name and match regardless of case, so a.jpeg, c.jpg.txt and x.jpe
  // are left out. The bare name .jpg and the folder Trip.jpg both count. The expected order is not
  // byte order, which would place Trip.jpg before b.JPG.
  EXPECT_EQ(Names(entries), (std::vector<std::string>{".jpg", "A.jpg", "b.JPG", "Trip.jpg/"}));
  // The pattern .* matches all seven entries: the six files and the folder.
  ASSERT_EQ(FindByExtension(folder.Path(), ".*", entries), 0);
  EXPECT_EQ(entries.size(), 7u);

  // A missing folder returns ENOENT and empties the vector, although it held seven entries from
  // the previous call.
  EXPECT_EQ(FindByExtension(folder.Path() / "missing", ".jpg", entries), ENOENT);
  EXPECT_TRUE(entries.empty());
  // Listing a plain file as a folder returns ENOTDIR.
  EXPECT_EQ(ListFolder(folder.Path() / "x.jpe", entries), ENOTDIR);
}

struct FileSystemCase {
  const char* name;
  // File-system magic number from linux/magic.h.
  uint64_t type;
  // Mount type as written in the mount table; FUSE types carry their driver after "fuse.".
  const char* mountType;
  bool network;
};

class NetworkFileSystemTest : public testing::TestWithParam<FileSystemCase> {};

TEST_P(NetworkFileSystemTest, ClassifiesTheMount) {
  EXPECT_EQ(IsNetworkFileSystem(GetParam().type, GetParam().mountType), GetParam().network);
}

// The FUSE magic alone decides nothing. The same number counts as network for sshfs and
// gvfsd-fuse, but as local for ntfs-3g and for an empty mount type.
INSTANTIATE_TEST_SUITE_P(Mounts, NetworkFileSystemTest,
                         testing::Values(FileSystemCase{"Nfs", NFS_SUPER_MAGIC, "nfs4", true},
                                         FileSystemCase{"Cifs", CIFS_SUPER_MAGIC, "cifs", true},
                                         FileSystemCase{"Smb2", SMB2_SUPER_MAGIC, "smb3", true},
                                         FileSystemCase{"Ext4", EXT4_SUPER_MAGIC, "ext4", false},
                                         FileSystemCase{"Tmpfs", TMPFS_MAGIC, "tmpfs", false},
                                         FileSystemCase{"Sshfs", FUSE_SUPER_MAGIC, "fuse.sshfs", true},
                                         FileSystemCase{"Gvfs", FUSE_SUPER_MAGIC, "fuse.gvfsd-fuse", true},
                                         FileSystemCase{"LocalFuse", FUSE_SUPER_MAGIC, "fuse.ntfs-3g", false},
                                         FileSystemCase{"UnknownFuse", FUSE_SUPER_MAGIC, "", false}),
                         test::CaseName());

TEST(NetworkPathTest, FindsTheInnermostMountInTheTable) {
  TempFolder folder;
  const std::filesystem::path table = folder.Path() / "mountinfo";
  // Lines follow the mountinfo layout: the mount point is the fifth field with spaces written as
  // \040, and the type follows the lone '-' separator.
  std::ofstream(table) << "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                          "40 22 0:50 / /home/u/remote\\040box rw,nosuid - fuse.sshfs u@box: rw\n"
                          "41 40 0:51 / /home/u/remote\\040box/inner rw - tmpfs none rw\n";
  EXPECT_EQ(MountTypeOf("/home/u/remote box/docs", table), "fuse.sshfs");
  EXPECT_EQ(MountTypeOf("/home/u/remote box/inner/x", table), "tmpfs");
  // The deepest mount point that prefixes the path by whole components wins. "remote boxes" only
  // shares characters with "remote box", so it falls back to the root mount.
  EXPECT_EQ(MountTypeOf("/home/u/remote boxes", table), "ext4");
  // A table that cannot be read yields an empty type.
  EXPECT_EQ(MountTypeOf("/x", folder.Path() / "missing"), "");
}

TEST(NetworkPathTest, GvfsFolderAndLocalFolders) {
  TempFolder folder;
  NetworkPathProbe probe;
  probe.gvfsFolder = folder.Path() / "gvfs";
  std::filesystem::create_directories(probe.gvfsFolder / "smb-share:server=nas,share=photos");
  EXPECT_TRUE(IsNetworkPath(probe.gvfsFolder / "smb-share:server=nas,share=photos", probe));
  // Any path below the gvfs folder counts as network, even one not yet created.
  EXPECT_TRUE(IsNetworkPath(probe.gvfsFolder / "smb-share:server=nas,share=photos" / "not yet made", probe));
  std::filesystem::create_directories(folder.Path() / "gvfs2");
  // A sibling whose name merely starts with gvfs is not under the gvfs folder, and neither is the
  // parent folder.
  EXPECT_FALSE(IsNetworkPath(folder.Path() / "gvfs2", probe));
  EXPECT_FALSE(IsNetworkPath(folder.Path(), probe));
}

class DocumentsFolderTest : public testing::Test {
 protected:
  // Writes user-dirs.dirs in the xdg-user-dirs layout. The documents entry is given verbatim, so
  // tests can use either $HOME or an absolute path.
  void WriteUserDirs(const std::string& documents) {
    std::filesystem::create_directories(config_);
    std::ofstream(config_ / "user-dirs.dirs") << "# written by xdg-user-dirs-update\n"
                                                 "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                                                 "XDG_DOCUMENTS_DIR=\"" << documents << "\"\n";
  }

  TempFolder folder_;
  std::filesystem::path home_ = folder_.Path() / "home";
  std::filesystem::path config_ = folder_.Path() / "home" / ".config";
};

TEST_F(DocumentsFolderTest, UsesTheConfiguredFolderWhenItExists) {
  WriteUserDirs("$HOME/Dokumente");
  EXPECT_EQ(DocumentsFolderIn(config_, home_), home_);  // configured but missing
  std::filesystem::create_directories(home_ / "Dokumente");
  // Once the folder exists, $HOME is replaced by the home passed to DocumentsFolderIn, since home_
  // lies inside the temporary folder.
  EXPECT_EQ(DocumentsFolderIn(config_, home_), home_ / "Dokumente");

  const std::filesystem::path elsewhere = folder_.Path() / "data" / "docs";
  std::filesystem::create_directories(elsewhere);
  WriteUserDirs(elsewhere.string());
  // An absolute entry is used as written.
  EXPECT_EQ(DocumentsFolderIn(config_, home_), elsewhere);
}

TEST_F(DocumentsFolderTest, FallsBackToHome) {
  EXPECT_EQ(DocumentsFolderIn(config_, home_), home_);  // no user-dirs.dirs
  WriteUserDirs("$HOME/");
  // An entry naming the home folder itself also yields home_, without keeping the trailing slash.
  EXPECT_EQ(DocumentsFolderIn(config_, home_), home_);
}

}  // namespace
}  // namespace tidewell
