#include "app/services/dialogs/receive_folder_limits.h"

#include <array>
#include <cstddef>

#include "app/workflows/window_kind.h"

namespace tidewell::app {
namespace {

// Indexed by object kind - 1; each leaves room for the longest name the kind
// writes under the folder.
constexpr std::array<int, 10> kMaxFolderBytes = {221, 163, 221, 236, 236, 235, 236, 245, 236, 235};

}  // namespace

int MaxReceiveFolderBytes(int objectKind) {
  if (!IsWindowKind(objectKind)) return 0;
  return kMaxFolderBytes[static_cast<size_t>(objectKind - 1)];
}

}  // namespace tidewell::app
