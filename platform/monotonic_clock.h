// Milliseconds from an arbitrary start that never goes backwards.
#pragma once

#include <cstdint>

namespace tidewell {

uint64_t MonotonicMilliseconds();

}  // namespace tidewell
