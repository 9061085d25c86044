// The second line under "handset not found" (824) and "communications error"
// (821): which text tells the user why, and with which details, decided from
// the facts discovery and diagnosis gathered. Plain decisions, no system calls.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "service/port_diagnosis.h"
#include "service/port_discovery.h"

namespace tidewell::app {

// A text of the string table and the values of its "%s" placeholders, in order.
struct PortHint {
  int baseId = 0;
  std::vector<std::string> arguments;

  bool operator==(const PortHint&) const = default;
};

// The example rule that gives the seat's user the port and keeps ModemManager off it.
inline constexpr char kUdevRuleName[] = "70-tidewell-handset.rules";

// For "no handset": the CDC ACM ports that discovery listed but did not choose
// (their USB ids are not in the user's list), and how to add one; nothing when
// there are none. settingsFile is where the user's list is kept.
std::optional<PortHint> UnlistedPortsHint(const std::vector<service::PortCandidate>& candidates,
                                          const std::string& settingsFile);

// For a port that would not open with system error `error`: the reason and
// the fix. devicePath is the port the transfer used ("" when it is not known
// any more); access is what diagnosis found there. Nothing for error 0.
std::optional<PortHint> OpenFailureHint(int error, const std::string& devicePath,
                                        const service::PortAccess& access);

// "/dev/ttyACM0 (Orrin Handset 7, 0a1b:2c3d)": the path, the USB strings and ids.
std::string DescribePortCandidate(const service::PortCandidate& candidate);

// The hint's text in a language, its placeholders filled in.
std::string PortHintText(const PortHint& hint, int language);

// Fills the "%s" placeholders of text with arguments in order ("%%" is a
// percent sign); a placeholder without an argument is left empty.
std::string FillPlaceholders(const std::string& text, const std::vector<std::string>& arguments);

}  // namespace tidewell::app
