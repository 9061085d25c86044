// "tidewell-cli ports": every port that may be a handset, why it was or was
// not chosen, and why this user cannot open it; "--remember PORT" adds that
// port's USB ids to the handset list.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/workflows/port_hint_probe.h"
#include "service/port_discovery.h"

namespace tidewell::cli {

// Where discovery and diagnosis look, as the program looks; tests point them
// at fake trees through the same variables.
using PortRoots = app::PortHintRoots;
PortRoots SystemPortRoots();

// Exit code: success when a handset is chosen, no handset otherwise.
int RunPorts(const PortRoots& roots, std::FILE* out);
// Exit code of adding the port's USB ids to the user's list.
int RememberPort(const PortRoots& roots, const std::string& port, std::FILE* out);

// For "no handset": the ACM ports that were not chosen and how to add one;
// "" when there are none. The program's own text, in English.
std::string UnlistedPortsHint(const PortRoots& roots, const std::vector<service::PortCandidate>& candidates);

// The explanation of a port that would not open (errno), for stderr.
std::string PortErrorExplanation(const PortRoots& roots, const std::string& devicePath, int error);

}  // namespace tidewell::cli
