/*
 * Turns the facts gathered by port discovery and diagnosis into a PortHint: a base string id plus
 * the values for its placeholders. UnlistedPortsHint describes the AcmInterface candidates, and
 * OpenFailureHint maps an errno to a "gone", "not allowed", "held" or system-text hint, using the
 * group and holder lists of the diagnosis. PortHintText then loads the id's text in a language,
 * and FillPlaceholders puts the arguments in order.
 */
#include "app/workflows/port_hint_text.h"

#include <algorithm>
#include <cerrno>

#include "app/workflows/message_ids.h"
#include "app/workflows/result_message.h"
#include "app/workflows/string_table.h"

namespace tidewell::app {
namespace {

using service::PortAccess;
using service::PortCandidate;
using service::PortHolder;
using service::PortOrigin;

constexpr char kListSeparator[] = ", ";

// The unlisted-ports hint includes only AcmInterface candidates; candidates of any other origin
// are left out of it.
bool IsUnlisted(const PortCandidate& candidate) { return candidate.origin == PortOrigin::AcmInterface; }

// Returns the first holder whose command is ModemManager's, or null; the pointer points into
// holders, so it is valid only while that vector lives unchanged.
const PortHolder* FindModemManager(const std::vector<PortHolder>& holders) {
  const auto found = std::find_if(holders.begin(), holders.end(), [](const PortHolder& holder) {
    return holder.command == service::kModemManagerCommand;
  });
  return found != holders.end() ? &*found : nullptr;
}

// The first holder whose command is known, or null; holders without a command are passed over
// because there is no name to show.
const PortHolder* FindNamedHolder(const std::vector<PortHolder>& holders) {
  const auto found =
      std::find_if(holders.begin(), holders.end(), [](const PortHolder& holder) { return !holder.command.empty(); });
  return found != holders.end() ? &*found : nullptr;
}

// The system's own words, or the bare number when it has none.
PortHint SystemTextHint(int error) {
  const std::string text = SystemErrorText(error);
  return {kPortOpenFailedString, {text.empty() ? std::to_string(error) : text}};
}

PortHint NotAllowedHint(const std::string& devicePath, const PortAccess& access) {
  if (!access.group.empty() && !access.userInGroup) {
    // The group fills two placeholders; e.g. /dev/ttyACM0 with group dialout gives the arguments
    // /dev/ttyACM0, dialout, dialout and the rule name.
    return {kPortGroupDeniedString, {devicePath, access.group, access.group, kUdevRuleName}};
  }
  // Reached when diagnosis found no group or the user is already in it, so the text points at the
  // device's permissions.
  return {kPortPermissionsString, {devicePath, kUdevRuleName}};
}

PortHint HeldHint(const std::string& devicePath, const PortAccess& access) {
  // ModemManager is looked for before any other holder, since the udev rule named in the text can
  // keep it off the port.
  if (const PortHolder* modemManager = FindModemManager(access.holders)) {
    return {kPortHeldByModemManagerString, {devicePath, std::to_string(modemManager->pid), kUdevRuleName}};
  }
  if (const PortHolder* holder = FindNamedHolder(access.holders)) {
    return {kPortHeldByProgramString, {devicePath, holder->command, std::to_string(holder->pid)}};
  }
  // No holder has a name, so the text gives the path alone.
  return {kPortHeldString, {devicePath}};
}

}  // namespace

std::string DescribePortCandidate(const PortCandidate& candidate) {
  std::string details;
  // Manufacturer and product are joined by a space and empty ones are skipped; e.g. "Orrin" and
  // "Handset 7" give "Orrin Handset 7".
  for (const std::string* part : {&candidate.manufacturer, &candidate.product}) {
    if (part->empty()) continue;
    if (!details.empty()) details += ' ';
    details += *part;
  }
  if (candidate.hasUsbId) {
    if (!details.empty()) details += kListSeparator;
    details += service::FormatUsbId(candidate.usbId);
  }
  // With no strings and no USB id the bare device path is returned, without empty parentheses.
  return details.empty() ? candidate.devicePath : candidate.devicePath + " (" + details + ")";
}

std::optional<PortHint> UnlistedPortsHint(const std::vector<PortCandidate>& candidates,
                                          const std::string& settingsFile) {
  std::string ports;
  std::string first;
  for (const PortCandidate& candidate : candidates) {
    if (!IsUnlisted(candidate)) continue;
    // The first unlisted path becomes the example in the text for adding a port.
    if (first.empty()) first = candidate.devicePath;
    if (!ports.empty()) ports += kListSeparator;
    ports += DescribePortCandidate(candidate);
  }
  // An empty list means no AcmInterface candidate, so no hint is shown.
  if (ports.empty()) return std::nullopt;
  return PortHint{kUnlistedPortsString, {ports, first, settingsFile}};
}

std::optional<PortHint> OpenFailureHint(int error, const std::string& devicePath, const PortAccess& access) {
  switch (error) {
    case 0:
      return std::nullopt;
    // Errors for a device that is not there get a fixed text without arguments.
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return PortHint{kPortGoneString, {}};
    case EACCES:
    case EPERM:
      // Without the port there is nobody to name: the system's words say enough.
      if (devicePath.empty()) return SystemTextHint(error);
      return NotAllowedHint(devicePath, access);
    case EBUSY:
      if (devicePath.empty()) return SystemTextHint(error);
      return HeldHint(devicePath, access);
    // Any other errno shows the system's description, or the bare number when the system has none.
    default:
      return SystemTextHint(error);
  }
}

std::string PortHintText(const PortHint& hint, int language) {
  return FillPlaceholders(LoadText(hint.baseId, language), hint.arguments);
}

std::string FillPlaceholders(const std::string& text, const std::vector<std::string>& arguments) {
  std::string filled;
  size_t next = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A '%' followed by anything but 's' or '%', or at the very end, is copied as it is.
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == '%')) {
      if (text[i + 1] == '%') {
        filled += '%';
      } else if (next < arguments.size()) {
        filled += arguments[next++];
      }
      // Skips the second character of the pair so it is not copied again.
      ++i;
      continue;
    }
    filled += text[i];
  }
  return filled;
}

}  // namespace tidewell::app
