/* The caller's "window": the one channel through which the libraries report
 * progress. post queues a notice and returns at once; send returns only after
 * the receiver has handled it. A NoticeWindow may be the first member of a
 * larger object; the libraries call only these two function pointers. */
#ifndef TIDEWELL_PLATFORM_NOTICE_WINDOW_H
#define TIDEWELL_PLATFORM_NOTICE_WINDOW_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct NoticeWindow NoticeWindow;
struct NoticeWindow {
  void (*post)(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam);
  intptr_t (*send)(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam);
};

#ifdef __cplusplus
}
#endif

#endif
