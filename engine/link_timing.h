// The link's time rules, kept in one place. Tests may hand a shortened copy
// to the engine they build (see EngineHooks); production code uses these.
#pragma once

#include <cstdint>

namespace wirelet {

struct LinkTiming {
  // Every request/response exchange must be complete this long after the
  // request was handed to the link.
  uint32_t deadlineMs = 70'000;
  // The handset's driver needs a moment after the port opens.
  uint32_t openPauseMs = 400;
  // Waits run in slices so that the abort flag and the deadline are seen
  // promptly; one wait gives up after maxSlices slices.
  uint32_t sliceMs = 100;
  uint32_t maxSlices = 700;
};

inline constexpr LinkTiming kLinkTiming{};

}  // namespace wirelet
