/*
 * Implements the test NoticeRecorder. Its Sink pairs a NoticeWindow, whose callbacks are the
 * static Post and Send, with a pointer back to the recorder, so every notice lands in one
 * mutex-guarded list in arrival order. Both callbacks append and wake WaitFor; Send also runs
 * onSend before it returns. The queries return copies.
 */
#include "tests/engine/notice_recorder.h"

#include "platform/status_messages.h"

namespace wirelet::test {

std::ostream& operator<<(std::ostream& out, const Notice& notice) {
  const char* name = tidewell::StatusMessageName(notice.message);
  return out << (name != nullptr ? name : "?") << "(" << notice.wParam << ", " << notice.lParam << ")"
             << (notice.sent ? " sent" : "");
}

// The Sink begins with its NoticeWindow, so the pointer handed out by Window() casts back to the
// Sink; the recorder must outlive any engine holding it.
NoticeRecorder::NoticeRecorder() : window_{{&NoticeRecorder::Post, &NoticeRecorder::Send}, this} {}

void NoticeRecorder::Post(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  NoticeRecorder* owner = reinterpret_cast<Sink*>(self)->owner;
  {
    std::lock_guard lock(owner->mutex_);
    owner->notices_.push_back({message, wParam, lParam, false});
  }
  // Notifies after the lock is released, so a woken WaitFor can take the mutex at once.
  owner->delivered_.notify_all();
}

intptr_t NoticeRecorder::Send(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  NoticeRecorder* owner = reinterpret_cast<Sink*>(self)->owner;
  const Notice notice{message, wParam, lParam, true};
  {
    std::lock_guard lock(owner->mutex_);
    owner->notices_.push_back(notice);
  }
  owner->delivered_.notify_all();
  // onSend runs outside the lock, so the callback may call All or WaitFor without deadlocking.
  if (owner->onSend) owner->onSend(notice);
  return 0;
}

bool NoticeRecorder::WaitFor(unsigned int message, uintptr_t wParam, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate rescans the whole list, so a notice delivered before the call also counts; false
  // means none matched within the timeout.
  return delivered_.wait_for(lock, timeout, [&] {
    for (const Notice& notice : notices_) {
      if (notice.message == message && notice.wParam == wParam) return true;
    }
    return false;
  });
}

std::vector<Notice> NoticeRecorder::All() const {
  std::lock_guard lock(mutex_);
  return notices_;
}

// Filters a copy taken under the lock, not the live list.
std::vector<Notice> NoticeRecorder::Only(unsigned int message) const {
  std::vector<Notice> out;
  for (const Notice& notice : All()) {
    if (notice.message == message) out.push_back(notice);
  }
  return out;
}

std::vector<intptr_t> NoticeRecorder::Percentages(unsigned int message) const {
  std::vector<intptr_t> out;
  for (const Notice& notice : Only(message)) out.push_back(notice.lParam);
  return out;
}

}  // namespace wirelet::test
