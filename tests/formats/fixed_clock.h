// A clock that always tells the same local time, for deterministic stamps.
#pragma once

#include "service/formats/local_clock.h"

namespace tidewell::formats {

inline LocalClock FixedClock() {
  return [] { return LocalTime{2004, 1, 9, 8, 5}; };
}
inline constexpr const char* kFixedClockStamp = "20040109T080500";

}  // namespace tidewell::formats
