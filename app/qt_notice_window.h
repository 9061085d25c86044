// The program's NoticeWindow: post queues a CNoticeEvent to the receiver (the
// main window) and returns at once; send queues one and blocks the calling
// thread until the receiver's thread has handled it, then runs the channel's
// after-send gate (the transfer thread's suspend point).
//
// A channel can be revoked: from then on nothing it carries reaches the
// receiver (events already queued are dropped when they arrive) and a
// blocked sender returns 0. Each transfer gets its own channel, revoked when
// the transfer is abandoned; the main window keeps one for the log and its
// own controls.
#pragma once

#include <QObject>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/notice_window.h"

namespace tidewell::app {

class CNoticeEvent;

class CNoticeChannel : public std::enable_shared_from_this<CNoticeChannel> {
 public:
  // receiver lives on the GUI thread and outlives every sender of the
  // channel; the channel does not own it.
  static std::shared_ptr<CNoticeChannel> Create(QObject* receiver);

  CNoticeChannel(const CNoticeChannel&) = delete;
  CNoticeChannel& operator=(const CNoticeChannel&) = delete;

  NoticeWindow* Handle() { return &m_sink.window; }

  void Revoke();
  bool IsRevoked() const;

  // Runs on the sending thread after every handled send.
  void SetAfterSend(std::function<void()> gate);

  // The receiver's side: whether to handle the event at all, and the answer
  // to a blocked sender.
  bool Accepts(const CNoticeEvent& event) const;
  void Complete(const CNoticeEvent& event, intptr_t result);

 private:
  explicit CNoticeChannel(QObject* receiver);

  struct Sink {
    NoticeWindow window;
    CNoticeChannel* owner;
  };
  static CNoticeChannel& Owner(NoticeWindow* window);
  static void Post(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam);
  static intptr_t Send(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam);

  intptr_t SendAndWait(unsigned int message, uintptr_t wParam, intptr_t lParam);
  bool OnReceiverThread() const;

  Sink m_sink;
  QObject* m_pReceiver;
  mutable std::mutex m_mutex;
  std::condition_variable m_handled;
  bool m_bRevoked = false;
  uint64_t m_nNextTicket = 1;
  uint64_t m_nDoneTicket = 0;
  intptr_t m_nResult = 0;
  std::function<void()> m_afterSend;
};

}  // namespace tidewell::app
