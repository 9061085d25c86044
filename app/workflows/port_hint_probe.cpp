/*
 * Gathers the system facts behind a port hint and hands them to the text decisions.
 * SystemPortHintRoots builds the sysfs, device and proc roots, each replaceable from its
 * environment variable, plus the user's settings file. FindPortHint lists handset ports for
 * RS_ERR_PORT; for an open error it resolves the port the transfer used and diagnoses its group
 * and holders before OpenFailureHint picks the text.
 */
#include "app/workflows/port_hint_probe.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "platform/serial_port.h"
#include "platform/settings_store.h"
#include "platform/transfer_codes.h"
#include "service/port_diagnosis.h"

namespace tidewell::app {
namespace {

void OverrideFromEnvironment(const char* name, std::filesystem::path& root) {
  const char* value = std::getenv(name);
  // A relative or empty value is ignored, so the default root stays in force.
  if (value != nullptr && value[0] == '/') root = value;
}

bool IsOpenError(const PortHintRequest& request) {
  // Only an RS_ERR_COM that came before any engine notice counts, since once the port was open
  // lastError holds something else; the INT_MAX bound keeps the later cast to int exact.
  return request.result == RS_ERR_COM && !request.portWasOpen && request.error > 0 && request.error <= INT_MAX;
}

// The port the service opened: the named one, or the one discovery chooses.
std::string PortOfTransfer(const PortHintRequest& request, const PortHintRoots& roots) {
  if (!request.port.empty()) return SerialPort::DevicePath(request.port);
  return service::FindHandsetPort(roots.discovery);
}

}  // namespace

PortHintRoots SystemPortHintRoots() {
  PortHintRoots roots;
  roots.discovery = service::SystemDiscoveryRoots();
  OverrideFromEnvironment(kSysfsRootVariable, roots.discovery.sysfs);
  OverrideFromEnvironment(kDeviceRootVariable, roots.discovery.devices);
  OverrideFromEnvironment(kProcRootVariable, roots.proc);
  roots.settingsFile = SettingsStore::CurrentUser().File().string();
  return roots;
}

std::optional<PortHint> FindPortHint(const PortHintRequest& request, const PortHintRoots& roots) {
  if (request.result == RS_ERR_PORT) {
    return UnlistedPortsHint(service::ListHandsetPorts(roots.discovery), roots.settingsFile);
  }
  if (!IsOpenError(request)) return std::nullopt;
  const std::string devicePath = PortOfTransfer(request, roots);
  service::PortAccess access;
  // With no port found, access stays default-constructed and OpenFailureHint falls back to the
  // system's text for EACCES, EPERM and EBUSY.
  if (!devicePath.empty()) {
    access = service::DiagnosePort(devicePath, service::PortUser::Current(), roots.proc, ::getpid());
  }
  return OpenFailureHint(static_cast<int>(request.error), devicePath, access);
}

}  // namespace tidewell::app
