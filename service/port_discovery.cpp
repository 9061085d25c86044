/*
 * Builds the list of handset ports by walking the sysfs tty class folder in sorted order and
 * climbing from each tty's device to the first folder that has a bInterfaceClass attribute. Each
 * tty is classified by the user's listed ids first, then by CDC subclass. Ttys of any other kind
 * are dropped. The handsets registered as symbolic links are added after the USB ttys.
 * ListHandsetPorts marks the last candidate that is not a plain ACM port as chosen, and
 * FindHandsetPort returns that candidate's path. SystemDiscoveryRoots merges the listed ids of the
 * machine-wide store and then the user's store, without duplicates.
 */
#include "service/port_discovery.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "platform/settings_store.h"
#include "service/listed_usb_ids.h"

namespace tidewell::service {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kUsbClassCommunications = 0x02;
constexpr unsigned kCdcSubclassAcm = 0x02;
constexpr unsigned kCdcSubclassObex = 0x0B;
// sysfs attributes are one short line; anything longer is not ours.
constexpr size_t kAttributeLimit = 256;
// From the tty's device to its USB interface: the interface itself (CDC ACM)
// or a port folder below it (USB serial converters).
constexpr int kInterfaceSearchDepth = 4;
constexpr size_t kUsbIdDigits = 4;

// Returns only the first line, with trailing spaces and carriage returns stripped, so "0483 \r"
// gives "0483". It returns "" for an unreadable or empty file and for a line longer than
// kAttributeLimit.
std::string ReadAttribute(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!in || !std::getline(in, text) || text.size() > kAttributeLimit) return {};
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.pop_back();
  return text;
}

// The whole text must be hexadecimal digits without a prefix: "02" gives 2, while "0x02" stops
// parsing at the "x" and gives nullopt because end does not reach the end of the text.
std::optional<unsigned> ReadHexAttribute(const fs::path& file) {
  const std::string text = ReadAttribute(file);
  if (text.empty() || text.size() > 8) return std::nullopt;
  unsigned value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The driver entry is a symbolic link to the driver's folder, whose last component is the driver
// name; "" when the link is missing.
std::string DriverOf(const fs::path& dir) {
  std::error_code error;
  const fs::path target = fs::read_symlink(dir / "driver", error);
  return error ? std::string() : target.filename().string();
}

// What sysfs tells of one tty behind a USB interface.
struct UsbTty {
  fs::path interfaceDir;
  unsigned interfaceClass = 0;
  unsigned interfaceSubclass = 0;
  bool hasUsbId = false;
  UsbId usbId;
  std::string driver;
};

// canonical resolves the device link to its real sysfs path, so climbing with parent_path walks
// the real device tree. idVendor and idProduct are read one level above the interface, in the USB
// device folder. Ids above 0xFFFF are ignored, so the cast to uint16_t cannot truncate.
std::optional<UsbTty> ReadUsbTty(const fs::path& ttyDir) {
  std::error_code error;
  const fs::path device = fs::canonical(ttyDir / "device", error);
  if (error) return std::nullopt;
  fs::path dir = device;
  // The search starts at the device folder itself, takes at most kInterfaceSearchDepth steps and
  // stops at the root.
  for (int depth = 0; depth < kInterfaceSearchDepth && !dir.empty() && dir != dir.root_path(); ++depth) {
    const auto interfaceClass = ReadHexAttribute(dir / "bInterfaceClass");
    if (interfaceClass) {
      UsbTty tty;
      tty.interfaceDir = dir;
      tty.interfaceClass = *interfaceClass;
      tty.interfaceSubclass = ReadHexAttribute(dir / "bInterfaceSubClass").value_or(0);
      const auto vendor = ReadHexAttribute(dir.parent_path() / "idVendor");
      const auto product = ReadHexAttribute(dir.parent_path() / "idProduct");
      if (vendor && product && *vendor <= 0xFFFF && *product <= 0xFFFF) {
        tty.hasUsbId = true;
        tty.usbId = {static_cast<uint16_t>(*vendor), static_cast<uint16_t>(*product)};
      }
      // The driver of the tty's own device folder, such as a converter's port folder, is preferred
      // over the interface's driver.
      tty.driver = DriverOf(device);
      if (tty.driver.empty()) tty.driver = DriverOf(dir);
      return tty;
    }
    dir = dir.parent_path();
  }
  return std::nullopt;
}

bool IsListed(const UsbTty& tty, const std::vector<UsbId>& ids) {
  return tty.hasUsbId && std::find(ids.begin(), ids.end(), tty.usbId) != ids.end();
}

// Listed ids take precedence over the interface class. An ACM interface with listed ids becomes
// ListedUsbIds and may therefore be chosen. Class 0x02 with subclass 0x0B and unlisted ids gives
// ObexInterface. Any other class with unlisted ids gives nullopt.
std::optional<PortOrigin> OriginOf(const UsbTty& tty, const std::vector<UsbId>& ids) {
  if (IsListed(tty, ids)) return PortOrigin::ListedUsbIds;
  if (tty.interfaceClass != kUsbClassCommunications) return std::nullopt;
  if (tty.interfaceSubclass == kCdcSubclassObex) return PortOrigin::ObexInterface;
  if (tty.interfaceSubclass == kCdcSubclassAcm) return PortOrigin::AcmInterface;
  return std::nullopt;
}

// A folder that is missing or cannot be read yields only the entries read so far, possibly none.
// Sorting makes the candidate order, and so the chosen port, independent of directory order.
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
  // symlink_status looks at the link itself, while exists follows it, so a link whose target is
  // gone yields "". An absolute target is returned as the path; for a relative target the link's
  // own path is returned, and opening it resolves through the link.
  if (!fs::is_symlink(fs::symlink_status(link, error)) || !fs::exists(link, error)) return {};
  const fs::path target = fs::read_symlink(link, error);
  if (error) return {};
  return target.is_absolute() ? target.string() : link.string();
}

void AddUsbCandidates(const DiscoveryRoots& roots, std::vector<PortCandidate>& candidates) {
  for (const fs::path& ttyDir : SortedEntries(roots.sysfs / "class" / "tty")) {
    const auto tty = ReadUsbTty(ttyDir);
    if (!tty) continue;
    const auto origin = OriginOf(*tty, roots.handsetUsbIds);
    if (!origin) continue;
    PortCandidate candidate;
    // The device path is the devices root joined with the tty's name, for example "ttyACM0" gives
    // "/dev/ttyACM0".
    candidate.devicePath = (roots.devices / ttyDir.filename()).string();
    candidate.origin = *origin;
    candidate.hasUsbId = tty->hasUsbId;
    candidate.usbId = tty->usbId;
    candidate.manufacturer = ReadAttribute(tty->interfaceDir.parent_path() / "manufacturer");
    candidate.product = ReadAttribute(tty->interfaceDir.parent_path() / "product");
    candidate.driver = tty->driver;
    candidates.push_back(std::move(candidate));
  }
}

void AddRegisteredCandidates(const DiscoveryRoots& roots, std::vector<PortCandidate>& candidates) {
  // An empty registrations path means no folder is searched.
  if (roots.registrations.empty()) return;
  for (const fs::path& link : SortedEntries(roots.registrations)) {
    std::string path = RegisteredHandsetPath(link);
    if (path.empty()) continue;
    PortCandidate candidate;
    candidate.devicePath = std::move(path);
    candidate.origin = PortOrigin::RegisteredHandset;
    // A registered handset has no USB strings; the link's file name stands in as its product.
    candidate.product = link.filename().string();
    candidates.push_back(std::move(candidate));
  }
}

// Only a plain ACM port is excluded from being chosen.
bool MayBeChosen(const PortCandidate& candidate) { return candidate.origin != PortOrigin::AcmInterface; }

}  // namespace

// Produces lowercase, zero-padded hexadecimal: vendor 0x0A1B and product 0x2C3D give "0a1b:2c3d".
// The nine characters and the terminator fit the buffer.
std::string FormatUsbId(const UsbId& id) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x:%04x", static_cast<unsigned>(id.vendor), static_cast<unsigned>(id.product));
  return text;
}

// Accepts exactly nine characters with the colon at index kUsbIdDigits, and each half must be four
// hexadecimal digits. Parsing goes into a local, so `id` is untouched on failure.
bool ParseUsbId(const std::string& text, UsbId& id) {
  if (text.size() != 2 * kUsbIdDigits + 1 || text[kUsbIdDigits] != ':') return false;
  const auto parse = [&](size_t from, uint16_t& out) {
    const char* begin = text.data() + from;
    const auto [end, error] = std::from_chars(begin, begin + kUsbIdDigits, out, 16);
    return error == std::errc() && end == begin + kUsbIdDigits;
  };
  UsbId parsed;
  if (!parse(0, parsed.vendor) || !parse(kUsbIdDigits + 1, parsed.product)) return false;
  id = parsed;
  return true;
}

DiscoveryRoots SystemDiscoveryRoots() {
  DiscoveryRoots roots;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // Only an absolute runtime folder is used; otherwise registrations stays empty and no registered
  // handsets are listed.
  if (runtime != nullptr && runtime[0] == '/') {
    roots.registrations = fs::path(runtime) / "tidewell" / "handsets";
  }
  // The machine store is read first, so its ids come before the user's; an id found in both stores
  // is kept once.
  for (const SettingsStore& store : {SettingsStore::LocalMachine(), SettingsStore::CurrentUser()}) {
    for (const UsbId& id : ReadListedUsbIds(store)) {
      if (std::find(roots.handsetUsbIds.begin(), roots.handsetUsbIds.end(), id) == roots.handsetUsbIds.end()) {
        roots.handsetUsbIds.push_back(id);
      }
    }
  }
  return roots;
}

std::vector<PortCandidate> ListHandsetPorts(const DiscoveryRoots& roots) {
  std::vector<PortCandidate> candidates;
  AddUsbCandidates(roots, candidates);
  AddRegisteredCandidates(roots, candidates);
  // The search runs backwards, so the last candidate that may be chosen wins. For [ACM, OBEX, ACM]
  // the OBEX port is chosen. When every candidate is ACM, none is marked and FindHandsetPort
  // returns "".
  const auto last = std::find_if(candidates.rbegin(), candidates.rend(), MayBeChosen);
  if (last != candidates.rend()) last->chosen = true;
  return candidates;
}

bool UsbIdOfPort(const DiscoveryRoots& roots, const std::string& devicePath, UsbId& id) {
  std::error_code error;
  // Resolves links such as /dev/serial/by-id/...; when that fails the path is used as given. Only
  // the final name is used to find the tty in sysfs.
  fs::path device = fs::canonical(devicePath, error);
  if (error) device = devicePath;
  const auto tty = ReadUsbTty(roots.sysfs / "class" / "tty" / device.filename());
  if (!tty || !tty->hasUsbId) return false;
  id = tty->usbId;
  return true;
}

// Runs the full listing and returns the path of the one marked candidate.
std::string FindHandsetPort(const DiscoveryRoots& roots) {
  for (const PortCandidate& candidate : ListHandsetPorts(roots)) {
    if (candidate.chosen) return candidate.devicePath;
  }
  return {};
}

}  // namespace tidewell::service
