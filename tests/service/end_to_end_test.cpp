/*
 * Drives the real Ferrant library against an in-process handset emulator over a pty. Each EndToEnd
 * fixture builds an isolated environment, an emulated handset whose store lives under it, the
 * loaded library, and a window that records notices. Receive and Send wrap the library's get and
 * put entry points with the fixture's port, password and lastError_. The tests cover argument
 * rejection, round trips of contacts, calendar, to-do and media kinds, selective receive, and
 * backup and restore. They also cover aborts at several stages, checking that no working folder is
 * left and the engine library is unloaded.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "end_to_end_support.h"
#include "tests/engine/exported_symbols.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "service/object_catalogue.h"
#include "tests/support/file_size_limit.h"

namespace tidewell::service {
namespace {

using namespace tidewell::service::testing;

// Password of every ordinary get and put; the NoPassword row shows that a null password is refused
// with RS_ERR_PASS.
constexpr const char* kPassword = "5863";
// Used only with the backup modes: get mode 5 and put mode 4, both with kind 0.
constexpr const char* kBackupPassword = "5863 5863";
// Tests put this card first in the handset phonebook, and no received listing ever holds a file
// for it.
const std::string kOwnerCard = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Owner;;;;\r\nFN:Owner\r\nEND:VCARD\r\n";

// The seeded Mersenne Twister gives the same bytes on every run; each byte is the low eight bits
// of one 32-bit draw.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 generator(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(generator() & 0xFF);
  return bytes;
}

// Each element runs from BEGIN:VEVENT up to, not including, its END:VEVENT; a block with no END
// gives npos - begin, which substr clamps to the rest of the string. The next search starts one
// past the last match.
std::vector<std::string> Events(const std::string& calendar) {
  std::vector<std::string> events;
  for (size_t begin = calendar.find("BEGIN:VEVENT"); begin != std::string::npos;
       begin = calendar.find("BEGIN:VEVENT", begin + 1)) {
    events.push_back(calendar.substr(begin, calendar.find("END:VEVENT", begin) - begin));
  }
  return events;
}

// The emulator answers Not Found for stores it has no file of; a handset
// without data in a store serves it empty.
void AddEmptyBackupStores(EmulatedHandset& handset) {
  // Only missing stores get an empty file, so data a test put earlier is kept.
  for (const BackupStore& store : BackupStores()) {
    if (!fs::exists(handset.Store() / store.handsetObject)) handset.Put(store.handsetObject, "");
  }
}

class EndToEnd : public ::testing::Test {
 protected:
  // handset_ may use env_.Root() here because env_ is declared, and so constructed, before it.
  EndToEnd() : handset_(env_.Root() / "store") {
    folder_ = env_.Root() / "user";
    fs::create_directories(folder_);
    pc_ = env_.Root() / "pc";
    fs::create_directories(pc_);
  }

  // outlook is get's last argument; tests pass 1 to get contacts and to-dos retyped, as
  // OutlookContactsAreRetyped and CalendarAndToDoRoundTrip show.
  int Receive(int mode, int kind, const fs::path& folder, int outlook = 0, const char* password = kPassword) {
    return ferrant_.get(window_.Window(), handset_.Port().c_str(), mode, password, kind, folder.c_str(), &lastError_,
                        outlook);
  }

  // files holds newline-separated paths; a tab after a path adds a handset folder, as
  // MediaSentIntoAHandsetFolderCarriesTheFolderInItsName shows.
  int Send(int mode, int kind, const std::string& files, const char* password = kPassword) {
    return ferrant_.put(window_.Window(), handset_.Port().c_str(), mode, password, kind, files.c_str(), &lastError_);
  }

  // Returns the full path so callers can join several results with "\n" into a Send list.
  std::string PcFile(const std::string& name, const std::string& bytes) {
    WriteBytes(pc_ / name, bytes);
    return (pc_ / name).string();
  }

  // Members are destroyed in reverse order, so the library is released and the emulator stopped
  // before the environment goes.
  IsolatedEnvironment env_;
  EmulatedHandset handset_;
  FerrantLibrary ferrant_;
  NoticeRecorder window_;
  fs::path folder_;
  fs::path pc_;
  int lastError_ = 0;
};

TEST_F(EndToEnd, EachLibraryAnswersForItsOwnAbortAndTheEngineIsUnloadedAfterEveryCall) {
  handset_.Put("telecom/pb.vcf", kOwnerCard);
  // On failure ResultCodeName(lastError_) prints the library's detail code.
  EXPECT_EQ(Receive(2, 1, folder_), RS_NORMAL) << ResultCodeName(lastError_);
  // The engine is loaded only for the call; once get returns it is no longer mapped.
  EXPECT_FALSE(LibraryIsLoaded("libWirelet.so"));

  DynamicLibrary engine;
  // Loading the engine only after that check keeps the check meaningful; the two AbortIF addresses
  // then show that each library exports its own.
  ASSERT_TRUE(engine.Load((ProgramFolder() / "libWirelet.so").string())) << engine.ErrorText();
  EXPECT_NE(engine.Symbol("AbortIF"), nullptr);
  EXPECT_NE(engine.Symbol("AbortIF"), reinterpret_cast<void*>(ferrant_.abort));
  // Ferrant does not pass the engine's data entry points through.
  EXPECT_EQ(ferrant_.library.Symbol("GetObjectDataIF"), nullptr);
  EXPECT_EQ(ferrant_.library.Symbol("PutObjectDataIF"), nullptr);
}

TEST(EndToEndLibrary, FerrantExportsOnlyItsThreeEntryPoints) {
  std::string error;
  // The whole set is compared, so any extra exported symbol fails.
  EXPECT_EQ(tidewell::test::ExportedSymbols(ProgramFolder() / FERRANT_LIBRARY_FILE, error),
            (std::set<std::string>{"AbortIF", "GetObjectIF", "PutObjectIF"}))
      << error;
}

TEST(EndToEndLibrary, FerrantReallyUnloads) {
  {
    FerrantLibrary ferrant;
    // Leaving this scope destroys the FerrantLibrary, which the next check expects to drop the
    // library from the process.
    EXPECT_TRUE(LibraryIsLoaded("libFerrant.so"));
  }
  EXPECT_FALSE(LibraryIsLoaded("libFerrant.so"));
}

TEST(EndToEndLibrary, MissingEngineIsReportedAsDllSys) {
  IsolatedEnvironment env;
  const fs::path alone = env.Root() / "alone";
  fs::create_directories(alone);
  // Only Ferrant is copied, so no engine library sits in the copy's folder.
  fs::copy_file(ProgramFolder() / "libFerrant.so", alone / "libFerrant.so");
  FerrantLibrary ferrant(alone / "libFerrant.so");
  NoticeRecorder window;
  int lastError = 0;
  EXPECT_EQ(ferrant.get(window.Window(), "ttyNONE", 2, kPassword, 1, env.Root().c_str(), &lastError, 0),
            RS_ERR_DLLSYS);
  // The failure happens before any temp folder is made under the environment's state folder.
  EXPECT_FALSE(fs::exists(env.Root() / "state" / "tidewell" / "temp"));
}

// Each bool picks a valid argument (true) or an absent one: a null window, port or password, or an
// empty folder.
struct ExportCheck {
  const char* label;
  bool isGet;
  bool window;
  bool port;
  int mode;
  bool password;
  int kind;
  bool folder;
  int expected;
};

class ExportChecks : public EndToEnd, public ::testing::WithParamInterface<ExportCheck> {};

TEST_P(ExportChecks, ReturnTheirCodes) {
  const ExportCheck& c = GetParam();
  NoticeWindow* window = c.window ? window_.Window() : nullptr;
  const char* port = c.port ? handset_.Port().c_str() : nullptr;
  const char* password = c.password ? kPassword : nullptr;
  const char* folder = c.folder ? folder_.c_str() : "";
  // 777 is a sentinel: a rejected argument must leave *lastError untouched.
  int lastError = 777;
  const int result = c.isGet ? ferrant_.get(window, port, c.mode, password, c.kind, folder, &lastError, 0)
                             : ferrant_.put(window, port, c.mode, password, c.kind, folder, &lastError);
  EXPECT_EQ(result, c.expected) << ResultCodeName(result);
  EXPECT_EQ(lastError, 777);
  // No request reached the emulator, so every one of these checks runs before the handset is
  // contacted.
  EXPECT_TRUE(handset_.Emulator().Requests().empty());
}

// Mode 4 is put's restore mode and 3 is get's selective receive, so each is wrong for the other
// call; with mode 3, kind 2 (calendar) is refused as not selectable.
INSTANTIATE_TEST_SUITE_P(
    EndToEnd, ExportChecks,
    ::testing::Values(ExportCheck{"NoHandsetFound", true, true, false, 2, true, 1, true, RS_ERR_PORT},
                      ExportCheck{"NoWindow", true, false, true, 2, true, 1, true, RS_ERR_HANDLE},
                      ExportCheck{"WrongModeForGet", true, true, true, 4, true, 1, true, RS_ERR_MODE},
                      ExportCheck{"WrongModeForPut", false, true, true, 3, true, 4, true, RS_ERR_MODE},
                      ExportCheck{"NoPassword", false, true, true, 1, false, 1, true, RS_ERR_PASS},
                      ExportCheck{"KindNotSelectable", true, true, true, 3, true, 2, true, RS_ERR_KIND},
                      ExportCheck{"EmptyFolder", true, true, true, 2, true, 1, false, RS_ERR_FILEIO}),
    [](const auto& row) { return std::string(row.param.label); });

// With a null port the library finds the handset through the "emulator" symlink in the
// registration folder, which points at the pty. Only Ann is written, since the first card is the
// owner's.
TEST_F(EndToEnd, RegisteredEmulatorIsFoundWithoutAPortName) {
  handset_.Put("telecom/pb.vcf", kOwnerCard + "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ann\r\nEND:VCARD\r\n");
  fs::create_directories(env_.RegistrationFolder());
  fs::create_symlink(handset_.Port(), env_.RegistrationFolder() / "emulator");
  EXPECT_EQ(ferrant_.get(window_.Window(), nullptr, 2, kPassword, 1, folder_.c_str(), &lastError_, 0), RS_NORMAL);
  EXPECT_EQ(ListNames(folder_), (std::vector<std::string>{"Ann.vcf"}));
}

TEST_F(EndToEnd, ContactsRoundTripWithDuplicatesAndNoName) {
  handset_.Put("telecom/pb.vcf", kOwnerCard);
  const std::string ann = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:M\xFCller;Ann\r\nFN:Ann M\xFCller\r\nTEL;CELL:0170 123\r\nEND:VCARD\r\n";
  const std::string files = PcFile("ann.vcf", ann) + "\n" + PcFile("ann2.vcf", ann) + "\n" +
                            PcFile("nameless.vcf", "BEGIN:VCARD\r\nVERSION:2.1\r\nTEL:1\r\nEND:VCARD\r\n");
  // The three files are two identical Ann cards and a card with neither N nor FN.
  ASSERT_EQ(Send(1, 1, files), RS_NORMAL) << ResultCodeName(lastError_);
  // On success lastError_ carries the count of files sent, here 3.
  EXPECT_EQ(lastError_, 3);  // files sent

  ASSERT_EQ(Receive(2, 1, folder_), RS_NORMAL);
  // The Latin-1 ü of the card becomes UTF-8 in the file name; the second identical card gets "(1)"
  // and the nameless card "NoName.vcf".
  EXPECT_EQ(ListNames(folder_), (std::vector<std::string>{"Ann M\xC3\xBCller(1).vcf", "Ann M\xC3\xBCller.vcf",
                                                          "NoName.vcf"}));
  const std::string received = ReadBytes(folder_ / "Ann M\xC3\xBCller.vcf");
  // The non-ASCII FN comes back with CHARSET=ISO-8859-1 and keeps its Latin-1 byte.
  EXPECT_NE(received.find("FN;CHARSET=ISO-8859-1:Ann M\xFCller\r\n"), std::string::npos) << received;
  EXPECT_NE(received.find("TEL;CELL:0170 123\r\n"), std::string::npos) << received;
  EXPECT_EQ(received.rfind("BEGIN:VCARD\r\n", 0), 0u);

  // A third Ann lands as Ann(2).
  ASSERT_EQ(Send(1, 1, PcFile("ann3.vcf", ann)), RS_NORMAL);
  const fs::path again = env_.Root() / "again";
  fs::create_directories(again);
  // The handset now holds three Ann cards. With the first two names taken and left untouched, they
  // land as (2), (3) and (4), and the check looks for the last.
  for (const char* name : {"Ann M\xC3\xBCller.vcf", "Ann M\xC3\xBCller(1).vcf"}) WriteBytes(again / name, "mine");
  ASSERT_EQ(Receive(2, 1, again), RS_NORMAL);
  EXPECT_EQ(ReadBytes(again / "Ann M\xC3\xBCller.vcf"), "mine");
  EXPECT_TRUE(fs::exists(again / "Ann M\xC3\xBCller(4).vcf"));
}

TEST_F(EndToEnd, OutlookContactsAreRetyped) {
  handset_.Put("telecom/pb.vcf",
               kOwnerCard + "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Ann\r\nFN:Ann\r\nTEL;CELL:1\r\nTEL;CELL:2\r\nEND:VCARD\r\n");
  ASSERT_EQ(Receive(2, 1, folder_, 1), RS_NORMAL);
  // With outlook 1 the second TEL;CELL comes back as TEL;VOICE while the first keeps CELL.
  EXPECT_NE(ReadBytes(folder_ / "Ann.vcf").find("TEL;CELL:1\r\nTEL;VOICE:2\r\n"), std::string::npos);
}

TEST_F(EndToEnd, CalendarAndToDoRoundTrip) {
  const std::string event = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:Caf\xE9\r\n"
                            "DTSTART:20040110T100000\r\nDTEND:20040110T120000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  // Kind 2 is the calendar; the received file is named after SUMMARY, with é turned into UTF-8.
  ASSERT_EQ(Send(1, 2, PcFile("event.vcs", event)), RS_NORMAL);
  ASSERT_EQ(Receive(2, 2, folder_), RS_NORMAL);
  ASSERT_EQ(ListNames(folder_), (std::vector<std::string>{"Caf\xC3\xA9.vcs"}));
  const std::string received = ReadBytes(folder_ / "Caf\xC3\xA9.vcs");
  EXPECT_EQ(received.rfind("BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n", 0), 0u) << received;
  EXPECT_NE(received.find("SUMMARY;CHARSET=ISO-8859-1:Caf\xE9\r\n"), std::string::npos) << received;
  EXPECT_NE(received.find("DTEND:20040110T120000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"), std::string::npos);

  // The emulator appends every object put to its calendar; start afresh.
  fs::remove(handset_.Store() / "telecom/cal.vcs");
  // Kind 18 sends the same event as a to-do; it comes back as VTODO with DTEND turned into DUE.
  ASSERT_EQ(Send(1, 18, PcFile("task.vcs", event)), RS_NORMAL);
  const fs::path toDos = env_.Root() / "todo";
  fs::create_directories(toDos);
  ASSERT_EQ(Receive(2, 18, toDos), RS_NORMAL);
  const std::string toDo = ReadBytes(toDos / "Caf\xC3\xA9.vcs");
  EXPECT_NE(toDo.find("BEGIN:VTODO\r\n"), std::string::npos) << toDo;
  EXPECT_NE(toDo.find("DUE:20040110T120000\r\nEND:VTODO\r\n"), std::string::npos) << toDo;

  const fs::path outlook = env_.Root() / "outlook";
  fs::create_directories(outlook);
  // The same to-do received with outlook 1 comes back as an event, with DTSTART and no VTODO.
  ASSERT_EQ(Receive(2, 18, outlook, 1), RS_NORMAL);
  const std::string asEvent = ReadBytes(outlook / "Caf\xC3\xA9.vcs");
  EXPECT_EQ(asEvent.find("VTODO"), std::string::npos) << asEvent;
  EXPECT_NE(asEvent.find("DTSTART:"), std::string::npos);
}

class MediaRoundTrip : public EndToEnd, public ::testing::WithParamInterface<int> {};

TEST_P(MediaRoundTrip, SentFilesComeBackByteIdenticalInModesTwoAndThree) {
  const int kind = GetParam();
  // A 70000-byte file, a 3-byte file and a name with a space must all come back byte for byte.
  const std::string first = RandomBytes(70000, 1);
  const std::string second = RandomBytes(3, 2);
  const std::string files = PcFile("clip one.bin", first) + "\n" + PcFile("b.bin", second);
  ASSERT_EQ(Send(1, kind, files), RS_NORMAL) << ResultCodeName(lastError_);

  ASSERT_EQ(Receive(2, kind, folder_), RS_NORMAL);
  EXPECT_EQ(ListNames(folder_), (std::vector<std::string>{"b.bin", "clip one.bin"}));
  // EXPECT_TRUE over == keeps gtest from printing 70000 bytes on a mismatch.
  EXPECT_TRUE(ReadBytes(folder_ / "clip one.bin") == first);
  EXPECT_EQ(ReadBytes(folder_ / "b.bin"), second);

  // Receive selected: the user keeps only "clip one.bin" while the engine waits.
  const fs::path chosen = env_.Root() / "chosen";
  fs::create_directories(chosen);
  // In mode 3 the folder argument is a list file, and the fetched files land in that file's
  // folder.
  const fs::path listFile = chosen / "~filelist.tmp";
  std::string offered;
  // The engine writes the offered names to the list file before sending WM_STATUSNOTICE_FILELIST.
  // Only the names left in the list when this handler returns are fetched.
  window_.onSend = [&](const Notice& notice) -> intptr_t {
    if (notice.message != WM_STATUSNOTICE_FILELIST) return 0;
    offered = ReadBytes(listFile);
    std::string kept;
    for (size_t start = 0; start < offered.size();) {
      size_t end = offered.find("\r\n", start);
      // end moves past the CRLF, so kept lines keep their terminators; a last line without CRLF
      // runs to the end.
      end = end == std::string::npos ? offered.size() : end + 2;
      const std::string line = offered.substr(start, end - start);
      if (line.find("clip one.bin") != std::string::npos) kept += line;
      start = end;
    }
    WriteBytes(listFile, kept);
    return 0;
  };
  ASSERT_EQ(Receive(3, kind, listFile), RS_NORMAL) << ResultCodeName(lastError_);
  EXPECT_NE(offered.find("b.bin"), std::string::npos) << offered;
  // The list file remains beside the one fetched file.
  EXPECT_EQ(ListNames(chosen), (std::vector<std::string>{"clip one.bin", "~filelist.tmp"}));
  EXPECT_TRUE(ReadBytes(chosen / "clip one.bin") == first);
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

// Each instance is named Kind<n>, for example Kind17.
INSTANTIATE_TEST_SUITE_P(EndToEnd, MediaRoundTrip, ::testing::Values(4, 5, 6, 7, 17, 24, 25),
                         [](const auto& row) { return "Kind" + std::to_string(row.param); });

TEST_F(EndToEnd, MediaInASubfolderOfTheHandsetLandsInASubfolder) {
  // A backslash in the handset object name marks a subfolder, which receive recreates under the
  // target folder.
  handset_.Put("telecom/pn_im/Photos\\a.jpg", "jpeg bytes");
  handset_.Put("telecom/pn_im/b.jpg", "more");
  ASSERT_EQ(Receive(2, 6, folder_), RS_NORMAL);
  EXPECT_EQ(ReadBytes(folder_ / "Photos" / "a.jpg"), "jpeg bytes");
  EXPECT_EQ(ReadBytes(folder_ / "b.jpg"), "more");
}

TEST_F(EndToEnd, BackupRestoredToAnEmptyHandsetBacksUpIdentically) {
  handset_.Put("telecom/cal.vcs",
               "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\nSUMMARY:a\r\nDESCRIPTION:x\r\nEND:VEVENT\r\n"
               "BEGIN:VEVENT\r\nSUMMARY:b\r\nDESCRIPTION:y\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
  const std::string note = "BEGIN:VNOTE\r\nVERSION:1.1\r\nBODY;ENCODING=BASE64:YWJj\r\nEND:VNOTE\r\n";
  // Two notes in one store file and one in another check that whole store files round-trip.
  handset_.Put("telecom/pn_vid.vnt", note + note);
  handset_.Put("telecom/pn_dm_usi.vnt", note);
  const fs::path first = env_.Root() / "backup1";
  fs::create_directories(first);
  // Stores left empty give no backup file, so only three names come back.
  AddEmptyBackupStores(handset_);
  ASSERT_EQ(Receive(5, 0, first, 0, kBackupPassword), RS_NORMAL) << ResultCodeName(lastError_);
  const std::vector<std::string> names = ListNames(first);
  EXPECT_EQ(names, (std::vector<std::string>{"cal.vcs", "pn_dm_usi.vnt", "pn_vid.vnt"}));

  // A second emulator with its own store and pty plays a fresh handset.
  EmulatedHandset empty(env_.Root() / "empty-store");
  AddEmptyBackupStores(empty);
  int lastError = 0;
  // Put mode 4 restores the handset from the backup folder.
  ASSERT_EQ(ferrant_.put(window_.Window(), empty.Port().c_str(), 4, kBackupPassword, 0, first.c_str(), &lastError),
            RS_NORMAL)
      << ResultCodeName(lastError);
  // Restoring reads the backup folder without removing or renaming its files.
  EXPECT_EQ(ListNames(first), names);  // the user's backup is still there

  const fs::path second = env_.Root() / "backup2";
  fs::create_directories(second);
  ASSERT_EQ(ferrant_.get(window_.Window(), empty.Port().c_str(), 5, kBackupPassword, 0, second.c_str(), &lastError, 0),
            RS_NORMAL);
  ASSERT_EQ(ListNames(second), names);
  for (const std::string& name : names) {
    if (name == "cal.vcs") continue;
    EXPECT_EQ(ReadBytes(second / name), ReadBytes(first / name)) << name;
  }
  // The emulator keeps every calendar object put as it came instead of
  // merging its records into one calendar, so only the events can match.
  EXPECT_EQ(Events(ReadBytes(second / "cal.vcs")), Events(ReadBytes(first / "cal.vcs")));
}

TEST_F(EndToEnd, AbortDuringTransferLeavesNothingBehind) {
  handset_.Put("telecom/pn_vi/big.bin", RandomBytes(200000, 3));
  // The abort is called from inside the post of the first data-object notice, so it arrives while
  // the 200000-byte file is in transfer.
  window_.onPost = [this](const Notice& notice) {
    if (notice.message == WM_STATUSNOTICE_DATAOBJECT) ferrant_.abort();
  };
  EXPECT_EQ(Receive(2, 4, folder_), RS_ERR_ABORT);
  // No partial file is kept in the target folder.
  EXPECT_TRUE(ListNames(folder_).empty());
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

TEST_F(EndToEnd, AbortDuringConversionKeepsOnlyWholeFiles) {
  std::string phonebook = kOwnerCard;
  for (const char* name : {"Ann", "Bob", "Cy"}) {
    phonebook += "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:" + std::string(name) + "\r\nEND:VCARD\r\n";
  }
  handset_.Put("telecom/pb.vcf", phonebook);
  window_.onPost = [this](const Notice& notice) {
    // The first progress notice above zero aborts the conversion: only Ann is left, whole and
    // equal to the card as stored.
    if (notice.message == WM_STATUSNOTICE_DATACHANGE && notice.lParam > 0) ferrant_.abort();
  };
  EXPECT_EQ(Receive(2, 1, folder_), RS_ERR_ABORT);
  EXPECT_EQ(ListNames(folder_), (std::vector<std::string>{"Ann.vcf"}));
  EXPECT_EQ(ReadBytes(folder_ / "Ann.vcf"), "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Ann\r\nEND:VCARD\r\n");
}

// What the stand-in engine shows in the unit suites, once with the real
// libraries: a send aborted while its files are converted, a file error of
// the engine, a media file sent into a handset folder, and same-named files.

TEST_F(EndToEnd, SendAbortedDuringConversionReachesNoHandsetAndLeavesNoWorkingFiles) {
  window_.onPost = [this](const Notice& notice) {
    // With three files, progress runs 0, 33, 66 (100*0/3, 100*1/3, 100*2/3, truncated); aborting
    // at 66 stops before the third file is converted.
    if (notice.message == WM_STATUSNOTICE_DATACHANGE && notice.lParam == 66) ferrant_.abort();
  };
  const std::string files = PcFile("a.jpg", "a") + "\n" + PcFile("b.jpg", "b") + "\n" + PcFile("c.jpg", "c");
  EXPECT_EQ(Send(1, 6, files), RS_ERR_ABORT);
  EXPECT_EQ(window_.LParams(WM_STATUSNOTICE_DATACHANGE), (std::vector<intptr_t>{0, 33, 66}))
      << "the third file is not converted";
  // Conversion comes before the port is opened, so nothing reaches the handset.
  EXPECT_TRUE(handset_.Emulator().Requests().empty()) << "the port is not even opened";
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
  // The engine is unloaded even after an abort.
  EXPECT_FALSE(LibraryIsLoaded("libWirelet.so"));
}

TEST_F(EndToEnd, EngineFileErrorBecomesLastErrorAndTheWorkingFolderIsCleaned) {
  std::string phonebook;
  // 400 cards of about 118 bytes each (a 67-byte NOTE line each) make some 47 KB, far over the
  // 4096-byte limit.
  for (int i = 0; i < 400; ++i) {
    phonebook += "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Person " + std::to_string(i) + "\r\nNOTE:" + std::string(60, 'n') +
                 "\r\nEND:VCARD\r\n";
  }
  handset_.Put("telecom/pb.vcf", phonebook);
  int result = 0;
  {
    // The engine's working copy of the phonebook cannot grow past 4 KiB.
    const test::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Applied());
    // The limit holds only inside this block, around the Receive call.
    result = Receive(2, 1, folder_);
  }
  EXPECT_EQ(result, RS_ERR_FILEIO) << ResultCodeName(result);
  // The engine's errno, EFBIG, reaches lastError_ while the result is RS_ERR_FILEIO.
  EXPECT_EQ(lastError_, EFBIG);
  EXPECT_TRUE(ListNames(folder_).empty());
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

TEST_F(EndToEnd, MediaSentIntoAHandsetFolderCarriesTheFolderInItsName) {
  // "\tMusic" after a.png's path names a handset folder; b.png has none.
  ASSERT_EQ(Send(1, 6, PcFile("a.png", "abc") + "\tMusic\n" + PcFile("b.png", "x")), RS_NORMAL)
      << ResultCodeName(lastError_);
  const std::vector<emulator::StoredObject> stored = handset_.Emulator().StoredObjects();
  ASSERT_EQ(stored.size(), 2u);
  const std::string first(stored[0].bytes.begin(), stored[0].bytes.end());
  const std::string second(stored[1].bytes.begin(), stored[1].bytes.end());
  // Folder and name are joined with a backslash, the separator that receive turns into a
  // subfolder.
  EXPECT_NE(first.find("X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Music\\a.png\r\n"), std::string::npos)
      << first;
  EXPECT_NE(second.find("X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:b.png\r\n"), std::string::npos) << second;
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

// The working copies of same-named files get "~" prefixes; without them the
// copies would replace each other and one to-do would be sent three times.
TEST_F(EndToEnd, SameNamedFilesFromDifferentFoldersAreAllSent) {
  std::string files;
  for (const char* folder : {"one", "two", "three"}) {
    fs::create_directories(pc_ / folder);
    // "\n" only goes between entries, so the list has no empty entry.
    if (!files.empty()) files += "\n";
    files += PcFile(std::string(folder) + "/day.vcs", "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VTODO\r\nSUMMARY:" +
                                                          std::string(folder) + "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  }
  ASSERT_EQ(Send(1, 18, files), RS_NORMAL) << ResultCodeName(lastError_);
  const std::vector<emulator::StoredObject> stored = handset_.Emulator().StoredObjects();
  // All three are sent, in order, and each stored object holds its own summary.
  ASSERT_EQ(stored.size(), 3u);
  const char* summaries[] = {"QUOTED-PRINTABLE:one\r\n", "QUOTED-PRINTABLE:two\r\n", "QUOTED-PRINTABLE:three\r\n"};
  for (size_t i = 0; i < stored.size(); ++i) {
    const std::string bytes(stored[i].bytes.begin(), stored[i].bytes.end());
    EXPECT_NE(bytes.find(summaries[i]), std::string::npos) << bytes;
  }
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

}  // namespace
}  // namespace tidewell::service
