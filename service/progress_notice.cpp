/*
 * Posts progress notices to a caller's window and computes their percentages.
 */
#include "service/progress_notice.h"

#include "platform/status_messages.h"

namespace tidewell::service {

void PostDataChange(NoticeWindow* window, int kind, int64_t percent) {
  if (window == nullptr || window->post == nullptr) return;
  window->post(window, WM_STATUSNOTICE_DATACHANGE, static_cast<uintptr_t>(kind), static_cast<intptr_t>(percent));
}

// Multiplying before dividing keeps precision: position 512 of size 2048 gives 25.
int64_t Percent(int64_t position, int64_t size) { return size > 0 ? position * 100 / size : 0; }

}  // namespace tidewell::service
