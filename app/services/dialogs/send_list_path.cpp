/*
 * Splits a chosen path at its last slash into name and folder, and joins the pair back so that a
 * root file round-trips as "/" plus its name.
 */
#include "app/services/dialogs/send_list_path.h"

namespace tidewell::app {

std::optional<SendListEntry> SplitSendPath(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return std::nullopt;
  SendListEntry entry;
  entry.name = path.substr(slash + 1);
  // For example, "/a.vcf" gives folder "/" and "/d/a.vcf" gives folder "/d".
  entry.folder = slash == 0 ? std::string("/") : path.substr(0, slash);
  return entry;
}

std::string JoinSendPath(const SendListEntry& entry) {
  if (entry.folder == "/") return "/" + entry.name;
  return entry.folder + "/" + entry.name;
}

}  // namespace tidewell::app
