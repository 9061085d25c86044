// The engine's own files: a symbolic link planted at a name the engine writes
// never leads it to write anywhere else.
#include "engine/local_file.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace wirelet {
namespace {

namespace fs = std::filesystem;
using tidewell::test::ReadBytes;
using tidewell::test::TempFolder;
using tidewell::test::WriteBytes;

// Views the string's bytes as the span Append takes, without copying; the temporaries passed below
// live until Append returns.
std::span<const uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Plants a symbolic link from the written name to a victim file, then opens that name in each
// writing mode.
TEST(LocalFileTest, WritesNeverFollowAPlantedLink) {
  struct Case {
    const char* name;
    LocalFile::Mode mode;
    bool opens;  // a new file replaces the link; appending refuses it
  };
  for (const Case& c : {Case{"create", LocalFile::Mode::Create, true},
                        Case{"open or create", LocalFile::Mode::OpenOrCreate, false}}) {
    SCOPED_TRACE(c.name);
    // A fresh folder per case, so the second mode never sees the first case's regular file.
    TempFolder folder;
    const fs::path victim = folder.Path() / "victim";
    const fs::path name = folder.Path() / "pb.vcf";
    WriteBytes(victim, "precious");
    fs::create_symlink(victim, name);
    LocalFile file;
    EXPECT_EQ(file.Open(name.string(), c.mode), c.opens);
    if (c.opens) {
      EXPECT_TRUE(file.Append(Bytes("received")));
      EXPECT_TRUE(file.Close());
      EXPECT_FALSE(fs::is_symlink(name));
      EXPECT_EQ(ReadBytes(name), "received");
    } else {
      EXPECT_EQ(file.Error(), ELOOP);
    }
    EXPECT_EQ(ReadBytes(victim), "precious");
  }
}

// Create discards the existing 'old' while OpenOrCreate keeps the contents and writes at their
// end, so the two sessions leave 'new+more'.
TEST(LocalFileTest, CreateStartsEmptyAndOpenOrCreateAppends) {
  TempFolder folder;
  const fs::path name = folder.Path() / "data";
  WriteBytes(name, "old");
  LocalFile file;
  ASSERT_TRUE(file.Open(name.string(), LocalFile::Mode::Create));
  ASSERT_TRUE(file.Append(Bytes("new")));
  ASSERT_TRUE(file.Close());
  ASSERT_TRUE(file.Open(name.string(), LocalFile::Mode::OpenOrCreate));
  ASSERT_TRUE(file.Append(Bytes("+more")));
  ASSERT_TRUE(file.Close());
  EXPECT_EQ(ReadBytes(name), "new+more");
}

}  // namespace
}  // namespace wirelet
