/*
 * Tests the pieces that split backup files into records: RecordCounter counting a terminator
 * across fed pieces, RecordFinder measuring successive records of a kind in a file read through
 * LocalFile, and TemporaryRecordPath choosing a free temporary name. RecordFolder writes each
 * input to disk so the finder reads a real file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/engine_state.h"
#include "engine/object_sender.h"
#include "engine/record_counter.h"
#include "engine/record_finder.h"
#include "tests/support/case_name.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace wirelet {
namespace {

namespace fs = std::filesystem;

// A record file's folder; Write returns the written file's path.
class RecordFolder : public tidewell::test::TempFolder {
 public:
  RecordFolder() : TempFolder("wirelet-records") {}
  std::string Write(const std::string& name, const std::string& bytes) const {
    tidewell::test::WriteBytes(Path() / name, bytes);
    return (Path() / name).string();
  }
};

// A terminator cut as 'END:VC' plus 'ARD' still counts once: 1 match after the first piece, 3
// after the second.
TEST(RecordCounterTest, TerminatorSplitAcrossPiecesCountsOnce) {
  RecordCounter counter("END:VCARD");
  counter.Feed("BEGIN:VCARD\r\nEND:VCARD\r\nBEGIN:VCARD\r\nEND:VC");
  EXPECT_EQ(counter.Count(), 1u);
  counter.Feed("ARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\n");
  EXPECT_EQ(counter.Count(), 3u);
}

// Even fed one character at a time, both terminators count. The 19-byte piece adds one match, not
// two, because text stops at its NUL.
TEST(RecordCounterTest, SplitOverManyTinyPiecesAndTextEndsAtNul) {
  RecordCounter counter("END:VCARD");
  for (char c : std::string("xEND:VCARDyEND:VCARD")) counter.Feed(std::string(1, c));
  EXPECT_EQ(counter.Count(), 2u);
  counter.Feed(std::string("END:VCARD\0END:VCARD", 19));
  EXPECT_EQ(counter.Count(), 3u);
}

// Record lengths by kind, each row's file written out and walked record by
// record from the start.
struct FinderCase {
  const char* name;
  // The rows use 1 for cards, 2 for calendars and 4 for notes.
  int32_t kind;
  std::string file;
  // Lengths Find must return in turn, walking from the file's start.
  std::vector<uint64_t> lengths;
};

class RecordFinderTest : public testing::TestWithParam<FinderCase> {};

TEST_P(RecordFinderTest, WalksTheRecords) {
  RecordFolder folder;
  const std::string path = folder.Write("f", GetParam().file);
  LocalFile file;
  ASSERT_TRUE(file.Open(path, LocalFile::Mode::Read));
  RecordFinder finder(file, GetParam().kind, GetParam().file.size());
  std::vector<uint64_t> lengths;
  uint64_t position = 0;
  // A length of 0 means no record is left. The ten-record cap keeps a finder that never returns 0
  // from looping forever.
  for (uint64_t length = finder.Find(position); length > 0 && lengths.size() < 10; length = finder.Find(position)) {
    lengths.push_back(length);
    position += length;
  }
  EXPECT_EQ(lengths, GetParam().lengths);
}

const std::string kCard = "BEGIN:VCARD\r\nN:a\r\nEND:VCARD\r\n";   // 29 bytes
const std::string kEvent = "BEGIN:VEVENT\r\nX:1\r\nEND:VEVENT\r\n";  // 31 bytes
const std::string kToDo = "BEGIN:VTODO\r\nX:1\r\nEND:VTODO\r\n";     // 29 bytes
const std::string kHeader = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";      // 30 bytes
const std::string kTrailer = "END:VCALENDAR\r\n";

// Bytes before a record belong to it: 65,530 'x' plus a card is one 65,559-byte record, and text
// after the last card is none. The first calendar record is header plus event, 30+31 = 61, or 71
// with a 10-byte extra line. Without END:VCALENDAR no record is found.
INSTANTIATE_TEST_SUITE_P(
    Files, RecordFinderTest,
    testing::Values(
        FinderCase{"Cards", 1, kCard + kCard + "trailing", {29, 29}},
        FinderCase{"CardMarkerAcrossScanBlocks", 1, std::string(65530, 'x') + kCard, {65530 + 29}},
        FinderCase{"Notes", 4, "BEGIN:VNOTE\r\nEND:VNOTE\r\nBEGIN:VNOTE\r\nEND:VNOTE\r\n", {24, 24}},
        // The first calendar record carries the file's own header with it.
        FinderCase{"Calendar", 2, kHeader + kEvent + kToDo + kEvent + kTrailer, {61, 29, 31}},
        FinderCase{"CalendarWithExtraHeaderLine", 2, kHeader + "PRODID:x\r\n" + kEvent + kTrailer, {71}},
        FinderCase{"CalendarWithoutTrailerHasNoRecords", 2, kHeader + kEvent, {}},
        FinderCase{"CalendarWithoutRecords", 2, kHeader + kTrailer, {}},
        FinderCase{"Empty", 1, "", {}}),
    tidewell::test::CaseName());

// The name is the source's stem, the port tag cut to eight characters, then the extension. While
// that name is taken another tilde is prefixed, so with cal.vcs and ~cal.vcs present the result is
// ~~cal.vcs.
TEST(TemporaryRecordPathTest, PortTagAndTildesUntilTheNameIsFree) {
  RecordFolder folder;
  EXPECT_EQ(TemporaryRecordPath(folder.Path(), "/backup/cal.vcs", "COM5"), folder.Path() / "calCOM5.vcs");
  EXPECT_EQ(TemporaryRecordPath(folder.Path(), "/backup/pn_vid.vnt", "COM12345678"),
            folder.Path() / "pn_vidCOM12345.vnt");
  folder.Write("cal.vcs", "");
  folder.Write("~cal.vcs", "");
  EXPECT_EQ(TemporaryRecordPath(folder.Path(), "/b/cal.vcs", ""), folder.Path() / "~~cal.vcs");
}

}  // namespace
}  // namespace wirelet
