/*
 * Runs TransferService::GetObject with an engine whose behaviour writes a chosen object into the
 * working file, then checks what the receive conversion leaves in the target folder. Kind 1 splits
 * a phonebook into one vCard file per contact after the owner's card. Kinds 2 and 18 split a
 * calendar into events and to-dos. Kinds 5 and 6 unpack note envelopes with base64 bodies into
 * media files and subfolders. The tests also cover progress notices, Abort at several points,
 * write failures through ReceivedFileWriter's static write hook, and removal of the work folder.
 * One test sends a file with PutObject first and feeds what was sent back through the receive.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>

#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "service/formats/base64_codec.h"
#include "service/received_file_writer.h"
#include "service/transfer_service.h"
#include "service_test_support.h"

namespace tidewell::service {
namespace {

using namespace tidewell::service::testing;
namespace fs = std::filesystem;

// Builds an LF-ended card with fn in both N and FN; extra lines go before END:VCARD, and Crlf
// converts the line ends later.
std::string Card(const std::string& fn, const std::string& extra = "") {
  return "BEGIN:VCARD\nVERSION:2.1\nN:" + fn + ";;;;\nFN:" + fn + "\n" + extra + "END:VCARD\n";
}

std::string Phonebook(const std::vector<std::string>& cards) {
  std::string text = Card("Owner");  // the handset's own card comes first
  for (const std::string& card : cards) text += card;
  return Crlf(text);
}

// Backslashes in the name mark subfolders, and BODY carries the base64 content that is decoded on
// receive.
std::string Envelope(const std::string& name, const std::string& base64) {
  return Crlf("BEGIN:VNOTE\nVERSION:1.1\nSUMMARY:\nX-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + name +
              "\nX-PN-INDEX:\nBODY;ENCODING=BASE64:" + base64 + "\nEND:VNOTE\n");
}

class ReceiveFlows : public ::testing::Test {
 protected:
  ReceiveFlows() {
    folder_ = env_.Root() / "user";
    fs::create_directories(folder_);
  }
  // The write hook is static and shared by the whole process, so it is reset even when an
  // assertion has ended the test early.
  ~ReceiveFlows() override { ReceivedFileWriter::SetWriteFunctionForTesting(nullptr); }

  // The stand-in engine "receives" `object` into the working file.
  int Receive(int kind, const std::string& object, int outlook = 0, int mode = 2, const fs::path& folder = {}) {
    engine_.behaviour = [object, mode](const RecordedCall& call, TransferItem*, int*) {
      // In mode 3 the paths field holds the list file, a newline, then the working file, so the
      // part after the first newline is written.
      std::string working = call.items[0].paths;
      if (mode == 3) working = working.substr(working.find('\n') + 1);
      WriteBytes(working, object);
      return RS_NORMAL;
    };
    // An empty folder argument means the fixture's user folder.
    const std::string target = (folder.empty() ? folder_ : folder).string();
    return service_.GetObject(window_.Window(), "ttyFAKE", mode, "5863", kind, target.c_str(), &lastError_, outlook);
  }

  IsolatedEnvironment env_;
  FakeEngine engine_;
  NoticeRecorder window_;
  TransferService service_;
  fs::path folder_;
  int lastError_ = 0;
};

TEST_F(ReceiveFlows, ContactsAfterTheFirstBecomeOneFileEachWithFreeNames) {
  // The three Anns become Ann, Ann(1) and Ann(2); the empty name becomes NoName; the slash and
  // colon are dropped from a/b:c, giving abc.
  EXPECT_EQ(Receive(1, Phonebook({Card("Ann"), Card("Ann"), Card("Bob"), Card("Ann"), Card(""), Card("a/b:c")})),
            RS_NORMAL);
  EXPECT_EQ(ListNames(folder_), (std::vector<std::string>{"Ann(1).vcf", "Ann(2).vcf", "Ann.vcf", "Bob.vcf",
                                                          "NoName.vcf", "abc.vcf"}));
  EXPECT_EQ(ReadBytes(folder_ / "Bob.vcf"), Crlf(Card("Bob")));
  // The work folder that held the received object is removed after a successful conversion.
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));

  const std::vector<intptr_t> progress = window_.LParams(WM_STATUSNOTICE_DATACHANGE);
  // Six saved cards give eight progress values: 0, one per card, then 100. Every notice is posted
  // rather than sent, with wParam 1.
  ASSERT_EQ(progress.size(), 8u);  // 0, one per saved card, 100
  EXPECT_EQ(progress.front(), 0);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  for (const Notice& notice : window_.All()) {
    EXPECT_FALSE(notice.sent);
    EXPECT_EQ(notice.wParam, 1u);
  }
}

TEST_F(ReceiveFlows, PhonebookWithOnlyTheOwnersCardWritesNothing) {
  // The owner's card is skipped, so a phonebook holding only that card succeeds with no files.
  EXPECT_EQ(Receive(1, Phonebook({})), RS_NORMAL);
  EXPECT_TRUE(ListNames(folder_).empty());
}

TEST_F(ReceiveFlows, OutlookContactsGetCleanNamesAndRetypedNumbers) {
  const std::string card =
      "BEGIN:VCARD\nVERSION:2.1\nN:Smith\\;Jr\\<x\\>;Ann\nFN:Ann\nTEL;CELL:1\nTEL;CELL:2\nEND:VCARD\n";
  // Only the low byte of the flag counts.
  EXPECT_EQ(Receive(1, Crlf(Card("Owner") + card), 0x101), RS_NORMAL);
  // Escaped angle brackets lose their backslashes and the escaped semicolon is dropped entirely;
  // the first TEL;CELL stays and the second becomes TEL;VOICE.
  const std::string saved = ReadBytes(folder_ / "Ann.vcf");
  EXPECT_NE(saved.find("N:SmithJr<x>;Ann\r\n"), std::string::npos) << saved;
  EXPECT_NE(saved.find("TEL;CELL:1\r\nTEL;VOICE:2\r\n"), std::string::npos) << saved;
}

TEST_F(ReceiveFlows, BrokenPhonebookIsAnAnalysisErrorKeepingEarlierFiles) {
  // A final card with no END:VCARD is an analysis error, and Ann, written before the damage was
  // found, stays.
  EXPECT_EQ(Receive(1, Phonebook({Card("Ann")}) + "BEGIN:VCARD\r\nFN:cut\r\n"), RS_ERR_ANALYSIS);
  EXPECT_EQ(ListNames(folder_), (std::vector<std::string>{"Ann.vcf"}));
}

const std::string kCalendar = Crlf(
    "BEGIN:VCALENDAR\nVERSION:1.0\n"
    "BEGIN:VEVENT\nSUMMARY:Meeting\nDTSTART:20040110T100000\nEND:VEVENT\n"
    "BEGIN:VTODO\nSUMMARY:Shop\nDUE:\nCOMPLETED:\nEND:VTODO\n"
    "END:VCALENDAR\n");

TEST_F(ReceiveFlows, CalendarObjectSplitsIntoEventsAndToDos) {
  // Kind 2 keeps only the event, wrapped again in its own VCALENDAR with the VERSION line and
  // named after its SUMMARY.
  EXPECT_EQ(Receive(2, kCalendar), RS_NORMAL);
  EXPECT_EQ(ListNames(folder_), (std::vector<std::string>{"Meeting.vcs"}));
  EXPECT_EQ(ReadBytes(folder_ / "Meeting.vcs"),
            Crlf("BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nSUMMARY:Meeting\nDTSTART:20040110T100000\n"
                 "END:VEVENT\nEND:VCALENDAR\n"));

  const fs::path toDos = env_.Root() / "todo";
  fs::create_directories(toDos);
  // Kind 18 takes the to-do out of the same object instead.
  EXPECT_EQ(Receive(18, kCalendar, 0, 2, toDos), RS_NORMAL);
  EXPECT_EQ(ListNames(toDos), (std::vector<std::string>{"Shop.vcs"}));
}

TEST_F(ReceiveFlows, OutlookToDoBecomesAnEvent) {
  // With outlook set to 1, a to-do is saved as a VEVENT that gains a DTSTART line and loses DUE.
  EXPECT_EQ(Receive(18, kCalendar, 1), RS_NORMAL);
  const std::string saved = ReadBytes(folder_ / "Shop.vcs");
  EXPECT_EQ(saved.rfind("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:Shop\r\nDTSTART:", 0), 0u) << saved;
  EXPECT_EQ(saved.find("DUE:"), std::string::npos);
  EXPECT_NE(saved.find("END:VEVENT\r\nEND:VCALENDAR\r\n"), std::string::npos);
}

TEST_F(ReceiveFlows, CalendarPropertiesBetweenRecordsDoNotSwallowEvents) {
  const std::string calendar = Crlf(
      "BEGIN:VCALENDAR\nVERSION:1.0\nPRODID:handset\n"
      "BEGIN:VEVENT\nSUMMARY:First\nEND:VEVENT\nBEGIN:VTODO\nSUMMARY:Task\nEND:VTODO\n"
      "BEGIN:VEVENT\nSUMMARY:Second\nEND:VEVENT\nEND:VCALENDAR\n");
  // PRODID and a to-do placed between events must not cause the event that follows them to be
  // lost.
  EXPECT_EQ(Receive(2, calendar), RS_NORMAL);
  EXPECT_EQ(ListNames(folder_), (std::vector<std::string>{"First.vcs", "Second.vcs"}));
}

TEST_F(ReceiveFlows, CalendarWithoutVersionLineWritesNothing) {
  // Without a VERSION line the calendar is an analysis error, and nothing is written.
  EXPECT_EQ(Receive(2, Crlf("BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:x\nEND:VEVENT\nEND:VCALENDAR\n")), RS_ERR_ANALYSIS);
  EXPECT_TRUE(ListNames(folder_).empty());
}

TEST_F(ReceiveFlows, MediaEnvelopesBecomeFilesInTheirSubfolders) {
  const std::string object = Envelope("a.jpg", "AAEC") + Envelope("Photos\\b.jpg", "/w==") +
                             Envelope("..\\..\\evil", "YQ==") + Envelope("", "Yg==");
  // ..\..\evil cannot climb out of the folder and becomes the single file .._evil; an empty name
  // becomes NoName.
  EXPECT_EQ(Receive(6, object), RS_NORMAL);
  EXPECT_EQ(ListNames(folder_), (std::vector<std::string>{".._evil", "NoName", "Photos", "a.jpg"}));
  EXPECT_EQ(ReadBytes(folder_ / "a.jpg"), std::string("\x00\x01\x02", 3));
  EXPECT_EQ(ReadBytes(folder_ / "Photos" / "b.jpg"), "\xFF");
  EXPECT_EQ(ReadBytes(folder_ / "NoName"), "b");
}

// A file cut short or damaged on the way is an analysis error, never a short
// file under its name; the whole files before it stay.
TEST_F(ReceiveFlows, DamagedMediaBodyIsAnAnalysisErrorKeepingOnlyWholeFiles) {
  const std::string whole = Envelope("a.jpg", "AAEC");
  // Inserts an X-PN-FILESIZE line right after BEGIN:VNOTE, giving the number of decoded bytes the
  // body must produce.
  const auto sized = [](std::string envelope, size_t size) {
    return envelope.insert(std::string("BEGIN:VNOTE\r\n").size(), "X-PN-FILESIZE:" + std::to_string(size) + "\r\n");
  };
  // Long bodies have gone to their part file for the most part before the
  // damage shows.
  const std::string large = formats::Base64Encode(std::string(3 << 20, 'x'));
  // The damaged forms: a body shorter than its declared size; an empty body with a size; a
  // non-base64 character; a stray fifth character; a large body missing its last four characters;
  // a large body one byte short of its size; and, in a subfolder, a bad character near the end or
  // one extra character.
  for (const std::string& damaged :
       {sized(Envelope("b.jpg", "AAE"), 3), sized(Envelope("b.jpg", ""), 3), Envelope("b.jpg", "AA*EC"),
        Envelope("b.jpg", "AAECA"), sized(Envelope("b.jpg", large.substr(0, large.size() - 4)), 3 << 20),
        sized(Envelope("b.jpg", large), (3 << 20) + 1),
        Envelope("Sub\\b.jpg", std::string(large).replace(large.size() - 10, 1, "*")),
        Envelope("Sub\\b.jpg", large + "A")}) {
    SCOPED_TRACE(damaged);
    // Each case starts from an empty folder, so files left by the previous case do not count.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // c.jpg, which follows the damage, is never written, because conversion stops at the first
    // damaged envelope.
    EXPECT_EQ(Receive(6, whole + damaged + Envelope("c.jpg", "AAEC")), RS_ERR_ANALYSIS);
    const std::vector<std::string> names = ListNames(folder_);
    // Sub may already have been created before the damage showed, but it must not hold any file.
    EXPECT_TRUE(names == std::vector<std::string>{"a.jpg"} || names == (std::vector<std::string>{"Sub", "a.jpg"}));
    if (fs::exists(folder_ / "Sub")) {
      EXPECT_TRUE(ListNames(folder_ / "Sub").empty());
    }
  }
}

// A media file of several MiB goes through the send conversion and comes
// back from the receive conversion byte for byte, into its sub folder, with
// progress while its body is written.
TEST_F(ReceiveFlows, LargeMediaFileRoundTripsThroughBothConversions) {
  std::string data(6 << 20, '\0');
  // A fixed seed of 5 gives the same 6 MiB of bytes on every run.
  std::mt19937 random(5);
  for (char& c : data) c = static_cast<char>(random());
  const fs::path source = env_.Root() / "pc" / "clip.mp4";
  WriteBytes(source, data);
  std::string sent;
  // The engine only captures the converted object that PutObject hands it.
  engine_.behaviour = [&sent](const RecordedCall& call, TransferItem*, int*) {
    sent = ReadBytes(call.items[0].paths);
    return RS_NORMAL;
  };
  // A tab separates the source path from the folder it belongs to on the handset, and the receive
  // restores that folder as Videos.
  const std::string files = source.string() + "\tVideos";
  ASSERT_EQ(service_.PutObject(window_.Window(), "ttyFAKE", 1, "5863", 6, files.c_str(), &lastError_), RS_NORMAL);
  ASSERT_NE(sent.find("X-PN-FILESIZE:" + std::to_string(data.size()) + "\r\n"), std::string::npos);

  // Notices from the send are counted first, so that only those from the receive are examined.
  const size_t sendNotices = window_.LParams(WM_STATUSNOTICE_DATACHANGE).size();
  EXPECT_EQ(Receive(6, sent), RS_NORMAL);
  EXPECT_EQ(ListNames(folder_ / "Videos"), (std::vector<std::string>{"clip.mp4"}));
  EXPECT_TRUE(ReadBytes(folder_ / "Videos" / "clip.mp4") == data);
  const std::vector<intptr_t> all = window_.LParams(WM_STATUSNOTICE_DATACHANGE);
  const std::vector<intptr_t> progress(all.begin() + static_cast<std::ptrdiff_t>(sendNotices), all.end());
  ASSERT_GE(progress.size(), 4u);  // 0, within the body, after it, 100
  EXPECT_EQ(progress.front(), 0);
  EXPECT_GT(progress[1], 0);
  // progress[1] comes from inside the body and is below the value posted after the body.
  EXPECT_LT(progress[1], progress[progress.size() - 2]);
  EXPECT_EQ(progress.back(), 100);
}

// Part files a dead process left in a sub folder go when the sub folder is
// next written; those of a living process stay.
TEST_F(ReceiveFlows, DeadPartFilesInAMediaSubfolderAreRemoved) {
  // The child has exited and been reaped, so its pid names no living process, while the test's
  // parent is still alive.
  const pid_t dead = ::fork();
  ASSERT_GE(dead, 0);
  if (dead == 0) ::_exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(dead, &status, 0), dead);
  const std::string deadPart = ".ferrant-" + std::to_string(dead) + "-0.part";
  const std::string livePart = ".ferrant-" + std::to_string(::getppid()) + "-0.part";
  WriteBytes(folder_ / "Photos" / deadPart, "half a photo");
  WriteBytes(folder_ / "Photos" / livePart, "being written");
  WriteBytes(folder_ / "Other" / deadPart, "not written to this time");
  // Only Photos is written to, so only its dead part file goes, and Other keeps its own dead one.
  EXPECT_EQ(Receive(6, Envelope("Photos\\b.jpg", "/w==")), RS_NORMAL);
  EXPECT_EQ(ListNames(folder_ / "Photos"), (std::vector<std::string>{livePart, "b.jpg"}));
  EXPECT_EQ(ListNames(folder_ / "Other"), (std::vector<std::string>{deadPart}));
}

TEST_F(ReceiveFlows, SelectedMediaLandBesideTheListFile) {
  const fs::path listFile = folder_ / "~filelist.tmp";
  WriteBytes(listFile, "a.mp3\n");
  // Mode 3 passes the list file in place of a folder; the media file lands beside it, and the list
  // file itself stays.
  EXPECT_EQ(Receive(5, Envelope("a.mp3", "YWJj"), 0, 3, listFile), RS_NORMAL);
  EXPECT_EQ(ReadBytes(folder_ / "a.mp3"), "abc");
  EXPECT_TRUE(fs::exists(listFile));
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

TEST_F(ReceiveFlows, MediaNameTakenByAPlantedLinkGetsAFreeName) {
  TempFolder outside;
  WriteBytes(outside.Path() / "victim", "precious");
  // a.jpg is a link to a file outside the folder; the writer does not write through it and uses
  // a.jpg(1) instead.
  fs::create_symlink(outside.Path() / "victim", folder_ / "a.jpg");
  EXPECT_EQ(Receive(6, Envelope("a.jpg", "YQ==")), RS_NORMAL);
  EXPECT_EQ(ReadBytes(outside.Path() / "victim"), "precious");
  EXPECT_EQ(ReadBytes(folder_ / "a.jpg(1)"), "a");
}

// Fails every write with ENOSPC.
ssize_t NoSpace(int, const void*, size_t) {
  errno = ENOSPC;
  return -1;
}

TEST_F(ReceiveFlows, DiskFullIsAFileErrorAndLeavesNoShortFile) {
  ReceivedFileWriter::SetWriteFunctionForTesting(&NoSpace);
  // The first file already fails, so the result is RS_ERR_FILEIO with ENOSPC in lastError_, and
  // neither file nor any partial file is left.
  EXPECT_EQ(Receive(6, Envelope("a.jpg", "YWJj") + Envelope("b.jpg", "YWJj")), RS_ERR_FILEIO);
  EXPECT_EQ(lastError_, ENOSPC);
  EXPECT_TRUE(ListNames(folder_).empty());
}

TEST_F(ReceiveFlows, AbortDuringConversionStopsAfterTheCurrentFile) {
  // The first progress value above 0 comes after Ann is saved; aborting there lets no further card
  // be written.
  window_.onPost = [this](const Notice& notice) {
    if (notice.message == WM_STATUSNOTICE_DATACHANGE && notice.lParam > 0) service_.Abort();
  };
  EXPECT_EQ(Receive(1, Phonebook({Card("Ann"), Card("Bob"), Card("Cy")})), RS_ERR_ABORT);
  const auto names = ListNames(folder_);
  EXPECT_EQ(names, (std::vector<std::string>{"Ann.vcf"}));
  EXPECT_EQ(ReadBytes(folder_ / "Ann.vcf"), Crlf(Card("Ann")));
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

// A large file stops within its body: neither it nor its part file stays.
TEST_F(ReceiveFlows, AbortWithinALongMediaBodyStopsThere) {
  // 12 MiB of data encodes to 16 MiB of base64, enough for progress to be posted from within the
  // body.
  const std::string large = formats::Base64Encode(std::string(12 << 20, 'x'));
  size_t progressNotices = 0;
  window_.onPost = [this, &progressNotices](const Notice& notice) {
    // Only the first positive notice aborts, and the count must stay at one, which shows the body
    // loop stops right there.
    if (notice.message == WM_STATUSNOTICE_DATACHANGE && notice.lParam > 0 && ++progressNotices == 1) service_.Abort();
  };
  EXPECT_EQ(Receive(6, Envelope("big.mp4", large)), RS_ERR_ABORT);
  EXPECT_EQ(progressNotices, 1u);  // none from the rest of the body
  EXPECT_TRUE(ListNames(folder_).empty());
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

TEST_F(ReceiveFlows, AbortAfterTheEngineFinishedSkipsTheConversion) {
  // The engine returns success after Abort was called, so the service itself must notice the
  // abort, skip conversion and post no progress.
  engine_.behaviour = [this](const RecordedCall& call, TransferItem*, int*) {
    WriteBytes(call.items[0].paths, Phonebook({Card("Ann")}));
    service_.Abort();  // too late for the engine to notice
    return RS_NORMAL;
  };
  EXPECT_EQ(service_.GetObject(window_.Window(), "ttyFAKE", 2, "5863", 1, folder_.c_str(), &lastError_, 0),
            RS_ERR_ABORT);
  EXPECT_TRUE(ListNames(folder_).empty());
  EXPECT_TRUE(window_.LParams(WM_STATUSNOTICE_DATACHANGE).empty());
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

TEST_F(ReceiveFlows, MissingWorkingFileIsAFileError) {
  // The engine reports success but writes no working file, so reading it fails with ENOENT.
  engine_.behaviour = [](const RecordedCall&, TransferItem*, int*) { return RS_NORMAL; };
  EXPECT_EQ(service_.GetObject(window_.Window(), "ttyFAKE", 2, "5863", 1, folder_.c_str(), &lastError_, 0),
            RS_ERR_FILEIO);
  EXPECT_EQ(lastError_, ENOENT);
}

}  // namespace
}  // namespace tidewell::service
