// A NoticeWindow for tests: records every notice posted or sent to it, from any
// thread, in order, and lets a test act inside a notice as the GUI would.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <ostream>
#include <vector>

#include "platform/notice_window.h"

namespace tidewell::test {

struct Notice {
  unsigned int message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  bool sent = false;  // delivered by send rather than post

  bool operator==(const Notice&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Notice& notice);

class NoticeRecorder {
 public:
  NoticeRecorder();
  NoticeRecorder(const NoticeRecorder&) = delete;
  NoticeRecorder& operator=(const NoticeRecorder&) = delete;

  NoticeWindow* Window() { return &sink_.window; }

  std::vector<Notice> All() const;
  std::vector<Notice> Only(unsigned int message) const;
  // The lParam of every notice with this message, in order (percentages, data changes).
  std::vector<intptr_t> LParams(unsigned int message) const;

  // Waits, at most `timeout`, until a notice with this message and wParam was delivered.
  bool WaitFor(unsigned int message, uintptr_t wParam, std::chrono::milliseconds timeout);

  // Run on the caller's thread after the notice is recorded; onSend's result is what send returns.
  std::function<void(const Notice&)> onPost;
  std::function<intptr_t(const Notice&)> onSend;

 private:
  // The window is the first member, as the NoticeWindow contract allows.
  struct Sink {
    NoticeWindow window;
    NoticeRecorder* owner;
  };
  static NoticeRecorder& Owner(NoticeWindow* window);
  static void Post(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam);
  static intptr_t Send(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam);
  void Record(const Notice& notice);

  Sink sink_;
  mutable std::mutex mutex_;
  std::condition_variable delivered_;
  std::vector<Notice> notices_;
};

}  // namespace tidewell::test
