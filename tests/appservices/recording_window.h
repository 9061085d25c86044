// A NoticeWindow that records what is posted to it, for any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/notice_window.h"

namespace tidewell {

struct PostedNotice {
  unsigned int message;
  uintptr_t wParam;
  intptr_t lParam;
  bool operator==(const PostedNotice&) const = default;
};

class RecordingWindow {
 public:
  RecordingWindow() : handle_{{&RecordingWindow::Post, &RecordingWindow::Send}, this} {}
  RecordingWindow(const RecordingWindow&) = delete;
  RecordingWindow& operator=(const RecordingWindow&) = delete;

  NoticeWindow* Handle() { return &handle_.window; }
  std::vector<PostedNotice> Notices() {
    std::lock_guard guard(mutex_);
    return notices_;
  }

 private:
  // The window is the first member of the handle, as the NoticeWindow contract allows.
  struct WindowHandle {
    NoticeWindow window;
    RecordingWindow* self;
  };
  static RecordingWindow* Self(NoticeWindow* window) { return reinterpret_cast<WindowHandle*>(window)->self; }
  static void Post(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam) {
    RecordingWindow* self = Self(window);
    std::lock_guard guard(self->mutex_);
    self->notices_.push_back({message, wParam, lParam});
  }
  static intptr_t Send(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam) {
    Post(window, message, wParam, lParam);
    return 0;
  }

  WindowHandle handle_;
  std::mutex mutex_;
  std::vector<PostedNotice> notices_;
};

}  // namespace tidewell
