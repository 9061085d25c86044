// tidewell-cli as a user runs it: every command against the handset emulator,
// every exit code the suite can bring about, usage errors, Ctrl-C in the
// middle of a transfer, and output on a terminal and off one.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "emulator/handset_emulator.h"
#include "tests/cli/cli_runner.h"
#include "tests/service/fake_sysfs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace tidewell::cli_test {
namespace {

namespace fs = std::filesystem;
using emulator::EmulatorConfig;
using emulator::FaultKind;
using emulator::FaultRule;
using emulator::HandsetEmulator;
using emulator::RequestKind;

// Exit codes the suite expects from tidewell-cli. RunCli sets CliRun::exitCode to -1 when the
// child did not exit normally, so a crash or the runner's SIGKILL after its quiet limit matches
// none of them.
constexpr int kExitSuccess = 0;
constexpr int kExitUsage = 1;
constexpr int kExitNoHandset = 2;
constexpr int kExitPortBusy = 3;
constexpr int kExitNoPermission = 4;
constexpr int kExitAuthentication = 5;
constexpr int kExitLinkError = 7;
constexpr int kExitHandsetFull = 8;
constexpr int kExitFileError = 9;
constexpr int kExitNothingToTransfer = 10;
constexpr int kExitCancelled = 11;
constexpr int kExitBackupDiffers = 13;

// Long enough that an abort that did not work is obvious: minutes at the rate below.
constexpr size_t kLongAudioSize = 4 * 1024 * 1024;
// Bytes per second for the emulator's transport. kLongAudioSize at this rate is 4194304 / 20000,
// about 210 s, so a transfer is still running when the signal arrives. The three 27000 bytes of
// images in the terminal test take about 1.35 s, past the one second the bar waits before it shows
// a rate.
constexpr uint64_t kSlowRate = 20000;
// The progress bar's width on a terminal, in characters.
constexpr size_t kBarWidth = 30;

// A USB serial port whose ids are not in the handset list. The tests expect its tty name, its
// "0a1b:2c3d" ids, its model and its driver to reappear in the program's port listings and hints.
const test::UsbTtyLayout kUnlistedAcm{"ttyACM0", "1-1", "02", "02", "0a1b", "2c3d", "cdc_acm", "Orrin", "Handset 7",
                                      false};

// Substring test; with an empty part it is always true, because find("") returns 0.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Counts the direct entries of a folder, not recursively, and never throws.
size_t FileCount(const fs::path& folder) {
  size_t count = 0;
  std::error_code error;
  // A folder that does not exist sets error in the constructor, so the loop never runs and the
  // count is 0. The "nothing to transfer" check relies on this, since that run may never create
  // its folder.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) ++count;
  return count;
}

// Each test gets its own temporary folder holding a copy of the demo store, a fake sysfs and the
// home, runtime and config folders. options_.environment points the program's lookups at them
// instead of the real ones.
class Cli : public ::testing::Test {
 protected:
  // sysfs_ is built from root_.Path(), so root_ must stay declared before sysfs_. store_, runtime_
  // and out_ are initialised before this body runs, because every member is.
  Cli() : sysfs_(root_.Path()) {
    // The emulator works on this copy, so tests that add, remove or replace store files leave the
    // source tree alone.
    fs::copy(fs::path(TIDEWELL_SOURCE_ROOT) / "emulator" / "demo_store", store_, fs::copy_options::recursive);
    fs::create_directories(runtime_);
    fs::create_directories(root_.Path() / "config");
    fs::create_directories(root_.Path() / "home");
    // Every Run passes these variables. A value of "" would remove one instead, but none here is
    // empty.
    options_.environment = {{"TIDEWELL_SYSFS_ROOT", sysfs_.Root().string()},
                            {"HOME", (root_.Path() / "home").string()},
                            {"XDG_RUNTIME_DIR", runtime_.string()},
                            {"XDG_CONFIG_HOME", (root_.Path() / "config").string()}};
  }

  // Overrides the store and keepRecords whatever the caller set. Assigning handset_ destroys any
  // emulator started earlier in the same test.
  void StartHandset(EmulatorConfig config = {}) {
    config.store = store_;
    config.keepRecords = false;
    handset_ = std::make_unique<HandsetEmulator>(config);
    // In a helper, a fatal gtest assertion only returns from this function. The calling test goes
    // on, already marked failed.
    ASSERT_TRUE(handset_->Start()) << handset_->LastError();
  }

  // The way the emulator program's --register does it.
  void RegisterHandset() {
    // The runtime folder the program searches for registered handsets. A symlink there to the
    // emulator's port lets a run without --port find it.
    const fs::path folder = runtime_ / "tidewell" / "handsets";
    fs::create_directories(folder);
    fs::create_symlink(handset_->PortPath(), folder / "emulator-test");
  }

  // Uses the fixture's options_, so a change a test makes to signalAfterLine or terminal applies
  // to every later Run in that test.
  CliRun Run(const std::vector<std::string>& arguments) { return RunCli(arguments, options_); }

  // Runs the program without root's powers to open any file and any exclusive
  // terminal: they are dropped from the bounding set of a thread of its own,
  // which the program it starts inherits. An ordinary user has none of them.
  CliRun RunWithoutRootPowers(const std::vector<std::string>& arguments) {
    // Stays default, with exitCode -1, when the drop fails and the program is not run. The
    // exit-code checks then fail as well.
    CliRun run;
    bool dropped = true;
    // Capability bounding sets belong to a thread. Dropping them on a thread of its own leaves the
    // test process's main thread, and later tests, with theirs.
    std::thread starter([&] {
      // As an ordinary user there is nothing to drop, so dropped stays true and the program runs
      // directly.
      if (::geteuid() == 0) {
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_SYS_ADMIN}) {
          // Stops trying after the first failure: the && skips the later prctl calls.
          dropped = dropped && ::prctl(PR_CAPBSET_DROP, capability, 0, 0, 0) == 0;
        }
      }
      // The spawn happens on this thread, so the child starts from the reduced bounding set.
      if (dropped) run = Run(arguments);
    });
    // join makes the thread's writes to run and dropped visible here.
    starter.join();
    EXPECT_TRUE(dropped) << "could not drop root's powers";
    return run;
  }

  test::TempFolder root_{"cli-test"};
  test::FakeSysfs sysfs_;
  fs::path store_ = root_.Path() / "store";
  fs::path runtime_ = root_.Path() / "runtime";
  fs::path out_ = root_.Path() / "out";
  CliOptions options_;
  std::unique_ptr<HandsetEmulator> handset_;
};

// error is a piece of text the run's standard error must contain.
struct UsageCase {
  std::vector<std::string> arguments;
  const char* error;
};

// Each case must exit with the usage code, explain itself on standard error and print nothing to
// standard output.
TEST_F(Cli, UsageErrorsAreReportedAndNeverTakenForNames) {
  const UsageCase cases[] = {
      {{}, "no command given"},
      {{"receive", "contacts", "--bogus"}, "unknown option \"--bogus\""},
      {{"--frobnicate", "receive", "contacts", "x"}, "unknown option"},
      {{"receive", "letters", "x"}, "unknown kind \"letters\""},
      {{"receive", "contacts"}, "usage: receive KIND FOLDER"},
      {{"send", "image"}, "usage: send KIND FILE..."},
      {{"list", "contacts"}, "only file kinds"},
      {{"receive", "image", "x", "--select", "0"}, "--select needs numbers"},
      {{"receive", "image", "x", "--select", "1", "--match", "*"}, "not both"},
      {{"ports", "--port"}, "--port needs a value"},
      {{"send", "image", "a.png", "--outlook"}, "--outlook belongs to \"receive\""},
      {{"fly"}, "unknown command \"fly\""},
      {{"backup"}, "usage: backup FOLDER"},
      {{"verify", "x", "y"}, "usage: verify FOLDER"},
      {{"backup", "x", "--dry-run"}, "--dry-run belongs to \"restore\""},
      {{"restore", "x", "--outlook"}, "--outlook belongs to \"receive\" and \"backup\""},
      {{"restore", "x", "--select", "1"}, "--select and --match belong to \"receive\""},
      {{"verify", "x", "--port", "ttyACM0"}, "no use without a handset"},
      {{"restore", "x", "--dry-run", "--password-file", "p"}, "no use without a handset"},
  };
  // No handset or sysfs entry is set up, so any case that got past argument checking would fail
  // some other way.
  for (const UsageCase& c : cases) {
    const CliRun run = Run(c.arguments);
    EXPECT_EQ(run.exitCode, kExitUsage) << c.error;
    EXPECT_TRUE(Contains(run.err, c.error)) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
  }
  // Relative to the test's working folder. Had an option or a usage mistake been taken as a folder
  // name, these would now exist.
  EXPECT_FALSE(fs::exists("--bogus"));
  EXPECT_FALSE(fs::exists("x"));
}

// --help wins over a command and --quiet given before it, and still prints to standard output.
TEST_F(Cli, HelpListsTheExitCodesAndVersionPrintsTheVersionInAnyOrder) {
  CliRun run = Run({"receive", "--quiet", "--help"});
  EXPECT_EQ(run.exitCode, kExitSuccess);
  EXPECT_TRUE(Contains(run.out, "Usage: tidewell-cli COMMAND"));
  EXPECT_TRUE(Contains(run.out, " 11  cancelled (Ctrl-C)"));
  EXPECT_TRUE(Contains(run.out, "contacts, calendar, todo"));
  run = Run({"--version"});
  EXPECT_EQ(run.exitCode, kExitSuccess);
  EXPECT_TRUE(Contains(run.out, "tidewell-cli ")) << run.out;
}

// With only the unlisted port present, "ports" exits with "no handset" but still names the port
// and the command that would remember it.
TEST_F(Cli, PortsListsAnUnknownAcmPortAndRememberChoosesIt) {
  sysfs_.AddUsbTty(kUnlistedAcm);
  CliRun run = Run({"ports"});
  EXPECT_EQ(run.exitCode, kExitNoHandset);
  EXPECT_TRUE(Contains(run.out, "  /dev/ttyACM0\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "0a1b:2c3d Orrin Handset 7, driver cdc_acm")) << run.out;
  EXPECT_TRUE(Contains(run.out, "tidewell-cli ports --remember /dev/ttyACM0")) << run.out;

  // --remember takes the bare tty name too. The ids are written under XDG_CONFIG_HOME, which
  // points into the temporary folder.
  run = Run({"ports", "--remember", "ttyACM0"});
  EXPECT_EQ(run.exitCode, kExitSuccess) << run.err;
  EXPECT_TRUE(Contains(test::ReadBytes(root_.Path() / "config" / "ZEV" / "registry.reg"), "0a1b:2c3d"));

  // Once remembered, the port is marked with "*" and the listing exits with success.
  run = Run({"ports"});
  EXPECT_EQ(run.exitCode, kExitSuccess);
  EXPECT_TRUE(Contains(run.out, "* /dev/ttyACM0\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "USB ids in the handset list")) << run.out;

  // A path that is not a USB serial port is refused with the "no handset" code.
  run = Run({"ports", "--remember", "/dev/ttyS9"});
  EXPECT_EQ(run.exitCode, kExitNoHandset);
  EXPECT_TRUE(Contains(run.err, "not a USB serial port"));
}

// No --port: the program finds the emulator only through the symlink RegisterHandset made.
TEST_F(Cli, ReceiveFindsTheRegisteredHandsetAndSumsUpInPlainLines) {
  StartHandset();
  RegisterHandset();
  // The demo store's contacts come out as two files in out_.
  const CliRun run = Run({"receive", "contacts", out_.string()});
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.err;
  EXPECT_EQ(FileCount(out_), 2u);
  EXPECT_TRUE(Contains(run.out, "The data was received.\n"));
  EXPECT_TRUE(Contains(run.out, "2 files received into " + out_.string() + " (port " + handset_->PortPath() + ")"));
  EXPECT_TRUE(Contains(run.out, "owner's own card"));
  // Not a terminal: no bar redrawn in place, no escape sequences.
  EXPECT_FALSE(Contains(run.out, "\r"));
  EXPECT_FALSE(Contains(run.out, "\x1b"));
  EXPECT_TRUE(run.err.empty()) << run.err;
}

// --quiet is given before the command and --verbose after it, so both positions are accepted.
TEST_F(Cli, QuietPrintsNothingAndVerbosePrintsEveryNotice) {
  StartHandset();
  CliRun run = Run({"--quiet", "receive", "contacts", out_.string(), "--port", handset_->PortPath()});
  EXPECT_EQ(run.exitCode, kExitSuccess) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_TRUE(run.err.empty()) << run.err;

  // A separate folder, so the calendar run does not meet the contacts files already in out_.
  run = Run({"receive", "calendar", (root_.Path() / "cal").string(), "--verbose", "--port", handset_->PortPath()});
  EXPECT_EQ(run.exitCode, kExitSuccess) << run.err;
  EXPECT_TRUE(Contains(run.out, "WM_STATUSNOTICE_DATASTART")) << run.out;
}

TEST_F(Cli, ListShowsTitlesAndReceiveTakesTheChosenOnes) {
  StartHandset();
  const std::string port = handset_->PortPath();
  // List numbers the handset's titles from 1; --select and --match below work on these titles.
  CliRun run = Run({"list", "image", "--port", port});
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.err;
  // The handset's titles, which its list gives before the file names.
  EXPECT_TRUE(Contains(run.out, "   1  Café sign\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "   2  sunrise\n")) << run.out;

  // Number 2 is "sunrise", and only its file arrives.
  run = Run({"receive", "image", (out_ / "select").string(), "--select", "2", "--port", port});
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.err;
  EXPECT_TRUE(fs::exists(out_ / "select" / "sunrise.png"));
  EXPECT_EQ(FileCount(out_ / "select"), 1u);

  // The pattern is matched against titles: "Caf*" picks "Café sign" and saves it under that title.
  run = Run({"receive", "image", (out_ / "match").string(), "--match", "Caf*", "--port", port});
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.err;
  EXPECT_TRUE(fs::exists(out_ / "match" / "Café sign.png"));
  EXPECT_EQ(FileCount(out_ / "match"), 1u);

  // No title matches, so the program exits with "nothing to transfer" and writes no file.
  run = Run({"receive", "image", (out_ / "none").string(), "--match", "zzz*", "--port", port});
  EXPECT_EQ(run.exitCode, kExitNothingToTransfer);
  EXPECT_EQ(FileCount(out_ / "none"), 0u);
}

TEST_F(Cli, SendPutsTheFilesOnTheHandset) {
  StartHandset();
  const fs::path a = root_.Path() / "a.png";
  const fs::path b = root_.Path() / "b.png";
  test::WriteBytes(a, "picture a");
  test::WriteBytes(b, "picture b");
  // Two files are sent in one run.
  CliRun run = Run({"send", "image", a.string(), b.string(), "--port", handset_->PortPath()});
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.err;
  EXPECT_TRUE(Contains(run.out, "The data was sent.\n"));
  EXPECT_TRUE(Contains(run.out, "2 files sent (port " + handset_->PortPath() + ")"));
  // The emulator stores sent images under telecom/pn_im of the store copy.
  EXPECT_EQ(test::ReadBytes(store_ / "telecom" / "pn_im" / "a.png"), "picture a");

  // A missing local file gives the file-error code, and the message names it.
  run = Run({"send", "image", (root_.Path() / "missing.png").string(), "--port", handset_->PortPath()});
  EXPECT_EQ(run.exitCode, kExitFileError);
  EXPECT_TRUE(Contains(run.err, "missing.png"));
}

// arguments leave out --port, which the test adds once the emulator has its port. An empty message
// accepts any non-empty standard error.
struct HandsetCase {
  const char* name;
  EmulatorConfig config;
  std::vector<std::string> arguments;  // the port is added
  int exitCode;
  const char* message;
};

TEST_F(Cli, HandsetOutcomesHaveTheirOwnExitCodes) {
  const fs::path wrongPassword = root_.Path() / "password";
  test::WriteBytes(wrongPassword, "0000\n");
  const fs::path picture = root_.Path() / "c.png";
  test::WriteBytes(picture, "picture c");
  EmulatorConfig full;
  // The emulator refuses a PutObject with its database-full response. This must map to the
  // "handset full" exit code.
  full.faults = {FaultRule{RequestKind::PutObject, 1, FaultKind::Refuse, emulator::obex::kRespDatabaseFull, 0}};
  EmulatorConfig hangsUp;
  // The emulator hangs up during a GetObject. This must map to the link-error code and its
  // message.
  hangsUp.faults = {FaultRule{RequestKind::GetObject, 1, FaultKind::HangUp, 0, 0}};
  const HandsetCase cases[] = {
      {"authentication", {}, {"receive", "contacts", out_.string(), "--password-file", wrongPassword.string()},
       kExitAuthentication, ""},
      {"handset full", full, {"send", "image", picture.string()}, kExitHandsetFull, ""},
      {"link lost", hangsUp, {"receive", "contacts", out_.string()}, kExitLinkError,
       "A communications error occurred"},
  };
  // Each case gets a fresh emulator with its own faults.
  for (const HandsetCase& c : cases) {
    StartHandset(c.config);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--port", handset_->PortPath()});
    const CliRun run = Run(arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << ": " << run.err;
    EXPECT_FALSE(run.err.empty()) << c.name;
    EXPECT_TRUE(Contains(run.err, c.message)) << c.name << ": " << run.err;
    // Stops this case's emulator before the next one starts.
    handset_.reset();
  }
}

// Neither registered nor remembered, the unlisted port is not used. The error names it with its
// model and ids and suggests --remember.
TEST_F(Cli, NoHandsetNamesTheUnlistedPortsAndAMissingPortSaysSo) {
  sysfs_.AddUsbTty(kUnlistedAcm);
  CliRun run = Run({"receive", "contacts", out_.string()});
  EXPECT_EQ(run.exitCode, kExitNoHandset);
  EXPECT_TRUE(Contains(run.err, "Handset cannot be detected.")) << run.err;
  EXPECT_TRUE(Contains(run.err, "/dev/ttyACM0 (Orrin Handset 7, 0a1b:2c3d)")) << run.err;
  EXPECT_TRUE(Contains(run.err, "--remember /dev/ttyACM0")) << run.err;

  // A --port path that does not exist is still "no handset", with a message of its own.
  run = Run({"receive", "contacts", out_.string(), "--port", "/dev/tidewell-no-such-tty"});
  EXPECT_EQ(run.exitCode, kExitNoHandset);
  EXPECT_TRUE(Contains(run.err, "The handset's port has disappeared.")) << run.err;
}

// The target lies under a plain file, so its folder cannot be created.
TEST_F(Cli, UnwritableFolderStopsBeforeTheHandsetIsAsked) {
  StartHandset();
  test::WriteBytes(root_.Path() / "plain-file", "x");
  const CliRun run =
      Run({"receive", "contacts", (root_.Path() / "plain-file" / "sub").string(), "--port", handset_->PortPath()});
  EXPECT_EQ(run.exitCode, kExitFileError);
  EXPECT_TRUE(Contains(run.err, "plain-file/sub")) << run.err;
  // No session on the emulator shows the folder was checked before the handset was opened.
  EXPECT_EQ(handset_->SessionCount(), 0);
}

// Root opens any file and ignores exclusive ttys: these two need an ordinary user.
TEST_F(Cli, PortWithoutPermissionAndBusyPortHaveTheirOwnExitCodes) {
  // A regular file with mode 0 stands in for a port. Without the power to override file
  // permissions, opening it fails.
  const fs::path locked = root_.Path() / "ttyLocked";
  test::WriteBytes(locked, "");
  ::chmod(locked.c_str(), 0);
  CliRun run = RunWithoutRootPowers({"receive", "contacts", out_.string(), "--port", locked.string()});
  EXPECT_EQ(run.exitCode, kExitNoPermission) << run.err;
  EXPECT_TRUE(Contains(run.err, "You are not allowed to open the handset's port " + locked.string())) << run.err;

  StartHandset();
  // TIOCEXCL makes the terminal exclusive, so the program's own open of the same port fails while
  // held is open.
  const int held = ::open(handset_->PortPath().c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::ioctl(held, TIOCEXCL), 0);
  run = RunWithoutRootPowers({"receive", "contacts", out_.string(), "--port", handset_->PortPath()});
  ::close(held);
  EXPECT_EQ(run.exitCode, kExitPortBusy) << run.err;
  EXPECT_TRUE(Contains(run.err, "is in use by")) << run.err;
}

// The backup folder's files, relative, with their contents.
std::map<std::string, std::string> TreeOf(const fs::path& folder) {
  // Keyed by generic relative path, such as "Image/sunrise.png". The manifest file itself is one
  // of the entries. The iterator throws if the folder is missing.
  std::map<std::string, std::string> tree;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) tree[entry.path().lexically_relative(folder).generic_string()] = test::ReadBytes(entry.path());
  }
  return tree;
}

TEST_F(Cli, BackupWritesAManifestThatVerifyChecks) {
  StartHandset();
  const std::string port = handset_->PortPath();
  CliRun run = Run({"backup", out_.string(), "--port", port});
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.out << run.err;
  // Backup steps are numbered out of 9 and video comes first; each kind goes into a subfolder of
  // its own.
  EXPECT_TRUE(Contains(run.out, "[1/9] Backing up video into " + out_.string() + "/Video/")) << run.out;
  EXPECT_TRUE(Contains(run.out, "The data was received.\n")) << run.out;
  EXPECT_TRUE(run.err.empty()) << run.err;
  const auto tree = TreeOf(out_);
  EXPECT_EQ(tree.at("Image/sunrise.png"), test::ReadBytes(store_ / "telecom" / "pn_im" / "sunrise.png"));
  // Each file appears in the manifest as a "# size N" line, then a line with its digest, two
  // spaces and its relative path.
  const std::string manifest = tree.at("manifest.sha256");
  EXPECT_TRUE(Contains(manifest, "  Image/sunrise.png\n")) << manifest;
  EXPECT_TRUE(Contains(manifest, "# size " + std::to_string(tree.at("Image/sunrise.png").size()) + "\n")) << manifest;

  run = Run({"verify", out_.string()});
  EXPECT_EQ(run.exitCode, kExitSuccess) << run.err;
  // tree counts manifest.sha256 too, which the manifest does not list, hence the minus one.
  EXPECT_TRUE(Contains(run.out, std::to_string(tree.size() - 1) + " files match the manifest")) << run.out;

  // The same folder again: the program's own refusal, before the handset is asked.
  const int sessions = handset_->SessionCount();
  run = Run({"backup", out_.string(), "--port", port});
  EXPECT_EQ(run.exitCode, kExitUsage);
  EXPECT_TRUE(Contains(run.err, "The selected folder contains folders already used for backing up handset data."))
      << run.err;
  EXPECT_EQ(handset_->SessionCount(), sessions);
}

TEST_F(Cli, BackupRefusesTheFoldersTheProgramRefusesBeforeLookingForAHandset) {
  struct Case {
    fs::path folder;
    const char* message;
  };
  // A Voice subfolder alone marks a folder as already used, and so does a manifest alone.
  const fs::path used = root_.Path() / "used";
  fs::create_directories(used / "Voice");
  const fs::path manifestOnly = root_.Path() / "manifest-only";
  test::WriteBytes(manifestOnly / "manifest.sha256", "");
  // The 160-character name makes the full path too long for the program.
  const Case cases[] = {
      {used, "The selected folder contains folders already used for backing up handset data."},
      {manifestOnly, "The selected folder contains folders already used for backing up handset data."},
      {root_.Path() / std::string(160, 'n'), "The specified folder name (full path) is too long."},
  };
  // No emulator runs in this test, so a "cannot be detected" message would show a folder check
  // came after the handset search.
  for (const Case& c : cases) {
    const CliRun run = Run({"backup", c.folder.string()});
    EXPECT_EQ(run.exitCode, kExitUsage) << c.folder;
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_FALSE(Contains(run.err, "Handset cannot be detected")) << run.err;
  }
  // The refused long folder is never created.
  EXPECT_FALSE(fs::exists(root_.Path() / std::string(160, 'n')));
}

// tamper changes a copy of the backup; report is text expected on standard error.
struct TamperCase {
  const char* name;
  std::function<void(const fs::path&)> tamper;
  const char* report;
};

TEST_F(Cli, VerifyNamesEveryChangedMissingAndExtraFile) {
  StartHandset();
  const fs::path backup = root_.Path() / "backup";
  // --quiet holds for backup too: nothing on either stream.
  const CliRun quiet = Run({"backup", backup.string(), "--quiet", "--port", handset_->PortPath()});
  ASSERT_EQ(quiet.exitCode, kExitSuccess) << quiet.err;
  EXPECT_TRUE(quiet.out.empty()) << quiet.out;
  EXPECT_TRUE(quiet.err.empty()) << quiet.err;
  const TamperCase cases[] = {
      {"one byte changed",
       [](const fs::path& b) {
         std::string bytes = test::ReadBytes(b / "Image" / "sunrise.png");
         // Flips one bit in the middle. The size stays the same, so only the digest can tell.
         bytes[bytes.size() / 2] ^= 0x01;
         test::WriteBytes(b / "Image" / "sunrise.png", bytes);
       },
       "changed: Image/sunrise.png (SHA-256 differs)"},
      {"grown", [](const fs::path& b) { test::WriteBytes(b / "Audio" / "tone.wav", "short"); },
       "changed: Audio/tone.wav (5 bytes, the manifest says"},
      {"missing", [](const fs::path& b) { fs::remove(b / "Image" / "sunrise.png"); },
       "missing: Image/sunrise.png"},
      {"extra", [](const fs::path& b) { test::WriteBytes(b / "Voice" / "new.amr", "x"); }, "extra: Voice/new.amr"},
  };
  // Each case starts from a fresh copy of the untouched backup, so one case's change never shows
  // up in the next.
  for (const TamperCase& c : cases) {
    const fs::path copy = root_.Path() / "tampered";
    fs::remove_all(copy);
    fs::copy(backup, copy, fs::copy_options::recursive);
    c.tamper(copy);
    const CliRun run = Run({"verify", copy.string()});
    // Every difference gives the "backup differs" code, with the report on standard error only.
    EXPECT_EQ(run.exitCode, kExitBackupDiffers) << c.name;
    EXPECT_TRUE(Contains(run.err, c.report)) << c.name << ": " << run.err;
    EXPECT_TRUE(run.out.empty()) << c.name << ": " << run.out;
  }
  // The store copy has no manifest, which is a file error naming manifest.sha256.
  const CliRun run = Run({"verify", store_.string()});
  EXPECT_EQ(run.exitCode, kExitFileError);
  EXPECT_TRUE(Contains(run.err, "manifest.sha256")) << run.err;
}

TEST_F(Cli, RestoreDryRunListsTheFilesWithoutAHandset) {
  // Files written straight into kind subfolders; no backup run and no manifest check is needed.
  test::WriteBytes(out_ / "Image" / "a.png", "picture a");
  test::WriteBytes(out_ / "Image" / "b.png", "picture b");
  test::WriteBytes(out_ / "Audio" / "c.mp3", "sound c");
  test::WriteBytes(out_ / "manifest.sha256", "not looked at by a restore");
  // No handset anywhere: a connection would end with "no handset".
  CliRun run = Run({"restore", out_.string(), "--dry-run"});
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.err;
  // Each kind lists its files by relative path under its step number: image is step 3 and audio
  // step 5 of 9.
  EXPECT_TRUE(Contains(run.out, "[3/9] image: 2 files from " + out_.string() + "/Image/\n  Image/a.png\n  Image/b.png\n"))
      << run.out;
  EXPECT_TRUE(Contains(run.out, "[5/9] audio: 1 files from " + out_.string() + "/Audio/\n  Audio/c.mp3\n")) << run.out;
  EXPECT_TRUE(Contains(run.out, "Dry run: 3 files of 2 kinds would be sent; nothing was sent.")) << run.out;
  // manifest.sha256 is not sent in a restore and not listed.
  EXPECT_FALSE(Contains(run.out, "manifest")) << run.out;

  // The empty home folder holds nothing a restore can send.
  run = Run({"restore", (root_.Path() / "home").string(), "--dry-run"});
  EXPECT_EQ(run.exitCode, kExitNothingToTransfer);
  EXPECT_TRUE(Contains(run.err, "No data could be found for any of the objects.")) << run.err;
}

TEST_F(Cli, RestoreToAnEmptyHandsetPutsTheBackupOnIt) {
  // A restore of audio sends the audio extensions only (.wav is voice's).
  test::WriteBytes(store_ / "telecom" / "pn_au" / "song.mp3", "ID3 song");
  StartHandset();
  const fs::path backup = root_.Path() / "backup";
  ASSERT_EQ(Run({"backup", backup.string(), "--quiet", "--port", handset_->PortPath()}).exitCode, kExitSuccess);
  // Stops the emulator before its store is moved aside. A fresh empty store then stands in for the
  // emptied handset.
  handset_.reset();
  const fs::path full = root_.Path() / "full-store";
  fs::rename(store_, full);
  fs::create_directories(store_);
  StartHandset();

  const CliRun run = Run({"restore", backup.string(), "--port", handset_->PortPath()});
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.out << run.err;
  EXPECT_TRUE(Contains(run.out, "The data was sent.\n")) << run.out;
  // Pictures and audio must come back byte for byte.
  for (const char* file : {"pn_im/sunrise.png", "pn_im/Café sign.png", "pn_au/song.mp3"}) {
    EXPECT_EQ(test::ReadBytes(store_ / "telecom" / file), test::ReadBytes(full / "telecom" / file)) << file;
  }
  // Contacts and calendar are only checked by their content, and either line ending is accepted
  // for the calendar.
  const std::string phonebook = test::ReadBytes(store_ / "telecom" / "pb.vcf");
  EXPECT_TRUE(Contains(phonebook, "Okafor;Ade")) << phonebook;
  const std::string calendar = test::ReadBytes(store_ / "telecom" / "cal.vcs");
  EXPECT_TRUE(Contains(calendar, ":Dentist\r\n") || Contains(calendar, ":Dentist\n")) << calendar;
  EXPECT_TRUE(Contains(calendar, ":Renew passport")) << calendar;
}

TEST_F(Cli, CtrlCInTheMiddleCancelsCleanly) {
  // Long enough that, at kSlowRate, the transfer is still going when SIGINT arrives.
  test::WriteBytes(store_ / "telecom" / "pn_au" / "long.wav", std::string(kLongAudioSize, 'a'));
  EmulatorConfig slow;
  slow.transport.bytesPerSecond = kSlowRate;
  StartHandset(slow);
  // Standard output is a pipe, so the plain "Receiving audio..." line appears, and
  // options_.signal, SIGINT by default, is sent once it does.
  options_.signalAfterLine = "Receiving audio...";
  const CliRun run = Run({"receive", "audio", out_.string(), "--port", handset_->PortPath()});
  EXPECT_EQ(run.exitCode, kExitCancelled) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, "Cancelling")) << run.err;
  EXPECT_TRUE(Contains(run.err, "The operation was interrupted.")) << run.err;
  // A cancelled receive must not leave the half-received file in the target folder.
  EXPECT_FALSE(fs::exists(out_ / "long.wav"));
}

TEST_F(Cli, CtrlCDuringABackupEndsTheRunWithoutAManifest) {
  test::WriteBytes(store_ / "telecom" / "pn_au" / "long.wav", std::string(kLongAudioSize, 'a'));
  EmulatorConfig slow;
  slow.transport.bytesPerSecond = kSlowRate;
  StartHandset(slow);
  // The signal goes out once the audio step starts, so the steps before it have finished.
  options_.signalAfterLine = "Backing up audio...";
  const CliRun run = Run({"backup", out_.string(), "--port", handset_->PortPath()});
  EXPECT_EQ(run.exitCode, kExitCancelled) << run.out << run.err;
  EXPECT_TRUE(Contains(run.err, "The operation was interrupted.")) << run.err;
  // The images step ran before audio, so its files stay.
  EXPECT_TRUE(fs::exists(out_ / "Image" / "sunrise.png"));
  EXPECT_FALSE(fs::exists(out_ / "Voice"));  // the steps after audio never ran
  // The manifest is written only at the end of a backup, and a cancelled run never gets there.
  EXPECT_FALSE(fs::exists(out_ / "manifest.sha256"));
}

// What a terminal shows, cut where the bar redraws ("\r") and where lines end
// ("\n"; the terminal writes "\r\n"), without the empty pieces.
std::vector<std::string> ScreenPieces(const std::string& shown) {
  // Example: "a\r\r\nb" gives "a" and "b"; the empty runs between the separators are dropped.
  std::vector<std::string> pieces;
  size_t start = 0;
  // The <= lets the text after the last separator through. When find returns npos, end becomes
  // size, and start = size + 1 ends the loop.
  while (start <= shown.size()) {
    const size_t end = std::min(shown.find_first_of("\r\n", start), shown.size());
    if (end > start) pieces.push_back(shown.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

// rfind from position 0 can only match at the very start.
bool StartsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

// The bar's byte figure read back: "27.3 KiB received" gives 27955.
uint64_t BytesReceivedShown(const std::string& bar) {
  // Only one decimal place and the units B, KiB and MiB are read; any other form gives 0.
  static const std::regex figure(R"(, ([0-9]+(\.[0-9])?) (B|KiB|MiB) received)");
  std::smatch match;
  if (!std::regex_search(bar, match, figure)) return 0;
  // The scale follows the unit: "27.3 KiB" is 27.3 * 1024 = 27955.2.
  const double scale = match[3] == "B" ? 1.0 : match[3] == "KiB" ? 1024.0 : 1024.0 * 1024.0;
  // The conversion truncates, so 27955.2 becomes 27955.
  return static_cast<uint64_t>(std::stod(match[1]) * scale);
}

TEST_F(Cli, ReceiveOnATerminalDrawsTheBarToTheEndAndQuietDrawsNothing) {
  // 6000 + 9000 + 12000 = 27000 bytes. Each file is filled with the first letter of its name, so a
  // mix-up shows.
  const std::map<std::string, size_t> images = {{"a.png", 6000}, {"b.png", 9000}, {"c.png", 12000}};
  const fs::path imageStore = store_ / "telecom" / "pn_im";
  // Only these three images remain in the store, so the byte total is known.
  fs::remove_all(imageStore);
  uint64_t imageBytes = 0;
  for (const auto& [name, size] : images) {
    test::WriteBytes(imageStore / name, std::string(size, name[0]));
    imageBytes += size;
  }
  // The bar shows a rate once a second of the transfer has passed: paced
  // like this, the images take longer than that however fast the machine.
  EmulatorConfig paced;
  paced.transport.bytesPerSecond = kSlowRate;
  StartHandset(paced);
  // Standard output goes to a pseudo-terminal of kTerminalColumns columns; standard error stays a
  // pipe.
  options_.terminal = true;

  const CliRun run = Run({"receive", "image", out_.string(), "--port", handset_->PortPath()});
  ASSERT_EQ(run.exitCode, kExitSuccess) << run.out << run.err;
  EXPECT_TRUE(run.err.empty()) << run.err;
  for (const auto& [name, size] : images) EXPECT_EQ(test::ReadBytes(out_ / name), std::string(size, name[0]));

  const std::vector<std::string> pieces = ScreenPieces(run.out);
  // pieces.size() means no bar piece was found.
  size_t firstBar = pieces.size();
  size_t lastBar = pieces.size();
  for (size_t i = 0; i < pieces.size(); ++i) {
    // The plain form's own lines never show on a terminal.
    EXPECT_NE(pieces[i], "Receiving image...") << run.out;
    EXPECT_NE(pieces[i], "Converting...") << run.out;
    // A bare percentage on its own line is the plain form's progress and has no place on a
    // terminal.
    EXPECT_FALSE(std::regex_match(pieces[i], std::regex(" +[0-9]+%"))) << pieces[i];
    // Both the receiving bar and the converting bar count; lastBar ends at the last of either.
    if (StartsWith(pieces[i], "Receiving image [") || StartsWith(pieces[i], "Converting [")) {
      firstBar = std::min(firstBar, i);
      lastBar = i;
    }
  }
  ASSERT_LT(firstBar, pieces.size()) << run.out;
  // The first bar drawn is empty: 30 dashes and 0%.
  EXPECT_TRUE(StartsWith(pieces[firstBar], "Receiving image [" + std::string(kBarWidth, '-') + "] 0%, ")) << run.out;
  // After the last bar, on lines of their own: the outcome and the summary.
  ASSERT_EQ(lastBar + 3, pieces.size()) << run.out;
  EXPECT_EQ(pieces[lastBar + 1], "The data was received.") << run.out;
  EXPECT_EQ(pieces[lastBar + 2], "3 files received into " + out_.string() + " (port " + handset_->PortPath() + ")")
      << run.out;
  static const std::regex rate(R"(, [0-9]+(\.[0-9])? (B|KiB|MiB)/s)");
  const std::string& last = pieces[lastBar];
  // The last bar is full: 30 '#' and 100%. It also shows a rate, since the transfer outlasted one
  // second.
  EXPECT_TRUE(Contains(last, "[" + std::string(kBarWidth, '#') + "] 100%")) << last;
  EXPECT_TRUE(std::regex_search(last, rate)) << last;
  // The images travel whole inside the handset's object: no fewer bytes.
  EXPECT_GE(BytesReceivedShown(last), imageBytes) << last;

  fs::remove_all(out_);
  // options_.terminal is still on, so this checks that --quiet draws nothing even on a terminal.
  const CliRun quiet = Run({"receive", "image", out_.string(), "--quiet", "--port", handset_->PortPath()});
  EXPECT_EQ(quiet.exitCode, kExitSuccess) << quiet.err;
  EXPECT_TRUE(quiet.out.empty()) << quiet.out;
  EXPECT_TRUE(quiet.err.empty()) << quiet.err;
  EXPECT_EQ(FileCount(out_), images.size());
}

}  // namespace
}  // namespace tidewell::cli_test
