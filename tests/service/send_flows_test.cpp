/*
 * Sends files through TransferService::PutObject against the scripted FakeEngine and checks what
 * the engine was handed. The fixture writes source files under a private temp root and passes them
 * as a newline-separated list. During the engine call, the engine's behaviour copies each working
 * file's name and bytes into sent_. After the call the service's work folder is expected to be
 * gone. Other tests check conversion into envelopes, file naming, progress notices, abort, and
 * refusals that must happen before the engine is called.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "service/transfer_service.h"
#include "service_test_support.h"

namespace tidewell::service {
namespace {

using namespace tidewell::service::testing;
namespace fs = std::filesystem;

// env_ is declared first, so its XDG variables are set before any other member is built and
// restored only after all of them are destroyed.
class SendFlows : public ::testing::Test {
 protected:
  // behaviour runs inside the engine call, the only time the working files still exist. Once
  // PutObject returns, the work folder has been removed.
  SendFlows() {
    source_ = env_.Root() / "pc";
    fs::create_directories(source_);
    // The stand-in engine keeps what it was asked to send.
    engine_.behaviour = [this](const RecordedCall& call, TransferItem*, int*) {
      // Walks paths entry by entry. For "a\nb" (size 3) it reads "a" (end 1), then "b" (end =
      // npos, taken as 3), then start becomes 4 and the loop stops.
      size_t start = 0;
      const std::string& paths = call.items.at(0).paths;
      while (start <= paths.size()) {
        size_t end = paths.find('\n', start);
        // The last entry has no trailing newline, so it runs to the end of the string.
        if (end == std::string::npos) end = paths.size();
        const std::string path = paths.substr(start, end - start);
        sent_.emplace_back(fs::path(path).filename().string(), ReadBytes(path));
        start = end + 1;
      }
      return RS_NORMAL;
    };
  }

  // Port, mode and password are fixed, so tests vary only the kind and the newline-separated file
  // list; lastError_ receives the detail code.
  int Send(int kind, const std::string& files) {
    return service_.PutObject(window_.Window(), "ttyFAKE", 1, "5863", kind, files.c_str(), &lastError_);
  }

  // Creates the source file with exactly these bytes and returns its full path for the send list.
  std::string Source(const std::string& relative, const std::string& bytes) {
    WriteBytes(source_ / relative, bytes);
    return (source_ / relative).string();
  }

  IsolatedEnvironment env_;
  FakeEngine engine_;
  NoticeRecorder window_;
  TransferService service_;
  fs::path source_;
  int lastError_ = 0;
  std::vector<std::pair<std::string, std::string>> sent_;  // working file name, bytes
};

// The trailing "\tMusic" gives c.png a folder, which appears as "Music\\c.png" inside its
// envelope. The list's final newline adds no fourth path. Progress runs 0, 33, 66, 100 because 1/3
// and 2/3 of 100 are truncated.
TEST_F(SendFlows, MediaFilesBecomeNumberedEnvelopes) {
  const std::string files = Source("a.jpg", "abc") + "\n" + Source("b.mp3", "") + "\n" +
                            Source("c.png", "x") + "\tMusic\n";
  EXPECT_EQ(Send(6, files), RS_NORMAL);
  const RecordedCall call = engine_.Calls().at(0);
  EXPECT_EQ(call.items[0].pathCount, 3);
  EXPECT_EQ(call.items[0].objectName, "pn_im.vnt");
  EXPECT_EQ(std::count(call.items[0].paths.begin(), call.items[0].paths.end(), '\n'), 2);
  ASSERT_EQ(sent_.size(), 3u);
  EXPECT_EQ(sent_[0].first, "mmc0000.vnt");
  EXPECT_EQ(sent_[2].first, "mmc0002.vnt");
  EXPECT_EQ(sent_[0].second,
            Crlf("BEGIN:VNOTE\nVERSION:1.1\nSUMMARY:\nX-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a.jpg\n"
                 "X-PN-FILESIZE:3\nX-PN-INDEX:\nBODY;ENCODING=BASE64:YWJj\nEND:VNOTE\n"));
  EXPECT_NE(sent_[2].second.find("QUOTED-PRINTABLE:Music\\c.png\r\n"), std::string::npos) << sent_[2].second;
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
  EXPECT_EQ(window_.LParams(WM_STATUSNOTICE_DATACHANGE), (std::vector<intptr_t>{0, 33, 66, 100}));
}

// Of five cards only Ann's is sent, and its FN line is rewritten into the quoted-printable UTF-8
// form.
TEST_F(SendFlows, OnlyTheFirstRecordOfAContactsFileIsSent) {
  std::string five;
  for (const char* name : {"Ann", "Bob", "Cy", "Di", "Ed"}) {
    five += "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:" + std::string(name) + "\r\nEND:VCARD\r\n";
  }
  EXPECT_EQ(Send(1, Source("five.vcf", five) + "\n"), RS_NORMAL);
  ASSERT_EQ(sent_.size(), 1u);
  EXPECT_EQ(sent_[0].first, "five.vcf");
  EXPECT_EQ(sent_[0].second,
            "BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Ann\r\nEND:VCARD\r\n");
  EXPECT_EQ(engine_.Calls().at(0).items[0].objectName, "pb.vcf");
}

// The three files share the base name day.vcs, so each later one gets one more leading tilde. Kind
// 18 turns the event into a to-do whose DUE repeats DTEND.
TEST_F(SendFlows, SameNamesFromDifferentFoldersGetTildes) {
  const std::string event = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nDTEND:20040110T120000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  const std::string files = Source("one/day.vcs", event) + "\n" + Source("two/day.vcs", event) + "\n" +
                            Source("three/day.vcs", event);
  EXPECT_EQ(Send(18, files), RS_NORMAL);
  ASSERT_EQ(sent_.size(), 3u);
  EXPECT_EQ(sent_[0].first, "day.vcs");
  EXPECT_EQ(sent_[1].first, "~day.vcs");
  EXPECT_EQ(sent_[2].first, "~~day.vcs");
  EXPECT_NE(sent_[0].second.find("BEGIN:VTODO\r\nDTEND:20040110T120000\r\nDUE:20040110T120000\r\nEND:VTODO"),
            std::string::npos)
      << sent_[0].second;
}

// The second entry does not exist, so the whole send fails with ENOENT before any engine call. The
// first file's working copy is removed too.
TEST_F(SendFlows, MissingSourceIsAFileErrorAndTheEngineIsNotCalled) {
  EXPECT_EQ(Send(1, Source("a.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n") + "\n" + (source_ / "gone.vcf").string()),
            RS_ERR_FILEIO);
  EXPECT_EQ(lastError_, ENOENT);
  EXPECT_TRUE(engine_.Calls().empty());
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

// A 5000-character entry must fail the send with ENAMETOOLONG instead of being skipped.
TEST_F(SendFlows, OverlongEntryIsRefusedInsteadOfDroppedSilently) {
  EXPECT_EQ(Send(6, Source("a.jpg", "a") + "\n" + std::string(5000, 'x')), RS_ERR_FILEIO);
  EXPECT_EQ(lastError_, ENAMETOOLONG);
  EXPECT_TRUE(engine_.Calls().empty());
}

// Aborting when progress reaches 66 (after two of three conversions) must stop before the engine
// and leave no working files.
TEST_F(SendFlows, AbortDuringConversionDeletesWorkingFilesWithoutCallingTheEngine) {
  window_.onPost = [this](const Notice& notice) {
    if (notice.message == WM_STATUSNOTICE_DATACHANGE && notice.lParam == 66) service_.Abort();
  };
  const std::string files = Source("a.jpg", "a") + "\n" + Source("b.jpg", "b") + "\n" + Source("c.jpg", "c");
  EXPECT_EQ(Send(4, files), RS_ERR_ABORT);
  EXPECT_TRUE(engine_.Calls().empty());
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}


// Only regular files are sent: anything else is refused before the engine is
// called, without waiting on it or reading it without end.
TEST_F(SendFlows, OnlyRegularFilesAreSent) {
  const fs::path fifo = source_ / "pipe.jpg";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path folder = source_ / "folder.jpg";
  fs::create_directories(folder);
  struct Case {
    const char* path;
    int kind;
    int error;
  };
  // The Case rows keep only c_str pointers, so these strings must outlive the loop.
  const std::string fifoPath = fifo.string();
  const std::string folderPath = folder.string();
  for (const Case& c : {Case{fifoPath.c_str(), 6, EINVAL}, Case{"/dev/zero", 6, EINVAL},
                        Case{folderPath.c_str(), 6, EISDIR}, Case{fifoPath.c_str(), 1, EINVAL},
                        Case{"/dev/zero", 1, EINVAL}}) {
    SCOPED_TRACE(c.path);
    // Reset so that each case's detail code is checked on its own and not left over from the
    // previous one.
    lastError_ = 0;
    // A valid first entry ensures the refusal comes from checking the later, non-regular entry.
    EXPECT_EQ(Send(c.kind, Source("first.jpg", "x") + "\n" + c.path), RS_ERR_FILEIO);
    EXPECT_EQ(lastError_, c.error);
  }
  EXPECT_TRUE(engine_.Calls().empty());
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

}  // namespace
}  // namespace tidewell::service
