/*
 * Holds the fixed table that pairs each command-line kind name with its window kind. Lookups scan
 * the table linearly in either direction and return the first match, or nullptr when nothing
 * matches.
 */
#include "tools/cli_kinds.h"

#include <array>

#include "app/workflows/operation_kinds.h"
#include "app/workflows/window_kind.h"

namespace tidewell::cli {
namespace {

using namespace tidewell::app;

// The order here is the order CliKindNames lists the names in help and error texts. If a window
// kind appeared twice, only its first name would be found.
constexpr std::array<CliKind, 10> kCliKinds{{
    {"contacts", WK_CONTACTS},
    {"calendar", WK_CALENDAR},
    {"todo", WK_TODO},
    {"video", WK_VIDEO},
    {"audio", WK_AUDIO},
    {"image", WK_IMAGE},
    {"voice", WK_VOICE},
    {"files", WK_ANY_FILES},
    {"my-video", WK_MY_VIDEO},
    {"my-image", WK_MY_IMAGE},
}};

}  // namespace

const CliKind* FindCliKind(std::string_view name) {
  for (const CliKind& kind : kCliKinds) {
    if (name == kind.name) return &kind;
  }
  return nullptr;
}

const CliKind* FindCliKindOfWindowKind(int windowKind) {
  for (const CliKind& kind : kCliKinds) {
    if (kind.windowKind == windowKind) return &kind;
  }
  return nullptr;
}

std::string CliKindNames() {
  std::string names;
  for (const CliKind& kind : kCliKinds) {
    if (!names.empty()) names += ", ";
    names += kind.name;
  }
  return names;
}

// Both helpers only pass the window kind on to the program's own tables.
int ServiceKindOfCli(const CliKind& kind) { return ServiceKindOf(kind.windowKind); }

bool IsRecordKind(const CliKind& kind) { return IsPimKind(kind.windowKind); }

}  // namespace tidewell::cli
