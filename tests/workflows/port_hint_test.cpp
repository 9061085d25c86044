/*
 * Tests the hints shown when a transfer cannot reach the handset's serial port. OpenFailureHint
 * turns an errno, a port path and a PortAccess (owning group, membership, holding processes) into
 * a string id plus arguments. UnlistedPortsHint lists ACM ports that the handset list lacks, and
 * FillPlaceholders and PortHintText turn a hint into text for a language. The PortHintProbe
 * fixture runs FindPortHint against fake /sys, /dev and /proc trees, where a request gives no hint
 * unless it describes a port that failed to open. Each hint is also checked to have one
 * placeholder per argument in the text of every language.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "app/workflows/message_ids.h"
#include "app/workflows/port_hint_probe.h"
#include "app/workflows/port_hint_text.h"
#include "app/workflows/string_table.h"
#include "app/workflows/strings/translation_check.h"
#include "platform/transfer_codes.h"
#include "tests/service/fake_sysfs.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace tidewell::app {
namespace {

namespace fs = std::filesystem;
using service::PortAccess;
using service::PortCandidate;
using service::PortHolder;
using service::PortOrigin;

constexpr char kPort[] = "/dev/ttyACM0";
constexpr char kGroup[] = "dialout";
// The holder name the busy cases compare against; its pid 812 reappears as text in the expected
// hint arguments.
const PortHolder kModemManager{812, "ModemManager"};
const PortHolder kTerminal{900, "minicom"};
// A holder whose name is empty counts as unnamed: alone it gives the plain "held" text, and next
// to a named holder it is skipped.
const PortHolder kUnnamed{901, ""};

// Builds the access facts for one case; passing "" as group gives the case where the owning group
// is unknown.
PortAccess Access(bool userInGroup, std::vector<PortHolder> holders = {}, std::string group = kGroup) {
  PortAccess access;
  access.group = std::move(group);
  access.userInGroup = userInGroup;
  access.holders = std::move(holders);
  return access;
}

struct OpenFailureCase {
  const char* name;
  int error;
  // Empty when the failing port could not be resolved; the hint then falls back to the system's
  // words or to "gone".
  std::string devicePath;
  PortAccess access;
  PortHint expected;
};

// errno x holders x group membership -> which text and its details.
TEST(PortHint, OpenFailureNamesTheReasonAndTheFix) {
  // The C library's text for EBUSY, expected when the port path is unknown and nothing better can
  // be said.
  const std::string systemBusy = "Device or resource busy";
  // The rules the table pins down: EPERM is read as EACCES. Group membership chooses between the
  // group text and the permissions text. The modem manager wins over any other holder even when
  // listed second, and the first named holder is reported otherwise. ENOENT, ENODEV and ENXIO
  // always mean the port is gone. Any other errno is shown as the system text, or as the bare
  // number when there is none.
  const OpenFailureCase cases[] = {
      {"not in the owning group", EACCES, kPort, Access(false),
       {kPortGroupDeniedString, {kPort, kGroup, kGroup, kUdevRuleName}}},
      {"EPERM counts as EACCES", EPERM, kPort, Access(false),
       {kPortGroupDeniedString, {kPort, kGroup, kGroup, kUdevRuleName}}},
      // Joining a group one is in already fixes nothing: the rule does.
      {"in the group, mode lacks write", EACCES, kPort, Access(true), {kPortPermissionsString, {kPort, kUdevRuleName}}},
      {"group unknown", EACCES, kPort, Access(false, {}, ""), {kPortPermissionsString, {kPort, kUdevRuleName}}},
      {"port not known any more", EACCES, "", PortAccess{}, {kPortOpenFailedString, {"Permission denied"}}},
      {"ModemManager among the holders", EBUSY, kPort, Access(true, {kTerminal, kModemManager}),
       {kPortHeldByModemManagerString, {kPort, "812", kUdevRuleName}}},
      {"a named program", EBUSY, kPort, Access(true, {kUnnamed, kTerminal}),
       {kPortHeldByProgramString, {kPort, "minicom", "900"}}},
      {"holder without a name", EBUSY, kPort, Access(true, {kUnnamed}), {kPortHeldString, {kPort}}},
      // Other users' descriptors are invisible: busy, but nobody to name.
      {"no holder visible", EBUSY, kPort, Access(true), {kPortHeldString, {kPort}}},
      {"busy, port not known", EBUSY, "", PortAccess{}, {kPortOpenFailedString, {systemBusy}}},
      {"unplugged", ENOENT, "", PortAccess{}, {kPortGoneString, {}}},
      {"device gone", ENODEV, kPort, Access(false), {kPortGoneString, {}}},
      {"no such device address", ENXIO, kPort, Access(true), {kPortGoneString, {}}},
      {"anything else: the system's words", EIO, kPort, Access(true), {kPortOpenFailedString, {"Input/output error"}}},
      {"a number the system has no text for", 4999, kPort, Access(true), {kPortOpenFailedString, {"4999"}}},
  };
  for (const OpenFailureCase& c : cases) {
    const std::optional<PortHint> hint = OpenFailureHint(c.error, c.devicePath, c.access);
    ASSERT_TRUE(hint.has_value()) << c.name;
    EXPECT_EQ(hint->baseId, c.expected.baseId) << c.name;
    EXPECT_EQ(hint->arguments, c.expected.arguments) << c.name;
    // Every language has a text with one placeholder per detail.
    for (int language = kEnglish; language < kLanguageCount; ++language) {
      const std::string text = LoadString(GetStringId(hint->baseId, language));
      EXPECT_EQ(Placeholders(text).size(), hint->arguments.size()) << c.name << " in language " << language;
    }
  }
  // errno 0 is no failure, so no hint is given.
  EXPECT_FALSE(OpenFailureHint(0, kPort, Access(true)).has_value());
}

// With the defaults the candidate has no manufacturer, product or USB id, which leaves its entry
// as the bare path.
PortCandidate Candidate(const std::string& path, PortOrigin origin, std::string manufacturer = {},
                        std::string product = {}, bool hasUsbId = false, service::UsbId id = {}) {
  PortCandidate candidate;
  candidate.devicePath = path;
  candidate.origin = origin;
  candidate.manufacturer = std::move(manufacturer);
  candidate.product = std::move(product);
  candidate.hasUsbId = hasUsbId;
  candidate.usbId = id;
  return candidate;
}

TEST(PortHint, UnlistedPortsAreTheAcmPortsWithTheirStringsAndIds) {
  // Only the AcmInterface candidates should appear; the listed USB port and the registered handset
  // path are already known.
  const std::vector<PortCandidate> candidates = {
      Candidate("/dev/ttyUSB0", PortOrigin::ListedUsbIds, "", "Serial", true, {0x0403, 0x6001}),
      Candidate("/dev/ttyACM1", PortOrigin::AcmInterface, "Orrin", "Handset 7", true, {0x0a1b, 0x2c3d}),
      Candidate("/run/user/1/tidewell/handsets/demo", PortOrigin::RegisteredHandset),
      Candidate("/dev/ttyACM2", PortOrigin::AcmInterface),
      Candidate("/dev/ttyACM3", PortOrigin::AcmInterface, "", "Modem", true, {0x1234, 0x00ff}),
  };
  // The settings path passed here comes back unchanged as the last argument.
  const std::optional<PortHint> hint = UnlistedPortsHint(candidates, "/home/u/.config/ZEV/registry.reg");
  ASSERT_TRUE(hint.has_value());
  EXPECT_EQ(hint->baseId, kUnlistedPortsString);
  // In the first argument, manufacturer and product join with a space and the id follows as
  // four-digit hex vendor:product. Empty parts are dropped, so ttyACM3 shows only "Modem" and
  // ttyACM2 gets no parentheses. The second argument is the first ACM port, which the text uses in
  // its example command.
  const std::vector<std::string> expected = {
      "/dev/ttyACM1 (Orrin Handset 7, 0a1b:2c3d), /dev/ttyACM2, /dev/ttyACM3 (Modem, 1234:00ff)", "/dev/ttyACM1",
      "/home/u/.config/ZEV/registry.reg"};
  EXPECT_EQ(hint->arguments, expected);
  EXPECT_EQ(PortHintText(*hint, kEnglish),
            "These ports may be the handset but are not in the handset list: /dev/ttyACM1 (Orrin Handset 7, "
            "0a1b:2c3d), /dev/ttyACM2, /dev/ttyACM3 (Modem, 1234:00ff).\nIf one of them is the handset, add it with "
            "\"tidewell-cli ports --remember /dev/ttyACM1\", or add its USB ids to the handset list (UsbIds) in "
            "/home/u/.config/ZEV/registry.reg; then try again.");
  for (int language = kEnglish; language < kLanguageCount; ++language) {
    const std::string text = LoadString(GetStringId(kUnlistedPortsString, language));
    EXPECT_EQ(Placeholders(text).size(), expected.size()) << "language " << language;
  }

  // With no ACM candidate there is no hint, even when other ports were found.
  EXPECT_FALSE(UnlistedPortsHint({candidates[0], candidates[2]}, "x").has_value());
  EXPECT_FALSE(UnlistedPortsHint({}, "x").has_value());
}

TEST(PortHint, PlaceholdersAreFilledInOrder) {
  // "%%" becomes one "%" and each "%s" takes the next argument in order.
  EXPECT_EQ(FillPlaceholders("%s owns %s (100%%)", {"root", "/dev/ttyACM0"}), "root owns /dev/ttyACM0 (100%)");
  // Too few arguments: the unmatched "%s" becomes empty instead of failing.
  EXPECT_EQ(FillPlaceholders("%s and %s", {"one"}), "one and ");
  // A lone "%" at the end is copied as it is.
  EXPECT_EQ(FillPlaceholders("ends with %", {"x"}), "ends with %");
  // An argument is inserted as it is, never read as a placeholder itself.
  EXPECT_EQ(FillPlaceholders("%s|%s", {"%s", "b"}), "%s|b");
  // Language index 2 gives the German text, with the program name and its pid filled in.
  EXPECT_EQ(PortHintText({kPortHeldByProgramString, {kPort, "minicom", "900"}}, 2),
            "Der Anschluss /dev/ttyACM0 des Telefons wird von minicom (Prozess 900) verwendet. Schließen Sie dieses "
            "Programm, und versuchen Sie es erneut.");
}

// The probe against fake /sys, /dev and /proc trees: it finds the port the
// service would have chosen and what holds it.
class PortHintProbe : public ::testing::Test {
 protected:
  // Points discovery, /proc and the settings file at the temporary tree, so nothing on the real
  // system is read.
  PortHintProbe() : sysfs_(folder_.Path()) {
    fs::create_directories(devices_);
    fs::create_directories(proc_);
    roots_.discovery.sysfs = sysfs_.Root();
    roots_.discovery.devices = devices_;
    roots_.proc = proc_;
    roots_.settingsFile = "/home/u/.config/ZEV/registry.reg";
  }

  // A CDC OBEX port: the one discovery chooses. Its device file belongs to the
  // group the test runs in, so the user counts as a member.
  fs::path AddObexPort() {
    sysfs_.AddUsbTty({"ttyACM0", "1-1", "02", "0b", "0a1b", "2c3d", "cdc_acm", "Orrin", "Handset 7", false});
    const fs::path device = devices_ / "ttyACM0";
    test::WriteBytes(device, "");
    // Owner -1 leaves the owner unchanged and sets the group to the test's effective gid, so the
    // probe sees the user as a member of the port's group.
    EXPECT_EQ(::chown(device.c_str(), static_cast<uid_t>(-1), ::getegid()), 0);
    return device;
  }

  // Fakes /proc/<pid>/comm with the trailing newline and an fd/4 link to the device, which is how
  // the probe finds what holds the port.
  void AddHolder(int pid, const std::string& command, const fs::path& device) {
    const fs::path dir = proc_ / std::to_string(pid);
    fs::create_directories(dir / "fd");
    test::WriteBytes(dir / "comm", command + "\n");
    // Links to the resolved device path, so the link target matches the device path inside the
    // temporary tree.
    fs::create_symlink(fs::canonical(device), dir / "fd" / "4");
  }

  // Must stay declared before sysfs_, devices_ and proc_: members are built in declaration order,
  // and all three are built from its path.
  test::TempFolder folder_{"port-hint"};
  test::FakeSysfs sysfs_;
  fs::path devices_ = folder_.Path() / "dev";
  fs::path proc_ = folder_.Path() / "proc";
  PortHintRoots roots_;
};

TEST_F(PortHintProbe, NoHandsetListsTheUnlistedAcmPorts) {
  // A virtual tty is no candidate, so with only it present there is nothing to hint at.
  sysfs_.AddVirtualTty("ttyS0");
  EXPECT_FALSE(FindPortHint({RS_ERR_PORT, 0, false, ""}, roots_).has_value());

  // Unlike the port from AddObexPort, this ACM port is not the one discovery chooses, so it is
  // reported as unlisted.
  sysfs_.AddUsbTty({"ttyACM1", "1-2", "02", "02", "0a1b", "2c3d", "cdc_acm", "Orrin", "Handset 7", false});
  const std::optional<PortHint> hint = FindPortHint({RS_ERR_PORT, 0, false, ""}, roots_);
  ASSERT_TRUE(hint.has_value());
  // Paths in the hint are under the fake devices root, so the expected text is built from it
  // rather than from /dev.
  const std::string port = (devices_ / "ttyACM1").string();
  const PortHint expected{kUnlistedPortsString, {port + " (Orrin Handset 7, 0a1b:2c3d)", port, roots_.settingsFile}};
  EXPECT_EQ(*hint, expected);
}

TEST_F(PortHintProbe, PortThatWouldNotOpenIsDiagnosed) {
  const fs::path device = AddObexPort();
  // The user is in the port's group here, so EACCES is put down to the device mode and not to
  // membership.
  const std::optional<PortHint> denied = FindPortHint({RS_ERR_COM, EACCES, false, ""}, roots_);
  ASSERT_TRUE(denied.has_value());
  EXPECT_EQ(*denied, (PortHint{kPortPermissionsString, {device.string(), kUdevRuleName}}));

  // Once a process has the device open, the same port now reports EBUSY with that holder named.
  AddHolder(812, "ModemManager", device);
  const std::optional<PortHint> held = FindPortHint({RS_ERR_COM, EBUSY, false, ""}, roots_);
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(*held, (PortHint{kPortHeldByModemManagerString, {device.string(), "812", kUdevRuleName}}));

  // A port named for the transfer is the one looked at, not the discovered one.
  const std::optional<PortHint> named = FindPortHint({RS_ERR_COM, EBUSY, false, "/dev/tidewell-none"}, roots_);
  ASSERT_TRUE(named.has_value());
  // The probe knows nothing of the named port, so only the plain "held" text with that path is
  // possible.
  EXPECT_EQ(*named, (PortHint{kPortHeldString, {"/dev/tidewell-none"}}));
}

// lastError is an open error only when the port never opened: after a send it
// counts the files sent (13 files would read as EACCES).
TEST_F(PortHintProbe, NoHintWhenTheErrorIsNoOpenError) {
  AddObexPort();
  // Each request breaks one condition: the port had opened, errno is 0 or negative, or the result
  // is not RS_ERR_COM.
  const PortHintRequest requests[] = {
      {RS_ERR_COM, EACCES, true, ""},
      {RS_ERR_COM, 0, false, ""},
      {RS_ERR_COM, -EACCES, false, ""},
      {RS_ERR_TIMEOUT, EACCES, false, ""},
      {RS_ERR_FILEIO, ENOENT, false, ""},
      {RS_NORMAL, 0, false, ""},
  };
  for (const PortHintRequest& request : requests) {
    EXPECT_FALSE(FindPortHint(request, roots_).has_value())
        << "result " << request.result << " error " << request.error << " open " << request.portWasOpen;
  }
}

}  // namespace
}  // namespace tidewell::app
