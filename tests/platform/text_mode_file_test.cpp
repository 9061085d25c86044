/*
 * Tests the conversion between Unix and Windows line ends and TextModeFile, which writes files
 * with CR LF ends and reads them back as lines. A file is opened in Read, Write or CreateNew mode,
 * and after a failure Error holds the errno.
 */
#include "platform/text_mode_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace tidewell {
namespace {

using test::ReadBytes;

class TextModeFileTest : public testing::Test {
 protected:
  const std::filesystem::path& Folder() const { return folder_.Path(); }
  test::TempFolder folder_{"tidewell-textmode"};
};

TEST(WindowsTextTest, TranslatesLineEndsBothWays) {
  EXPECT_EQ(EncodeWindowsText("a\nb\n"), "a\r\nb\r\n");
  // Only a LF becomes CR LF; a CR already before it is kept, so "\r\n" becomes "\r\r\n".
  EXPECT_EQ(EncodeWindowsText("a\r\n"), "a\r\r\n");  // as Windows text mode writes it
  // Only a CR LF pair becomes LF; a bare CR, even the last byte, survives, so decoding an encoded
  // text gives it back unchanged.
  EXPECT_EQ(DecodeWindowsText("a\r\nb\rc\r"), "a\nb\rc\r");
  EXPECT_EQ(DecodeWindowsText(EncodeWindowsText("x\ny\rz\n")), "x\ny\rz\n");
}

TEST_F(TextModeFileTest, WritesCrLfAndReadsLinesBack) {
  const auto path = Folder() / "card.vcf";
  TextModeFile out;
  ASSERT_TRUE(out.Open(path, TextModeFile::Mode::Write));
  ASSERT_TRUE(out.Write("BEGIN:VCARD\nEND:VCARD\n"));
  ASSERT_TRUE(out.Close());
  EXPECT_EQ(ReadBytes(path), "BEGIN:VCARD\r\nEND:VCARD\r\n");

  TextModeFile in;
  ASSERT_TRUE(in.Open(path, TextModeFile::Mode::Read));
  // 24 bytes on disk: "BEGIN:VCARD" is 11 characters and "END:VCARD" 9, each followed by CR LF, so
  // 13 + 11.
  EXPECT_EQ(in.SizeOnDisk(), 24);
  std::string line;
  ASSERT_TRUE(in.GetLine(line, 100));
  EXPECT_EQ(line, "BEGIN:VCARD\n");
  // A limit of 6 yields 5 characters, one place being kept for a terminator; the rest of the line
  // comes with the next call.
  ASSERT_TRUE(in.GetLine(line, 6));  // cut like fgets: 5 characters
  EXPECT_EQ(line, "END:V");
  ASSERT_TRUE(in.GetLine(line, 100));
  EXPECT_EQ(line, "CARD\n");
  // At the end GetLine returns false while Error stays 0, which tells end of file apart from a
  // failure.
  EXPECT_FALSE(in.GetLine(line, 100));
  EXPECT_EQ(in.Error(), 0);
}

TEST_F(TextModeFileTest, CreateNewRefusesExistingFilesAndLinks) {
  const auto taken = Folder() / "taken.txt";
  std::ofstream(taken) << "keep";
  std::filesystem::create_symlink(Folder() / "elsewhere.txt", Folder() / "link.txt");

  TextModeFile file;
  EXPECT_FALSE(file.Open(taken, TextModeFile::Mode::CreateNew));
  EXPECT_EQ(file.Error(), EEXIST);
  // CreateNew also refuses a symbolic link whose target does not exist, and makes nothing at the
  // target.
  EXPECT_FALSE(file.Open(Folder() / "link.txt", TextModeFile::Mode::CreateNew));
  EXPECT_FALSE(std::filesystem::exists(Folder() / "elsewhere.txt"));
  EXPECT_EQ(ReadBytes(taken), "keep");
}

TEST_F(TextModeFileTest, OpenReportsSystemError) {
  TextModeFile file;
  EXPECT_FALSE(file.Open(Folder() / "missing.txt", TextModeFile::Mode::Read));
  EXPECT_EQ(file.Error(), ENOENT);
}

}  // namespace
}  // namespace tidewell
