#include <gtest/gtest.h>

#include "service/port_discovery.h"
#include "service_test_support.h"

namespace tidewell::service {
namespace {

using testing::TempFolder;
using testing::WriteBytes;
namespace fs = std::filesystem;

// Builds a sysfs tree the way the kernel lays it out: /sys/class/tty/<tty>
// links into /sys/devices, whose "device" link leads to the USB interface
// (CDC ACM) or to a port below it (USB serial converters).
class FakeSysfs {
 public:
  explicit FakeSysfs(const fs::path& root) : root_(root / "sys") { fs::create_directories(root_ / "class" / "tty"); }

  void AddUsbTty(const std::string& tty, const std::string& usbDevice, const std::string& interfaceClass,
                 const std::string& interfaceSubclass, const std::string& vendor, const std::string& product,
                 bool behindPort) {
    const fs::path device = root_ / "devices" / "usb1" / usbDevice;
    const fs::path interface = device / (usbDevice + ":1.0");
    WriteBytes(device / "idVendor", vendor + "\n");
    WriteBytes(device / "idProduct", product + "\n");
    WriteBytes(interface / "bInterfaceClass", interfaceClass + "\n");
    WriteBytes(interface / "bInterfaceSubClass", interfaceSubclass + "\n");
    fs::path deviceLink = interface;
    if (behindPort) {
      deviceLink = interface / tty;
      fs::create_directories(deviceLink);
    }
    const fs::path ttyDir = root_ / "devices" / "tty" / tty;
    fs::create_directories(ttyDir);
    fs::create_symlink(deviceLink, ttyDir / "device");
    fs::create_directory_symlink(ttyDir, root_ / "class" / "tty" / tty);
  }

  void AddVirtualTty(const std::string& tty) {
    const fs::path ttyDir = root_ / "devices" / "virtual" / "tty" / tty;
    fs::create_directories(ttyDir);
    fs::create_directory_symlink(ttyDir, root_ / "class" / "tty" / tty);
  }

  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

class PortDiscovery : public ::testing::Test {
 protected:
  PortDiscovery() : sysfs_(folder_.Path()) {
    roots_.sysfs = sysfs_.Root();
    roots_.devices = "/dev";
    roots_.registrations = folder_.Path() / "handsets";
  }

  TempFolder folder_;
  FakeSysfs sysfs_;
  DiscoveryRoots roots_;
};

TEST_F(PortDiscovery, NothingAttachedGivesEmptyResult) {
  sysfs_.AddVirtualTty("tty0");
  sysfs_.AddUsbTty("ttyACM0", "1-1", "02", "02", "1234", "5678", false);  // a modem, not a handset
  EXPECT_EQ(FindHandsetPort(roots_), "");
}

TEST_F(PortDiscovery, ObexInterfaceIsFoundAndTheLastOneWins) {
  sysfs_.AddUsbTty("ttyACM0", "1-1", "02", "0b", "1234", "0001", false);
  sysfs_.AddUsbTty("ttyACM1", "1-2", "02", "0B", "1234", "0002", false);
  sysfs_.AddUsbTty("ttyACM2", "1-3", "02", "02", "1234", "0003", false);
  EXPECT_EQ(FindHandsetPort(roots_), "/dev/ttyACM1");
}

TEST_F(PortDiscovery, ConfiguredUsbIdsFindSerialConverters) {
  sysfs_.AddUsbTty("ttyUSB0", "2-1", "ff", "00", "0a1b", "2c3d", true);
  EXPECT_EQ(FindHandsetPort(roots_), "");
  roots_.handsetUsbIds = {{0x0a1b, 0x2c3d}};
  EXPECT_EQ(FindHandsetPort(roots_), "/dev/ttyUSB0");
}

TEST_F(PortDiscovery, RegisteredVirtualHandsetWinsAndStaleOnesAreIgnored) {
  sysfs_.AddUsbTty("ttyACM0", "1-1", "02", "0b", "1234", "0001", false);
  fs::create_directories(roots_.registrations);
  const fs::path pty = folder_.Path() / "pts-7";
  WriteBytes(pty, "");
  fs::create_symlink(pty, roots_.registrations / "a-emulator");
  fs::create_symlink(folder_.Path() / "gone", roots_.registrations / "z-stale");
  EXPECT_EQ(FindHandsetPort(roots_), pty.string());

  fs::remove(roots_.registrations / "a-emulator");
  EXPECT_EQ(FindHandsetPort(roots_), "/dev/ttyACM0");
}

TEST_F(PortDiscovery, MissingRootsGiveEmptyResult) {
  roots_.sysfs = folder_.Path() / "no-sys";
  roots_.registrations = folder_.Path() / "no-registrations";
  EXPECT_EQ(FindHandsetPort(roots_), "");
}

}  // namespace
}  // namespace tidewell::service
