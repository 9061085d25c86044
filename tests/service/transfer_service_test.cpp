/*
 * Drives TransferService's GetObject, PutObject and Abort against FakeEngine inside an isolated
 * environment. It checks the order of argument checks, how port names and discovery become device
 * paths, and how catalogue items reach the engine. It also covers when the work folder exists,
 * when the engine library is loaded, and how the engine's detail reaches the caller's last-error
 * variable. Each test's engine behaviour sets the call's result and may also inspect files, call
 * Abort or set that detail.
 */
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>

#include "platform/result_codes.h"
#include "service/engine_binding.h"
#include "service/transfer_service.h"
#include "service_test_support.h"

namespace tidewell::service {
namespace {

using namespace tidewell::service::testing;
namespace fs = std::filesystem;

class TransferServiceTest : public ::testing::Test {
 protected:
  // Both discovery roots lie under the isolated root, so a handset is discovered only when a test
  // registers one there. The user folder is created so that folder checks pass.
  TransferServiceTest() {
    DiscoveryRoots roots;
    roots.sysfs = env_.Root() / "no-sys";
    roots.registrations = env_.RegistrationFolder();
    service_.SetDiscoveryRootsForTesting(roots);
    folder_ = env_.Root() / "user";
    fs::create_directories(folder_);
  }

  // Shorthand for GetObject through the recorder's window with port ttyFAKE and password "5863".
  // The detail lands in lastError_ unless the caller passes its own variable.
  int Get(int mode, int kind, const char* folder, const char* port = "ttyFAKE", int* lastError = nullptr) {
    return service_.GetObject(window_.Window(), port, mode, "5863", kind, folder, lastError ? lastError : &lastError_, 0);
  }

  IsolatedEnvironment env_;
  FakeEngine engine_;
  NoticeRecorder window_;
  TransferService service_;
  fs::path folder_;
  int lastError_ = 0;
};

// One row of the argument table: which call is made, whether a window and a password are passed,
// the mode, kind and folder, and the expected result.
struct CheckCase {
  const char* label;
  bool isGet;
  bool window;
  int mode;
  bool password;
  int kind;
  const char* folder;  // "@" stands for an existing folder
  int expected;        // RS_ERR_DBLOCK: the stand-in engine was reached
};

class ArgumentChecks : public TransferServiceTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ArgumentChecks, ComeInTheirOrder) {
  const CheckCase& c = GetParam();
  engine_.behaviour = [](const RecordedCall&, TransferItem*, int*) { return RS_ERR_DBLOCK; };
  // A folder of "@" becomes the fixture's real folder, any other given string becomes empty, and a
  // null entry stays null, so NoFolder and EmptyFolder send different inputs.
  const std::string folder = c.folder != nullptr && std::string(c.folder) == "@" ? folder_.string() : "";
  const char* folderArgument = c.folder == nullptr ? nullptr : folder.c_str();
  // The sentinel shows that a call refused by an argument check leaves the caller's variable as it
  // was.
  int lastError = 777;
  NoticeWindow* window = c.window ? window_.Window() : nullptr;
  // A present password is the empty string, so every accepted row also shows that an empty
  // password counts as given.
  const char* password = c.password ? "" : nullptr;
  const int result = c.isGet ? service_.GetObject(window, "ttyFAKE", c.mode, password, c.kind, folderArgument, &lastError, 0)
                             : service_.PutObject(window, "ttyFAKE", c.mode, password, c.kind, folderArgument, &lastError);
  EXPECT_EQ(result, c.expected) << ResultCodeName(result);
  // Accepted rows reach the engine exactly once; refused rows never reach it.
  EXPECT_EQ(engine_.Calls().size(), c.expected == RS_ERR_DBLOCK ? 1u : 0u);
  if (c.expected != RS_ERR_DBLOCK) {
    EXPECT_EQ(lastError, 777);
  }
}

// Rows stack faults to show the check order. NoWindow also has a bad mode, password, kind and
// folder yet gets RS_ERR_HANDLE, and NoPassword also lacks a folder yet gets RS_ERR_PASS.
// GetObject refuses modes 1 and 4 and PutObject refuses 2, 3 and 5; mode 3 refuses kinds 1 and 18,
// mode 2 refuses kind 3, and mode 5 takes kind 0.
INSTANTIATE_TEST_SUITE_P(
    TransferService, ArgumentChecks,
    ::testing::Values(
        CheckCase{"NoWindow", true, false, 9, false, 0, nullptr, RS_ERR_HANDLE},
        CheckCase{"ModeZero", true, true, 0, true, 1, "@", RS_ERR_MODE},
        CheckCase{"ModeSix", false, true, 6, true, 1, "@", RS_ERR_MODE},
        CheckCase{"SendGivenToGet", true, true, 1, true, 1, "@", RS_ERR_MODE},
        CheckCase{"RestoreGivenToGet", true, true, 4, true, 1, "@", RS_ERR_MODE},
        CheckCase{"ReceiveGivenToPut", false, true, 2, true, 1, "@", RS_ERR_MODE},
        CheckCase{"SelectedGivenToPut", false, true, 3, true, 4, "@", RS_ERR_MODE},
        CheckCase{"BackupGivenToPut", false, true, 5, false, 1, "@", RS_ERR_MODE},
        CheckCase{"NoPassword", true, true, 2, false, 1, nullptr, RS_ERR_PASS},
        CheckCase{"CatalogueOnlyKind", true, true, 2, true, 3, "@", RS_ERR_KIND},
        CheckCase{"UnknownKind", false, true, 1, true, 19, "@", RS_ERR_KIND},
        CheckCase{"ContactsNotSelectable", true, true, 3, true, 1, "@", RS_ERR_KIND},
        CheckCase{"ToDoNotSelectable", true, true, 3, true, 18, "@", RS_ERR_KIND},
        CheckCase{"NoFolder", true, true, 2, true, 1, nullptr, RS_ERR_FILEIO},
        CheckCase{"EmptyFolder", false, true, 1, true, 1, "", RS_ERR_FILEIO},
        CheckCase{"BackupTakesAnyKind", true, true, 5, true, 0, "@", RS_ERR_DBLOCK},
        CheckCase{"EmptyPasswordAccepted", true, true, 2, true, 25, "@", RS_ERR_DBLOCK},
        CheckCase{"SelectedMedia", true, true, 3, true, 17, "@", RS_ERR_DBLOCK}),
    [](const auto& row) { return std::string(row.param.label); });

// With no port and nothing registered, RS_ERR_PORT comes even ahead of the missing window, and
// nothing is made: no engine call and no work folder.
TEST_F(TransferServiceTest, NoHandsetGivesPortErrorBeforeAnythingElse) {
  EXPECT_EQ(service_.GetObject(nullptr, nullptr, 2, "5863", 1, folder_.c_str(), &lastError_, 0), RS_ERR_PORT);
  EXPECT_EQ(service_.PutObject(window_.Window(), nullptr, 1, "5863", 1, "x.vcf", &lastError_), RS_ERR_PORT);
  EXPECT_TRUE(engine_.Calls().empty());
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

TEST_F(TransferServiceTest, PortNamesBecomeDevicePathsAndDiscoveryFindsRegisteredHandsets) {
  engine_.behaviour = [](const RecordedCall&, TransferItem*, int*) { return RS_ERR_DBLOCK; };
  // A bare name gains the /dev/ prefix, so ttyS9 reaches the engine as /dev/ttyS9, while an
  // absolute path passes unchanged.
  Get(5, 0, folder_.c_str(), "ttyS9");
  Get(5, 0, folder_.c_str(), "/dev/pts/3");
  const fs::path pty = env_.Root() / "pty";
  WriteBytes(pty, "");
  fs::create_directories(env_.RegistrationFolder());
  // A symlink in the registration folder registers a handset; with a null port the engine receives
  // the link's target, not the link's own path.
  fs::create_symlink(pty, env_.RegistrationFolder() / "emulator");
  Get(5, 0, folder_.c_str(), nullptr);
  const auto calls = engine_.Calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].port, "/dev/ttyS9");
  EXPECT_EQ(calls[1].port, "/dev/pts/3");
  EXPECT_EQ(calls[2].port, pty.string());
}

// Mode 2 with kind 18 and mode 3 with kind 24 each hand the engine one item built from the
// catalogue entry for that kind.
TEST_F(TransferServiceTest, ReceiveItemsComeFromTheCatalogue) {
  engine_.behaviour = [](const RecordedCall&, TransferItem*, int*) { return RS_ERR_DBLOCK; };
  Get(2, 18, folder_.c_str());
  const std::string listFile = (folder_ / "~filelist.tmp").string();
  // For mode 3 the folder argument names a list file, which is passed through unchanged ahead of
  // the data file's path.
  Get(3, 24, listFile.c_str());
  const auto calls = engine_.Calls();
  ASSERT_EQ(calls.size(), 2u);

  ASSERT_EQ(calls[0].count, 1);
  const CopiedItem& toDo = calls[0].items[0];
  // Each call works in a private folder of its own under the work folder.
  const fs::path toDoPath(toDo.paths);
  EXPECT_EQ(toDoPath.filename(), "cal.vcs");
  EXPECT_EQ(toDoPath.parent_path().parent_path(), env_.WorkFolder());
  EXPECT_TRUE(toDoPath.parent_path().filename().string().starts_with("call-"));
  EXPECT_EQ(toDo.pathCount, 1);
  EXPECT_EQ(toDo.objectName, "telecom/cal.vcs");
  EXPECT_EQ(toDo.infoName, "telecom/cal/info.log");
  EXPECT_EQ(toDo.recordEnd, "END:VTODO");
  EXPECT_EQ(toDo.kind, 18);
  EXPECT_EQ(toDo.reserved, 0);
  EXPECT_EQ(toDo.tag, 0);

  const CopiedItem& selected = calls[1].items[0];
  // A selected item carries two paths in one string split by a newline: the caller's list file
  // first, then the data file in the call's private folder.
  const size_t newline = selected.paths.find('\n');
  ASSERT_NE(newline, std::string::npos);
  EXPECT_EQ(selected.paths.substr(0, newline), listFile);
  const fs::path dataPath(selected.paths.substr(newline + 1));
  EXPECT_EQ(dataPath.filename(), "pn_vc.vnt");
  EXPECT_EQ(dataPath.parent_path().parent_path(), env_.WorkFolder());
  EXPECT_EQ(selected.objectName, "telecom/pn_vc/");
  EXPECT_EQ(selected.infoName, "telecom/pn_vc_p.vnt");
  EXPECT_EQ(selected.recordEnd, "END:VNOTE");
}

// Backup (mode 5, kind 0) hands the engine 36 catalogue items that write straight into the user
// folder, so no work folder exists even while the engine runs.
TEST_F(TransferServiceTest, BackupFillsThirtySixItemsWithoutWorkFolder) {
  bool workFolderDuringCall = true;
  engine_.behaviour = [&](const RecordedCall&, TransferItem*, int*) {
    workFolderDuringCall = fs::exists(env_.WorkFolder());
    return RS_NORMAL;
  };
  EXPECT_EQ(Get(5, 0, folder_.c_str()), RS_NORMAL);
  EXPECT_FALSE(workFolderDuringCall);
  const RecordedCall call = engine_.Calls().at(0);
  ASSERT_EQ(call.count, 36);
  EXPECT_EQ(call.items[0].recordEnd, "DESCRIPTION");
  // Written under a hidden part name, moved onto "pn_vid.vnt" when complete.
  EXPECT_EQ(fs::path(call.items[1].paths).parent_path(), folder_);
  EXPECT_TRUE(fs::path(call.items[1].paths).filename().string().starts_with(".ferrant-"));
  EXPECT_TRUE(call.items[1].paths.ends_with("-backup-pn_vid.vnt.part"));
  EXPECT_EQ(call.items[1].objectName, "telecom/pn_vid.vnt");
  EXPECT_EQ(call.items[1].infoName, "telecom/pn_vid/info.log");
  EXPECT_EQ(call.items[17].objectName, "telecom/pn_dld_ima.vnt");
  EXPECT_EQ(call.items[18].objectName, "telecom/pn_dld_aud.vnt");
  EXPECT_EQ(call.items[35].kind, 47);
  // Every item has a single path, and some catalogue object names are left out of the backup set.
  for (const CopiedItem& item : call.items) {
    EXPECT_EQ(item.pathCount, 1);
    EXPECT_NE(item.objectName, "telecom/zev_ml_rm2.vnt");
    EXPECT_NE(item.objectName, "telecom/pn_ja_stg.vnt");
    EXPECT_NE(item.objectName, "telecom/pn_temp.vnt");
  }
}

// The engine deletes every file it is given after a restore, so the originals surviving shows the
// engine received copies of them. Its object names lack the telecom/ prefix that backup items use.
TEST_F(TransferServiceTest, RestoreLeavesTheUsersBackupInPlace) {
  WriteBytes(folder_ / "cal.vcs", "calendar backup");
  WriteBytes(folder_ / "pn_vid.vnt", "video backup");
  std::string seen;
  engine_.behaviour = [&](const RecordedCall& call, TransferItem*, int*) {
    seen = ReadBytes(call.items[0].paths) + "|" + ReadBytes(call.items[1].paths);
    EXPECT_EQ(call.items[1].objectName, "pn_vid.vnt");
    for (const CopiedItem& item : call.items) fs::remove(item.paths);  // as the engine does after a restore
    return RS_NORMAL;
  };
  // Restore is PutObject with mode 4 and kind 0; afterwards no work folder remains.
  EXPECT_EQ(service_.PutObject(window_.Window(), "ttyFAKE", 4, "5863 5863", 0, folder_.c_str(), &lastError_), RS_NORMAL);
  EXPECT_EQ(seen, "calendar backup|video backup");
  EXPECT_EQ(ReadBytes(folder_ / "cal.vcs"), "calendar backup");
  EXPECT_EQ(ReadBytes(folder_ / "pn_vid.vnt"), "video backup");
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
}

// RTLD_NOLOAD makes dlopen return a handle only when the library is already in the process,
// without loading it; dlclose drops the reference that a successful probe added.
bool IsLoaded(const char* library) {
  void* handle = dlopen(library, RTLD_NOW | RTLD_NOLOAD);
  if (handle == nullptr) return false;
  dlclose(handle);
  return true;
}

// The engine library is present only while the behaviour runs. Abort before any call returns
// RS_NORMAL without reaching the engine, while Abort inside the call reaches the engine's abort
// once, and detail 42 becomes lastError_.
TEST_F(TransferServiceTest, EngineIsLoadedForTheCallOnlyAndAbortReachesIt) {
  bool loadedDuringCall = false;
  engine_.behaviour = [&](const RecordedCall&, TransferItem*, int* detail) {
    loadedDuringCall = IsLoaded("libFakeWirelet.so");
    EXPECT_EQ(service_.Abort(), RS_NORMAL);  // from the GUI's thread, in real life
    *detail = 42;
    return RS_ERR_ABORT;
  };
  EXPECT_EQ(service_.Abort(), RS_NORMAL);  // before the call: nothing loaded, no effect
  EXPECT_EQ(Get(2, 1, folder_.c_str()), RS_ERR_ABORT);
  EXPECT_TRUE(loadedDuringCall);
  EXPECT_FALSE(IsLoaded("libFakeWirelet.so"));
  EXPECT_EQ(engine_.AbortCalls(), 1);
  EXPECT_EQ(lastError_, 42);
}

// With a library lacking the abort export, Abort during the call returns RS_ERR_DLLSYS.
// abortResult starts at 0, so the check also proves the behaviour ran.
TEST_F(TransferServiceTest, EngineWithoutAbortExportIsReported) {
  FakeEngine noAbort("libFakeWireletNoAbort.so");
  int abortResult = 0;
  noAbort.behaviour = [&](const RecordedCall&, TransferItem*, int*) {
    abortResult = service_.Abort();
    return RS_NORMAL;
  };
  Get(5, 0, folder_.c_str());
  EXPECT_EQ(abortResult, RS_ERR_DLLSYS);
}

// When the library cannot be found, both GetObject and PutObject return RS_ERR_DLLSYS, PutObject
// even with no last-error variable.
TEST_F(TransferServiceTest, MissingEngineIsDllSysUnlessAnAbortCameFirst) {
  EngineBinding::SetLibraryNameForTesting("libNoSuchEngine.so");
  EXPECT_EQ(Get(2, 1, folder_.c_str()), RS_ERR_DLLSYS);
  EXPECT_EQ(service_.PutObject(window_.Window(), "ttyFAKE", 4, "", 0, folder_.c_str(), nullptr), RS_ERR_DLLSYS);

  // Run with the abort flag already set returns RS_ERR_ABORT without loading anything, so a prior
  // abort outranks the missing library.
  EngineBinding binding;
  const std::atomic<bool> aborted{true};
  int detail = 0;
  EXPECT_EQ(binding.Run(EngineCall::Get, aborted, window_.Window(), "p", 2, "", nullptr, 1, &detail), RS_ERR_ABORT);
  EXPECT_FALSE(binding.IsLoaded());
}

// Without a working folder of its own the call fails with the reason, and a
// plain file standing where the folder belongs is the user's: it stays.
TEST_F(TransferServiceTest, NoUsableWorkFolderIsAFileErrorThatTouchesNothing) {
  // A plain file at the work folder's path makes creating the folder fail with ENOTDIR, which
  // reaches lastError_, and the file's content is left unchanged.
  fs::create_directories(env_.WorkFolder().parent_path());
  WriteBytes(env_.WorkFolder(), "not ours");
  EXPECT_EQ(Get(2, 1, folder_.c_str()), RS_ERR_FILEIO);
  EXPECT_EQ(lastError_, ENOTDIR);
  EXPECT_EQ(ReadBytes(env_.WorkFolder()), "not ours");
  // A restore that fails so removes no "restore" folder beside the program.
  const fs::path besideProgram = fs::current_path() / "restore";
  // The test makes a restore folder holding a file only when none exists, and removes only what it
  // made, so an existing folder is untouched either way.
  const bool hadRestoreFolder = fs::exists(besideProgram);
  if (!hadRestoreFolder) WriteBytes(besideProgram / "keep", "the user's");
  EXPECT_EQ(service_.PutObject(window_.Window(), "ttyFAKE", 4, "5863 5863", 0, folder_.c_str(), &lastError_),
            RS_ERR_FILEIO);
  EXPECT_TRUE(fs::exists(besideProgram));
  if (!hadRestoreFolder) fs::remove_all(besideProgram);
  // Neither refused call reached the engine.
  EXPECT_TRUE(engine_.Calls().empty());
}

TEST_F(TransferServiceTest, FailedReceiveLeavesNoWorkingFiles) {
  // The engine writes half a vCard, then times out with detail 5. The detail reaches lastError,
  // and neither the work folder nor any file in the user folder remains.
  engine_.behaviour = [](const RecordedCall& call, TransferItem*, int* detail) {
    WriteBytes(call.items[0].paths, "BEGIN:VCARD\r\nFN:half");
    *detail = 5;
    return RS_ERR_TIMEOUT;
  };
  int lastError = 0;
  EXPECT_EQ(service_.GetObject(window_.Window(), "ttyFAKE", 2, "5863", 1, folder_.c_str(), &lastError, 0), RS_ERR_TIMEOUT);
  EXPECT_EQ(lastError, 5);
  EXPECT_FALSE(fs::exists(env_.WorkFolder()));
  EXPECT_TRUE(ListNames(folder_).empty());
  // A caller without a last-error variable is not written through.
  EXPECT_EQ(service_.GetObject(window_.Window(), "ttyFAKE", 2, "5863", 1, folder_.c_str(), nullptr, 0), RS_ERR_TIMEOUT);
}

// An RS_ERR_FILEIO from the engine keeps the engine's errno, here ENOSPC, as the last error, just
// as the service's own folder failure keeps ENOTDIR.
TEST_F(TransferServiceTest, EnginesFileErrorKeepsItsSystemError) {
  engine_.behaviour = [](const RecordedCall&, TransferItem*, int* detail) {
    *detail = ENOSPC;
    return RS_ERR_FILEIO;
  };
  EXPECT_EQ(Get(2, 1, folder_.c_str()), RS_ERR_FILEIO);
  EXPECT_EQ(lastError_, ENOSPC);
}

}  // namespace
}  // namespace tidewell::service
