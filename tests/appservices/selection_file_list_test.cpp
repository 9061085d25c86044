/*
 * Tests CSelectionFileList, which owns the work file ~filelist.tmp in a given folder. Create makes
 * or truncates it, and Read parses each CRLF line into a FileListEntry and keeps the file open.
 * Update or Clear then rewrites it in place, keeping chosen lines and blanking the rest, and
 * closes it. Update and Clear therefore need a successful Read first and succeed once per Read.
 * ParseRecord's table fixes how a line splits and which indexes are valid; later tests cover write
 * failures under a size limit, UTF-8 bytes, long lists and the log.
 */
#include "app/services/selection_file_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>

#include "app/services/checker_result_codes.h"
#include "tests/support/case_name.h"
#include "log_capture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/file_size_limit.h"

namespace tidewell {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

struct ParseCase {
  const char* name;
  const char* line;
  int32_t index;
  const char* title;
  const char* itemName;
  const char* reason;  // non-empty: the line is rejected with this reason
};

class ParseRecordTest : public testing::TestWithParam<ParseCase> {};

// A line is title:name:index split at the last two colons, so the title may hold colons. The index
// must be decimal 0 to 2179; leading blanks and trailing text pass, while "00", letters and
// overflow are rejected.
TEST_P(ParseRecordTest, SplitsAtTheLastTwoColons) {
  CSelectionFileList list;
  const ParseCase& row = GetParam();
  if (std::string(row.reason).empty()) {
    const FileListEntry record = list.ParseRecord(row.line);
    EXPECT_EQ(record, (FileListEntry{row.index, false, row.title, row.itemName}));
  } else {
    try {
      list.ParseRecord(row.line);
      FAIL() << "accepted " << row.line;
    } catch (const CPropertyParseException& error) {
      EXPECT_EQ(error.Reason(), row.reason);
    }
  }
}

// Colons are sought from the end, with the last one reported as the 2nd and the one before it as
// the 1st. So title:1 lacks the 1st, and a line with no colon lacks the 2nd.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseRecordTest,
    testing::Values(ParseCase{"TitleKeepsItsColons", "A:B:C:12", 12, "A:B", "C", ""},
                    ParseCase{"ZeroWrittenAsZero", "Song:song.mp3:0", 0, "Song", "song.mp3", ""},
                    ParseCase{"DoubleZeroRejected", "Song:song.mp3:00", 0, "", "", "Invalid index in (Song:song.mp3:00)"},
                    ParseCase{"LettersRejected", "Song:song.mp3:abc", 0, "", "", "Invalid index in (Song:song.mp3:abc)"},
                    ParseCase{"TrailingTextIgnored", "Song:song.mp3:12abc", 12, "Song", "song.mp3", ""},
                    ParseCase{"LeadingBlanksAccepted", "t:n: 7", 7, "t", "n", ""},
                    ParseCase{"LargestIndex", "t:n:2179", 2179, "t", "n", ""},
                    ParseCase{"IndexLimitRejected", "t:n:2180", 0, "", "", "Invalid index in (t:n:2180)"},
                    ParseCase{"HugeIndexRejected", "t:n:99999999999999999999", 0, "", "",
                              "Invalid index in (t:n:99999999999999999999)"},
                    ParseCase{"EmptyTitleAndName", "::5", 5, "", "", ""},
                    ParseCase{"SingleColon", "title:1", 0, "", "", "1st colon is not found in (title:1)"},
                    ParseCase{"LeadingColonOnly", ":1", 0, "", "", "1st colon is not found in (:1)"},
                    ParseCase{"NoColon", "title", 0, "", "", "2nd colon is not found in (title)"},
                    ParseCase{"EmptyLine", "", 0, "", "", "2nd colon is not found in ()"}),
    test::CaseName());

class SelectionFileListTest : public testing::Test {
 protected:
  std::string Folder() const { return folder_.Path().string(); }
  // The fixed work file name the list uses inside Folder().
  std::filesystem::path WorkFile() const { return folder_.Path() / "~filelist.tmp"; }
  // A list as the engine writes it: four records.
  void WriteFourRecords() { WriteBytes(WorkFile(), "One:a.mp3:1\r\nTwo:b.mp3:2\r\nThree:c:d.mp3:3\r\nFour:e.mp3:4\r\n"); }

  TempFolder folder_;
  CSelectionFileList list_;
};

TEST_F(SelectionFileListTest, FullPathAddsOneSeparator) {
  // Exactly one separator joins folder and name, and an empty folder gives the bare name.
  EXPECT_EQ(list_.GetFullPath("/data/in"), "/data/in/~filelist.tmp");
  EXPECT_EQ(list_.GetFullPath("/data/in/"), "/data/in/~filelist.tmp");
  EXPECT_EQ(list_.GetFullPath(""), "~filelist.tmp");
}

TEST_F(SelectionFileListTest, CreateMakesAnEmptyFileAndTruncatesAnOldOne) {
  WriteBytes(WorkFile(), "left:over:1\r\n");
  EXPECT_EQ(list_.Create(Folder()), 0);
  EXPECT_EQ(ReadBytes(WorkFile()), "");
  // Create does not make missing folders.
  EXPECT_EQ(list_.Create(Folder() + "/missing"), UI_ERR_TMPFILE);
}

TEST_F(SelectionFileListTest, CreateDoesNotFollowALinkAtTheWorkFileName) {
  const std::filesystem::path target = folder_.Path() / "precious.txt";
  WriteBytes(target, "keep me");
  // A symlink already at the work file name makes Create fail without writing through it to the
  // target.
  std::filesystem::create_symlink(target, WorkFile());
  EXPECT_EQ(list_.Create(Folder()), UI_ERR_TMPFILE);
  EXPECT_EQ(ReadBytes(target), "keep me");
}

TEST_F(SelectionFileListTest, ReadParsesEveryLine) {
  WriteFourRecords();
  // Read replaces the vector's contents, and every parsed record has false in its second field.
  std::vector<FileListEntry> records = {{9, true, "stale", "stale"}};
  EXPECT_EQ(list_.Read(Folder(), records), 0);
  EXPECT_EQ(records, (std::vector<FileListEntry>{{1, false, "One", "a.mp3"},
                                                 {2, false, "Two", "b.mp3"},
                                                 {3, false, "Three:c", "d.mp3"},
                                                 {4, false, "Four", "e.mp3"}}));
}

TEST_F(SelectionFileListTest, ReadFailuresKeepWhatWasParsedBefore) {
  std::vector<FileListEntry> records;
  // No file, an empty file and a malformed third line all give UI_ERR_GETLIST; records keeps the
  // two lines parsed before the bad one.
  EXPECT_EQ(list_.Read(Folder(), records), UI_ERR_GETLIST);  // no file

  WriteBytes(WorkFile(), "");
  EXPECT_EQ(list_.Read(Folder(), records), UI_ERR_GETLIST);

  WriteBytes(WorkFile(), "One:a.mp3:1\r\nTwo:b.mp3:2\r\nbroken\r\nFour:e.mp3:4\r\n");
  EXPECT_EQ(list_.Read(Folder(), records), UI_ERR_GETLIST);
  EXPECT_EQ(records.size(), 2u);
}

TEST_F(SelectionFileListTest, UpdateKeepsTheChosenLinesAndBlanksTheRest) {
  WriteFourRecords();
  std::vector<FileListEntry> records;
  ASSERT_EQ(list_.Read(Folder(), records), 0);
  EXPECT_EQ(list_.Update({0, 2}), 0);
  EXPECT_EQ(ReadBytes(WorkFile()), "One:a.mp3:1\r\n\r\nThree:c:d.mp3:3\r\n\r\n");

  EXPECT_EQ(list_.Update({0}), UI_ERR_UPDATELIST);  // closed again
  EXPECT_EQ(list_.Read(Folder(), records), UI_ERR_GETLIST);  // blank lines do not parse
}

// The engine writes the handset's titles and names as UTF-8: whatever the
// script, a chosen line is written back exactly, so the engine fetches that
// very file.
TEST_F(SelectionFileListTest, Utf8TitlesAndNamesAreKeptExactly) {
  const std::string lines[] = {"\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1.jpg:\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1:1",
                               "\xE7\x9B\xB8\xE7\x89\x87.jpg:\xE7\x9B\xB8\xE7\x89\x87:2",
                               "\xF0\x9F\x99\x82.png:\xF0\x9F\x99\x82:3",
                               "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D \xD0\x9C\xD0\xB8\xD1\x80 Caf\xC3\xA9.mp3:x:4"};
  WriteBytes(WorkFile(), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3] + "\r\n");
  std::vector<FileListEntry> records;
  ASSERT_EQ(list_.Read(Folder(), records), 0);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(records[1].title, "\xE7\x9B\xB8\xE7\x89\x87.jpg");
  EXPECT_EQ(records[2].name, "\xF0\x9F\x99\x82");
  // Selecting every position must reproduce the file byte for byte.
  EXPECT_EQ(list_.Update({0, 1, 2, 3}), 0);
  EXPECT_EQ(ReadBytes(WorkFile()), lines[0] + "\r\n" + lines[1] + "\r\n" + lines[2] + "\r\n" + lines[3] + "\r\n");
}

TEST_F(SelectionFileListTest, UpdateReportsAFailedWrite) {
  WriteFourRecords();
  std::vector<FileListEntry> records;
  ASSERT_EQ(list_.Read(Folder(), records), 0);
  int result = 0;
  {
    // The first kept line fits; the next write does not.
    const test::FileSizeLimit limit(13);
    // The limit lets exactly the 13 bytes of One:a.mp3:1 plus CRLF be written; if it cannot be
    // set, the test stops here.
    ASSERT_TRUE(limit.Applied());
    result = list_.Update({0, 1, 2});
  }
  EXPECT_EQ(result, UI_ERR_UPDATELIST);
  // Update rewrote the file from the start, so only the first line remains and the old rest is
  // gone.
  EXPECT_EQ(ReadBytes(WorkFile()), "One:a.mp3:1\r\n");
}

TEST_F(SelectionFileListTest, ClearReportsAFailedWrite) {
  WriteFourRecords();
  std::vector<FileListEntry> records;
  ASSERT_EQ(list_.Read(Folder(), records), 0);
  int result = 0;
  {
    // Four blank lines need 8 bytes, more than the 3 allowed, so Clear fails.
    const test::FileSizeLimit limit(3);
    ASSERT_TRUE(limit.Applied());
    result = list_.Clear();
  }
  EXPECT_EQ(result, UI_ERR_UPDATELIST);
}

TEST_F(SelectionFileListTest, UpdateWithoutPositionsClears) {
  WriteFourRecords();
  std::vector<FileListEntry> records;
  ASSERT_EQ(list_.Read(Folder(), records), 0);
  EXPECT_EQ(list_.Update({}), 0);
  // An empty position list blanks every line, the same as Clear.
  EXPECT_EQ(ReadBytes(WorkFile()), "\r\n\r\n\r\n\r\n");
}

TEST_F(SelectionFileListTest, ClearBlanksEveryLine) {
  WriteFourRecords();
  std::vector<FileListEntry> records;
  ASSERT_EQ(list_.Read(Folder(), records), 0);
  EXPECT_EQ(list_.Clear(), 0);
  EXPECT_EQ(ReadBytes(WorkFile()), "\r\n\r\n\r\n\r\n");
  // Clear closes the file, so a second call fails like a second Update.
  EXPECT_EQ(list_.Clear(), UI_ERR_UPDATELIST);
}

TEST_F(SelectionFileListTest, UpdateAndClearNeedARead) {
  WriteFourRecords();
  // Without a Read no file is open, so both fail and the file stays as written.
  EXPECT_EQ(list_.Update({1}), UI_ERR_UPDATELIST);
  EXPECT_EQ(list_.Clear(), UI_ERR_UPDATELIST);
  EXPECT_EQ(ReadBytes(WorkFile()), "One:a.mp3:1\r\nTwo:b.mp3:2\r\nThree:c:d.mp3:3\r\nFour:e.mp3:4\r\n");
}

// Indexes repeat in long lists, so a list can hold more lines than the
// largest index; rows past the last chosen position stay unselected.
TEST_F(SelectionFileListTest, UpdateOfAListLongerThanTheLargestIndex) {
  std::string text;
  for (int i = 0; i < 2182; ++i) text += "t" + std::to_string(i) + ":n:" + std::to_string(i % 2179 + 1) + "\r\n";
  WriteBytes(WorkFile(), text);
  std::vector<FileListEntry> records;
  ASSERT_EQ(list_.Read(Folder(), records), 0);
  ASSERT_EQ(list_.Update({1}), 0);
  std::string expected = "\r\nt1:n:2\r\n";
  for (int i = 2; i < 2182; ++i) expected += "\r\n";
  EXPECT_EQ(ReadBytes(WorkFile()), expected);
}

TEST_F(SelectionFileListTest, DeleteRemovesTheFileAndToleratesItsAbsence) {
  WriteFourRecords();
  std::vector<FileListEntry> records;
  ASSERT_EQ(list_.Read(Folder(), records), 0);
  // Delete also drops the open file, so Clear now fails; the second Delete only leads to a warning
  // record with ENOENT, as the log test expects.
  list_.Delete(Folder());
  EXPECT_FALSE(std::filesystem::exists(WorkFile()));
  EXPECT_EQ(list_.Clear(), UI_ERR_UPDATELIST);  // the open file went with it
  list_.Delete(Folder());                          // nothing left to delete
}

TEST(SelectionFileListLog, RecordsEachStep) {
  TempFolder folder;
  LogCapture log(folder.Path());
  const std::string path = (folder.Path() / "~filelist.tmp").string();
  CSelectionFileList list;
  ASSERT_EQ(list.Create(folder.Path().string()), 0);
  WriteBytes(path, "A:a:1\r\nB:b:2\r\n");
  std::vector<FileListEntry> records;
  ASSERT_EQ(list.Read(folder.Path().string(), records), 0);
  // With two lines, Update({1}) keeps B:b:2 and blanks A:a:1; the log shows each line end as
  // <CR><LF>.
  ASSERT_EQ(list.Update({1}), 0);
  list.Delete(folder.Path().string());
  list.Delete(folder.Path().string());
  EXPECT_TRUE(log.Contains({
      R"r(Debug,U,CSelectionFileList,Create,"Starts")r",
      "Debug,U,CSelectionFileList,_GetFullPath,\"Returns " + path + "\"",
      "Debug,U,CSelectionFileList,Create,\"~filelist.tmp in " + folder.Path().string() + " is created successfully.\"",
      "Debug,U,CSelectionFileList,Read,\"Start to read " + path + ".\"",
      R"r(Debug,U,CSelectionFileList,_ParseRecord,"Starts parsing (A:a:1)")r",
      R"r(Debug,U,CSelectionFileList,_ParseRecord,"Reads successfully. index:1 Title=A Name=a")r",
      R"r(Debug,U,CSelectionFileList,Update,"1 files are selected.")r",
      R"r(Debug,U,CSelectionFileList,_PrepareToUpdate,"Returns 2")r",
      R"r(Debug,U,CSelectionFileList,Update,"Record 0000 is NOT selected. [<CR><LF>]")r",
      R"r(Debug,U,CSelectionFileList,Update,"Record 0001 is     selected. [B:b:2<CR><LF>]")r",
      R"r(Debug,U,CSelectionFileList,Update,"~filelist.tmp is updated successfully.")r",
      "Warning,U,CSelectionFileList,Delete,\"File exception occured. code=" + std::to_string(ENOENT) + "\"",
  }));
}

}  // namespace
}  // namespace tidewell
