/*
 * Tests ListHandsetPorts and FindHandsetPort against a FakeSysfs tree of USB tty devices and a
 * folder of registration links. ListHandsetPorts returns candidates, each with an origin and a
 * chosen flag. FindHandsetPort returns the device path that was picked, or an empty string when
 * nothing qualifies. The file also tests the strict four-hex-digit vendor:product text form and
 * the id list kept in a SettingsStore, where adding an id that is already there keeps a single
 * entry.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/settings_store.h"
#include "tests/service/fake_sysfs.h"
#include "service/listed_usb_ids.h"
#include "service/port_discovery.h"
#include "service_test_support.h"

namespace tidewell::service {
namespace {

using testing::TempFolder;
using testing::WriteBytes;
using test::FakeSysfs;
using test::UsbTtyLayout;
namespace fs = std::filesystem;

// kAcmHandset and kUnrelatedBoard use the same cdc_acm driver and differ only in USB id, so only a
// listed id can tell them apart; kSerialConverter uses ftdi_sio.
const UsbTtyLayout kAcmHandset{"ttyACM0", "1-1", "02", "02", "0a1b", "2c3d", "cdc_acm", "Orrin", "Handset 7", false};
const UsbTtyLayout kObexInterface{"ttyACM1", "1-2", "02", "0b", "1234", "0002", "cdc_obex", "", "", false};
const UsbTtyLayout kSerialConverter{"ttyUSB0", "2-1", "ff", "00", "0403", "6001", "ftdi_sio", "FTDI", "FT232R", true};
const UsbTtyLayout kUnrelatedBoard{"ttyACM3", "1-4", "02", "02", "2341", "0043", "cdc_acm", "Board Co", "Uno", false};

class PortDiscovery : public ::testing::Test {
 protected:
  // Only sysfs points into the temp folder; devices stays /dev, so candidate paths read /dev/<tty
  // name> even though no such node is created.
  PortDiscovery() : sysfs_(folder_.Path()) {
    roots_.sysfs = sysfs_.Root();
    roots_.devices = "/dev";
    // The registrations folder starts out missing; the tests that need it create it.
    roots_.registrations = folder_.Path() / "handsets";
  }

  // Returns null when no candidate has that path, so callers can ASSERT_NE before dereferencing.
  const PortCandidate* Candidate(const std::vector<PortCandidate>& list, const std::string& path) {
    for (const PortCandidate& candidate : list) {
      if (candidate.devicePath == path) return &candidate;
    }
    return nullptr;
  }

  TempFolder folder_;
  FakeSysfs sysfs_;
  DiscoveryRoots roots_;
};

TEST_F(PortDiscovery, UnknownAcmPortsAreListedButNeverChosen) {
  // tty0 has no USB parent and is not listed; both cdc_acm ports are listed as AcmInterface, but
  // neither is chosen without a matching id.
  sysfs_.AddVirtualTty("tty0");
  sysfs_.AddUsbTty(kAcmHandset);
  sysfs_.AddUsbTty(kUnrelatedBoard);
  const auto list = ListHandsetPorts(roots_);
  ASSERT_EQ(list.size(), 2u);
  for (const PortCandidate& candidate : list) {
    EXPECT_EQ(candidate.origin, PortOrigin::AcmInterface) << candidate.devicePath;
    EXPECT_FALSE(candidate.chosen) << candidate.devicePath;
  }
  EXPECT_EQ(FindHandsetPort(roots_), "");
}

TEST_F(PortDiscovery, ListedAcmHandsetIsChosenWithItsDescription) {
  sysfs_.AddUsbTty(kAcmHandset);
  sysfs_.AddUsbTty(kUnrelatedBoard);
  // Listing vendor 0x0a1b product 0x2c3d changes ttyACM0's origin to ListedUsbIds and chooses it,
  // while the board on the same driver stays unchosen.
  roots_.handsetUsbIds = {{0x0a1b, 0x2c3d}};
  const auto list = ListHandsetPorts(roots_);
  const PortCandidate* handset = Candidate(list, "/dev/ttyACM0");
  ASSERT_NE(handset, nullptr);
  EXPECT_EQ(handset->origin, PortOrigin::ListedUsbIds);
  EXPECT_TRUE(handset->chosen);
  EXPECT_TRUE(handset->hasUsbId);
  // FormatUsbId writes four lowercase hex digits on each side of the colon.
  EXPECT_EQ(FormatUsbId(handset->usbId), "0a1b:2c3d");
  EXPECT_EQ(handset->manufacturer, "Orrin");
  EXPECT_EQ(handset->product, "Handset 7");
  EXPECT_EQ(handset->driver, "cdc_acm");
  const PortCandidate* board = Candidate(list, "/dev/ttyACM3");
  ASSERT_NE(board, nullptr);
  EXPECT_FALSE(board->chosen);
  EXPECT_EQ(FindHandsetPort(roots_), "/dev/ttyACM0");
}

TEST_F(PortDiscovery, ObexInterfaceIsChosenAndTheLastOneWins) {
  // Two cdc_obex ports and one cdc_acm port: the second entry is an OBEX interface, and of the two
  // OBEX ports the later one, ttyACM1, is returned.
  sysfs_.AddUsbTty({"ttyACM0", "1-1", "02", "0b", "1234", "0001", "cdc_obex", "", "", false});
  sysfs_.AddUsbTty(kObexInterface);
  sysfs_.AddUsbTty({"ttyACM2", "1-3", "02", "02", "1234", "0003", "cdc_acm", "", "", false});
  const auto list = ListHandsetPorts(roots_);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].origin, PortOrigin::ObexInterface);
  EXPECT_EQ(FindHandsetPort(roots_), "/dev/ttyACM1");
}

TEST_F(PortDiscovery, SerialConverterIsACandidateOnlyWhenListed) {
  sysfs_.AddUsbTty(kSerialConverter);
  // Without a listed id, an ftdi_sio port is not even a candidate.
  EXPECT_TRUE(ListHandsetPorts(roots_).empty());
  roots_.handsetUsbIds = {{0x0403, 0x6001}};
  const auto list = ListHandsetPorts(roots_);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].driver, "ftdi_sio");
  EXPECT_EQ(list[0].product, "FT232R");
  EXPECT_EQ(FindHandsetPort(roots_), "/dev/ttyUSB0");
}

// A registration is a symlink whose target is the port; a live one beats the OBEX port, and one
// whose target is missing is left off the list, which is why only two candidates appear.
TEST_F(PortDiscovery, RegisteredVirtualHandsetWinsAndStaleOnesAreIgnored) {
  sysfs_.AddUsbTty(kObexInterface);
  fs::create_directories(roots_.registrations);
  const fs::path pty = folder_.Path() / "pts-7";
  WriteBytes(pty, "");
  fs::create_symlink(pty, roots_.registrations / "a-emulator");
  fs::create_symlink(folder_.Path() / "gone", roots_.registrations / "z-stale");
  const auto list = ListHandsetPorts(roots_);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].origin, PortOrigin::RegisteredHandset);
  EXPECT_EQ(FindHandsetPort(roots_), pty.string());

  // Once the live link is removed, the choice falls back to the OBEX port.
  fs::remove(roots_.registrations / "a-emulator");
  EXPECT_EQ(FindHandsetPort(roots_), "/dev/ttyACM1");
}

TEST_F(PortDiscovery, MissingRootsGiveEmptyResult) {
  roots_.sysfs = folder_.Path() / "no-sys";
  roots_.registrations = folder_.Path() / "no-registrations";
  // Roots that do not exist give an empty list rather than an error.
  EXPECT_TRUE(ListHandsetPorts(roots_).empty());
  EXPECT_EQ(FindHandsetPort(roots_), "");
}

TEST(UsbIdText, ParsesOnlyFourHexDigitsEachSide) {
  UsbId id;
  // Upper and lower case hex digits are both accepted.
  EXPECT_TRUE(ParseUsbId("0A1b:2c3D", id));
  EXPECT_EQ(id, (UsbId{0x0a1b, 0x2c3d}));
  // Each rejected text breaks one rule: empty, no colon, three or five digits, another separator,
  // a 0x prefix, non-hex letters, or a leading space.
  for (const char* bad : {"", "0a1b", "0a1b:2c3", "0a1b:2c3dd", "0a1b-2c3d", "0x1b:2c3d", "zzzz:0000", " a1b:2c3d"}) {
    EXPECT_FALSE(ParseUsbId(bad, id)) << bad;
  }
  // Short values are zero-padded, so 0x1 becomes 0001.
  EXPECT_EQ(FormatUsbId({0x1, 0xabcd}), "0001:abcd");
}

TEST(ListedUsbIds, AddedIdsAreReadBackOnceAndReadingWritesNothing) {
  TempFolder folder;
  const SettingsStore store(SettingsRoot::CurrentUser, folder.Path() / "registry.reg", true);
  // Reading an empty store returns nothing and creates no settings file.
  EXPECT_TRUE(ReadListedUsbIds(store).empty());
  EXPECT_FALSE(fs::exists(store.File()));

  ASSERT_TRUE(AddListedUsbId(store, {0x0a1b, 0x2c3d}).Ok());
  ASSERT_TRUE(AddListedUsbId(store, {0x0403, 0x6001}).Ok());
  // Adding an id that is already present keeps one entry, in the order ids were first added.
  ASSERT_TRUE(AddListedUsbId(store, {0x0a1b, 0x2c3d}).Ok());
  EXPECT_EQ(ReadListedUsbIds(store), (std::vector<UsbId>{{0x0a1b, 0x2c3d}, {0x0403, 0x6001}}));

  // An entry edited by hand into something else is skipped, the rest kept.
  SettingsKey key;
  ASSERT_TRUE(key.OpenOrCreate(store, kHandsetListKey).Ok());
  // The value is space-separated text; junk and 12345:1 fail to parse and are skipped, and
  // 1234:5678 is kept, replacing the ids written before.
  ASSERT_TRUE(key.WriteString(kHandsetUsbIdsValue, "junk  1234:5678 12345:1").Ok());
  EXPECT_EQ(ReadListedUsbIds(store), (std::vector<UsbId>{{0x1234, 0x5678}}));
}

}  // namespace
}  // namespace tidewell::service
