/*
 * Records the notices delivered to the window it lends out, whose post and send slots lead to two
 * static handlers. Each handler finds the recorder again from the window pointer. It appends the
 * notice under the mutex, wakes any waiter, then runs the test's onPost or onSend hook outside the
 * lock. All copies the list under the lock, and Only and LParams filter that copy without holding
 * it.
 */
#include "tests/support/notice_recorder.h"

#include <algorithm>

#include "platform/status_messages.h"

namespace tidewell::test {

std::ostream& operator<<(std::ostream& out, const Notice& notice) {
  const char* name = StatusMessageName(notice.message);
  return out << (name != nullptr ? name : "?") << "(" << notice.wParam << ", " << notice.lParam << ")"
             << (notice.sent ? " sent" : "");
}

NoticeRecorder::NoticeRecorder() : sink_{{&NoticeRecorder::Post, &NoticeRecorder::Send}, this} {}

// The cast holds because the window is Sink's first member, so the window's address is the Sink's
// address.
NoticeRecorder& NoticeRecorder::Owner(NoticeWindow* window) { return *reinterpret_cast<Sink*>(window)->owner; }

void NoticeRecorder::Record(const Notice& notice) {
  {
    std::lock_guard lock(mutex_);
    notices_.push_back(notice);
  }
  // Notifying after the lock is released lets a waiter take it at once on waking.
  delivered_.notify_all();
}

void NoticeRecorder::Post(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  NoticeRecorder& owner = Owner(window);
  const Notice notice{message, wParam, lParam, false};
  owner.Record(notice);
  if (owner.onPost) owner.onPost(notice);
}

intptr_t NoticeRecorder::Send(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  NoticeRecorder& owner = Owner(window);
  const Notice notice{message, wParam, lParam, true};
  owner.Record(notice);
  return owner.onSend ? owner.onSend(notice) : 0;
}

bool NoticeRecorder::WaitFor(unsigned int message, uintptr_t wParam, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate scans every notice so far, so one delivered before the wait began satisfies it
  // at once.
  return delivered_.wait_for(lock, timeout, [&] {
    return std::any_of(notices_.begin(), notices_.end(), [&](const Notice& notice) {
      return notice.message == message && notice.wParam == wParam;
    });
  });
}

std::vector<Notice> NoticeRecorder::All() const {
  std::lock_guard lock(mutex_);
  return notices_;
}

std::vector<Notice> NoticeRecorder::Only(unsigned int message) const {
  std::vector<Notice> matching;
  for (const Notice& notice : All()) {
    if (notice.message == message) matching.push_back(notice);
  }
  return matching;
}

std::vector<intptr_t> NoticeRecorder::LParams(unsigned int message) const {
  std::vector<intptr_t> values;
  for (const Notice& notice : Only(message)) values.push_back(notice.lParam);
  return values;
}

}  // namespace tidewell::test
