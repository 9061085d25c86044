// Gathers what the port hints need from the system: the ports discovery
// lists, and the group and holders of the port a transfer could not open.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "app/workflows/port_hint_text.h"
#include "service/port_discovery.h"

namespace tidewell::app {

// Tests point discovery and diagnosis at fake trees through these.
inline constexpr char kSysfsRootVariable[] = "TIDEWELL_SYSFS_ROOT";
inline constexpr char kDeviceRootVariable[] = "TIDEWELL_DEV_ROOT";
inline constexpr char kProcRootVariable[] = "TIDEWELL_PROC_ROOT";

struct PortHintRoots {
  service::DiscoveryRoots discovery;
  std::filesystem::path proc = "/proc";
  std::string settingsFile;  // where the user's handset list is kept
};

// This machine's roots, each replaced by an absolute path in its variable.
PortHintRoots SystemPortHintRoots();

// How a transfer ended.
struct PortHintRequest {
  int result = 0;
  long error = 0;  // the service's lastError
  // A notice of the engine arrived during the call, so the port was open and
  // lastError is no open error (after a send it counts the files sent).
  bool portWasOpen = false;
  std::string port;  // the port named for the transfer; "" when the service chose it
};

// The hint under the result's message: the unlisted ports for "no handset",
// the reason for a port that would not open; nothing for any other end.
// Looks at the system only in those two cases.
std::optional<PortHint> FindPortHint(const PortHintRequest& request, const PortHintRoots& roots);

}  // namespace tidewell::app
