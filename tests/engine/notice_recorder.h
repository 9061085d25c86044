// A NoticeWindow for tests: records every notice in order and lets a test
// act inside the synchronous WM_STATUSNOTICE_FILELIST (as the GUI does).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

#include "platform/notice_window.h"

namespace wirelet::test {

struct Notice {
  unsigned int message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  bool sent = false;  // delivered by send rather than post

  bool operator==(const Notice& other) const {
    return message == other.message && wParam == other.wParam && lParam == other.lParam && sent == other.sent;
  }
};
std::ostream& operator<<(std::ostream& out, const Notice& notice);

class NoticeRecorder {
 public:
  NoticeRecorder();
  NoticeWindow* Window() { return &window_.base; }

  std::vector<Notice> All() const;
  std::vector<Notice> Only(unsigned int message) const;
  std::vector<intptr_t> Percentages(unsigned int message) const;

  // Waits (bounded) until a notice with this message and wParam was delivered.
  bool WaitFor(unsigned int message, uintptr_t wParam, std::chrono::milliseconds timeout);

  // Runs inside send(), on the engine's thread, before send() returns.
  std::function<void(const Notice&)> onSend;

 private:
  struct Sink {
    NoticeWindow base;
    NoticeRecorder* owner;
  };
  static void Post(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam);
  static intptr_t Send(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam);

  Sink window_;
  mutable std::mutex mutex_;
  std::condition_variable delivered_;
  std::vector<Notice> notices_;
};

}  // namespace wirelet::test
