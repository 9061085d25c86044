/*
 * Backs the ports command and the port hints shown by other commands. RunPorts prints every port
 * discovery offers as a possible handset, with its USB ids, how it was found, whether the current
 * user may open it and whether transfers will use it. RememberPort adds a port's USB ids to the
 * user's handset list. The hint functions turn the program's port diagnoses into English text.
 * Every function reads through the folders in PortRoots, which SystemPortRoots fills with the
 * system's own.
 */
#include "tools/cli_ports.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "app/workflows/port_hint_text.h"
#include "app/workflows/string_table.h"
#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "service/listed_usb_ids.h"
#include "service/port_diagnosis.h"
#include "tools/cli_exit_codes.h"

namespace tidewell::cli {
namespace {

using service::PortCandidate;
using service::PortOrigin;

// Why a port would not open, with the fix: the program's English text.
std::string OpenFailureText(int error, const std::string& devicePath, const service::PortAccess& access) {
  // Returns an empty string when the program has no hint for this error.
  const std::optional<app::PortHint> hint = app::OpenFailureHint(error, devicePath, access);
  return hint ? app::PortHintText(*hint, app::kEnglish) : std::string();
}

const char* OriginText(PortOrigin origin) {
  switch (origin) {
    case PortOrigin::ObexInterface:
      return "USB OBEX interface";
    case PortOrigin::ListedUsbIds:
      return "USB ids in the handset list";
    case PortOrigin::AcmInterface:
      return "USB modem-class (CDC ACM) port, ids not in the handset list";
    case PortOrigin::RegisteredHandset:
      return "registered virtual handset";
  }
  // Reached only for a value outside the enum.
  return "";
}

// Builds the description as the USB ids, then the manufacturer and product separated by spaces,
// then ", driver X"; when nothing comes before the driver, it reads "driver X". Empty parts are
// left out.
std::string Description(const PortCandidate& candidate) {
  std::string text;
  if (candidate.hasUsbId) text += service::FormatUsbId(candidate.usbId);
  for (const std::string* part : {&candidate.manufacturer, &candidate.product}) {
    if (part->empty()) continue;
    if (!text.empty()) text += ' ';
    text += *part;
  }
  if (!candidate.driver.empty()) text += (text.empty() ? "driver " : ", driver ") + candidate.driver;
  return text;
}

std::string RememberCommand(const std::string& devicePath) {
  return "\"tidewell-cli ports --remember " + devicePath + "\"";
}

// A leading "* " marks the port that transfers will use.
void PrintCandidate(const PortRoots& roots, const PortCandidate& candidate, std::FILE* out) {
  std::fprintf(out, "%s%s\n", candidate.chosen ? "* " : "  ", candidate.devicePath.c_str());
  const std::string description = Description(candidate);
  if (!description.empty()) std::fprintf(out, "    %s\n", description.c_str());
  std::fprintf(out, "    %s\n", OriginText(candidate.origin));
  const service::PortAccess access =
      service::DiagnosePort(candidate.devicePath, service::PortUser::Current(), roots.proc, ::getpid());
  // An emulator keeps its own pty open; that is no other program in the way.
  const bool ownedByEmulator = candidate.origin == PortOrigin::RegisteredHandset && access.error == EBUSY;
  if (access.error == 0 || ownedByEmulator) {
    std::fprintf(out, "    you may open it\n");
  } else {
    std::fprintf(out, "    %s\n", OpenFailureText(access.error, candidate.devicePath, access).c_str());
  }
  if (candidate.chosen) {
    std::fprintf(out, "    chosen: transfers use this port\n");
  } else if (candidate.origin == PortOrigin::AcmInterface) {
    std::fprintf(out, "    not chosen: if it is the handset, add it with %s\n",
                 RememberCommand(candidate.devicePath).c_str());
  } else {
    std::fprintf(out, "    not chosen: a port found later is used\n");
  }
}

}  // namespace

PortRoots SystemPortRoots() { return app::SystemPortHintRoots(); }

// Both finding no candidate and finding candidates with none chosen exit with kExitNoHandset.
// Every candidate is printed even after the chosen one.
int RunPorts(const PortRoots& roots, std::FILE* out) {
  const auto candidates = service::ListHandsetPorts(roots.discovery);
  if (candidates.empty()) {
    std::fprintf(out,
                 "No port that may be a handset was found. Check that the handset is plugged in and set to "
                 "its PC connection mode.\n");
    return kExitNoHandset;
  }
  bool chosen = false;
  for (const PortCandidate& candidate : candidates) {
    PrintCandidate(roots, candidate, out);
    chosen = chosen || candidate.chosen;
  }
  if (!chosen) std::fprintf(out, "No handset is chosen.\n");
  return chosen ? kExitSuccess : kExitNoHandset;
}

// The port is first turned into a device path. A port without USB ids is refused, because only ids
// can be added to the list. Errors go to stderr and the success line goes to out.
int RememberPort(const PortRoots& roots, const std::string& port, std::FILE* out) {
  const std::string devicePath = SerialPort::DevicePath(port);
  service::UsbId id;
  if (!service::UsbIdOfPort(roots.discovery, devicePath, id)) {
    std::fprintf(stderr, "tidewell-cli: %s is not a USB serial port; nothing to remember\n", devicePath.c_str());
    return kExitNoHandset;
  }
  const SettingsStore store = SettingsStore::CurrentUser();
  // The settings store reports a failed write as an errno, which is printed together with the
  // settings file's path.
  const SettingsResult result = service::AddListedUsbId(store, id);
  if (!result.Ok()) {
    std::fprintf(stderr, "tidewell-cli: cannot write %s: %s\n", store.File().c_str(), std::strerror(result.error));
    return kExitFileError;
  }
  std::fprintf(out, "USB ids %s of %s added to the handset list in %s\n", service::FormatUsbId(id).c_str(),
               devicePath.c_str(), store.File().c_str());
  return kExitSuccess;
}

// Returns an empty string when there is no hint about unlisted ports for these candidates.
std::string UnlistedPortsHint(const PortRoots& roots, const std::vector<PortCandidate>& candidates) {
  const std::optional<app::PortHint> hint = app::UnlistedPortsHint(candidates, roots.settingsFile);
  return hint ? app::PortHintText(*hint, app::kEnglish) : std::string();
}

// The port is diagnosed again at the time of the explanation; error is the one the failed open
// returned.
std::string PortErrorExplanation(const PortRoots& roots, const std::string& devicePath, int error) {
  const service::PortAccess access =
      service::DiagnosePort(devicePath, service::PortUser::Current(), roots.proc, ::getpid());
  return OpenFailureText(error, devicePath, access);
}

}  // namespace tidewell::cli
