#include "service/port_discovery.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace tidewell::service {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kUsbClassCommunications = 0x02;
constexpr unsigned kCdcSubclassObex = 0x0B;

// USB ids of handsets whose driver does not present the OBEX interface class.
const std::vector<UsbId>& KnownHandsetUsbIds() {
  static const std::vector<UsbId> ids;
  return ids;
}

std::optional<unsigned> ReadHexAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!in || !std::getline(in, text) || text.empty() || text.size() > 8) return std::nullopt;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 16);
  if (end == text.c_str() || (*end != '\0' && *end != '\n' && *end != ' ')) return std::nullopt;
  return static_cast<unsigned>(value);
}

bool IsObexInterface(const fs::path& interfaceDir) {
  return ReadHexAttribute(interfaceDir / "bInterfaceClass") == kUsbClassCommunications &&
         ReadHexAttribute(interfaceDir / "bInterfaceSubClass") == kCdcSubclassObex;
}

bool IsKnownHandset(const fs::path& usbDeviceDir, const std::vector<UsbId>& ids) {
  const auto vendor = ReadHexAttribute(usbDeviceDir / "idVendor");
  const auto product = ReadHexAttribute(usbDeviceDir / "idProduct");
  if (!vendor || !product) return false;
  return std::any_of(ids.begin(), ids.end(),
                     [&](const UsbId& id) { return id.vendor == *vendor && id.product == *product; });
}

// A tty's "device" link leads to its USB interface (CDC ACM) or to a port
// below it (USB serial converters): walk up to the folder with the
// interface class; its parent is the USB device.
bool TtyIsHandset(const fs::path& ttyDir, const std::vector<UsbId>& ids) {
  std::error_code error;
  fs::path dir = fs::canonical(ttyDir / "device", error);
  if (error) return false;
  for (int depth = 0; depth < 4 && !dir.empty() && dir != dir.root_path(); ++depth) {
    if (fs::exists(dir / "bInterfaceClass", error)) {
      return IsObexInterface(dir) || IsKnownHandset(dir.parent_path(), ids);
    }
    dir = dir.parent_path();
  }
  return false;
}

std::vector<fs::path> SortedEntries(const fs::path& folder) {
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    entries.push_back(it->path());
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// A registration whose target has gone (the emulator ended) is stale.
std::string RegisteredHandsetPath(const fs::path& link) {
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(link, error)) || !fs::exists(link, error)) return {};
  const fs::path target = fs::read_symlink(link, error);
  if (error) return {};
  return target.is_absolute() ? target.string() : link.string();
}

}  // namespace

DiscoveryRoots SystemDiscoveryRoots() {
  DiscoveryRoots roots;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime != nullptr && runtime[0] == '/') {
    roots.registrations = fs::path(runtime) / "tidewell" / "handsets";
  }
  roots.handsetUsbIds = KnownHandsetUsbIds();
  return roots;
}

std::string FindHandsetPort(const DiscoveryRoots& roots) {
  std::string found;
  for (const fs::path& tty : SortedEntries(roots.sysfs / "class" / "tty")) {
    if (TtyIsHandset(tty, roots.handsetUsbIds)) found = (roots.devices / tty.filename()).string();
  }
  if (!roots.registrations.empty()) {
    for (const fs::path& link : SortedEntries(roots.registrations)) {
      std::string path = RegisteredHandsetPath(link);
      if (!path.empty()) found = std::move(path);
    }
  }
  return found;
}

}  // namespace tidewell::service
