// Finds the handset's serial device when the caller names no port. The
// candidates are the ttys in sysfs whose USB interface is CDC ACM (0x02/0x02)
// or CDC OBEX (0x02/0x0B), or whose USB vendor:product is in the user's list,
// then the virtual handsets an emulator registered as symlinks.
//
// Only OBEX interfaces, listed ids and registered handsets are chosen on
// their own: an ACM port of unknown ids may be a modem, a board or a printer
// and is only listed, never opened unasked. Of the ports that may be chosen,
// the last one found wins.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tidewell::service {

struct UsbId {
  uint16_t vendor = 0;
  uint16_t product = 0;

  bool operator==(const UsbId&) const = default;
};

struct DiscoveryRoots {
  std::filesystem::path sysfs = "/sys";
  std::filesystem::path devices = "/dev";
  std::filesystem::path registrations;  // empty: no registered handsets
  std::vector<UsbId> handsetUsbIds;     // the user's list
};

// Why a port is a candidate.
enum class PortOrigin {
  ObexInterface,   // CDC OBEX interface
  ListedUsbIds,    // USB ids in the user's list, whatever the interface
  AcmInterface,    // CDC ACM with ids not in the list: listed, never chosen
  RegisteredHandset,
};

struct PortCandidate {
  std::string devicePath;  // "/dev/ttyACM0" or a registered pty
  PortOrigin origin = PortOrigin::AcmInterface;
  bool hasUsbId = false;
  UsbId usbId;
  std::string manufacturer;  // USB strings; empty when the device has none
  std::string product;
  std::string driver;        // "cdc_acm", "ftdi_sio", ...
  bool chosen = false;       // the port a transfer without a named port opens
};

// The roots of this machine: /sys, /dev, $XDG_RUNTIME_DIR/tidewell/handsets/
// and the USB ids listed in the settings store.
DiscoveryRoots SystemDiscoveryRoots();

// Every candidate in the order found, the chosen one (if any) marked.
std::vector<PortCandidate> ListHandsetPorts(const DiscoveryRoots& roots);

// The device path to open, or "" when no handset was found. Never fails loudly.
std::string FindHandsetPort(const DiscoveryRoots& roots);

// The USB ids of the device behind a port ("/dev/ttyUSB0", or a link to it
// such as /dev/serial/by-id/...); false when it is no USB tty.
bool UsbIdOfPort(const DiscoveryRoots& roots, const std::string& devicePath, UsbId& id);

// "0a1b:2c3d".
std::string FormatUsbId(const UsbId& id);
// Reads "0a1b:2c3d" (hexadecimal, case-insensitive); false for anything else.
bool ParseUsbId(const std::string& text, UsbId& id);

}  // namespace tidewell::service
