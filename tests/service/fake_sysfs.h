// A sysfs tree laid out as the kernel does it, for discovery tests of the
// service and of the command line.
#pragma once

#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"

namespace tidewell::test {

// One USB tty as the kernel lays it out.
struct UsbTtyLayout {
  std::string tty;
  std::string usbDevice;  // "1-1"
  std::string interfaceClass;
  std::string interfaceSubclass;
  std::string vendor;
  std::string product;
  std::string driver;
  std::string manufacturerName;
  std::string productName;
  bool behindPort = false;  // USB serial converters: the tty hangs below a port folder
};

// Builds a sysfs tree the way the kernel lays it out: /sys/class/tty/<tty>
// links into /sys/devices, whose "device" link leads to the USB interface
// (CDC ACM) or to a port below it (USB serial converters).
class FakeSysfs {
 public:
  explicit FakeSysfs(const std::filesystem::path& root) : root_(root / "sys") { std::filesystem::create_directories(root_ / "class" / "tty"); }

  void AddUsbTty(const UsbTtyLayout& layout) {
    const std::filesystem::path device = root_ / "devices" / "usb1" / layout.usbDevice;
    const std::filesystem::path interface = device / (layout.usbDevice + ":1.0");
    tidewell::test::WriteBytes(device / "idVendor", layout.vendor + "\n");
    tidewell::test::WriteBytes(device / "idProduct", layout.product + "\n");
    if (!layout.manufacturerName.empty()) tidewell::test::WriteBytes(device / "manufacturer", layout.manufacturerName + "\n");
    if (!layout.productName.empty()) tidewell::test::WriteBytes(device / "product", layout.productName + "\n");
    tidewell::test::WriteBytes(interface / "bInterfaceClass", layout.interfaceClass + "\n");
    tidewell::test::WriteBytes(interface / "bInterfaceSubClass", layout.interfaceSubclass + "\n");
    const std::filesystem::path driver = root_ / "bus" / "usb" / "drivers" / layout.driver;
    std::filesystem::create_directories(driver);
    std::filesystem::create_symlink(driver, interface / "driver");
    std::filesystem::path deviceLink = interface;
    if (layout.behindPort) {
      deviceLink = interface / layout.tty;
      std::filesystem::create_directories(deviceLink);
      std::filesystem::create_symlink(driver, deviceLink / "driver");
    }
    const std::filesystem::path ttyDir = root_ / "devices" / "tty" / layout.tty;
    std::filesystem::create_directories(ttyDir);
    std::filesystem::create_symlink(deviceLink, ttyDir / "device");
    std::filesystem::create_directory_symlink(ttyDir, root_ / "class" / "tty" / layout.tty);
  }

  void AddVirtualTty(const std::string& tty) {
    const std::filesystem::path ttyDir = root_ / "devices" / "virtual" / "tty" / tty;
    std::filesystem::create_directories(ttyDir);
    std::filesystem::create_directory_symlink(ttyDir, root_ / "class" / "tty" / tty);
  }

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace tidewell::test
