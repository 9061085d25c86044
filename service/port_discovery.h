// Finds the handset's serial device when the caller names no port: ttys in
// sysfs whose USB interface is CDC class 0x02 with OBEX subclass 0x0B, or
// whose USB vendor:product is a known handset, then virtual handsets that an
// emulator registered as symlinks. The last one found wins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tidewell::service {

struct UsbId {
  uint16_t vendor;
  uint16_t product;
};

struct DiscoveryRoots {
  std::filesystem::path sysfs = "/sys";
  std::filesystem::path devices = "/dev";
  std::filesystem::path registrations;  // empty: no registered handsets
  std::vector<UsbId> handsetUsbIds;
};

// The roots of this machine: /sys, /dev, $XDG_RUNTIME_DIR/tidewell/handsets/.
DiscoveryRoots SystemDiscoveryRoots();

// The device path to open, or "" when no handset was found. Never fails loudly.
std::string FindHandsetPort(const DiscoveryRoots& roots);

}  // namespace tidewell::service
