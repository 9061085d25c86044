// Progress of the service's own conversions, posted (never sent) to the
// caller's window.
#pragma once

#include <cstdint>

#include "platform/notice_window.h"

namespace tidewell::service {

void PostDataChange(NoticeWindow* window, int kind, int64_t percent);

// position × 100 ÷ size in 64 bits, truncated; 0 for an empty size.
int64_t Percent(int64_t position, int64_t size);

}  // namespace tidewell::service
