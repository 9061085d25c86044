/*
 * Implements the channel behind a NoticeWindow: its post and send function pointers lead back to
 * the channel, which turns each notice into a CNoticeEvent for the receiver object. Post queues
 * and returns at once. Send numbers the event with a ticket, delivers it, and waits until Complete
 * records that ticket or Revoke is called. Revocation, tickets, the last result and the after-send
 * gate are all guarded by one mutex, and waiters are woken through m_handled.
 */
#include "app/qt_notice_window.h"

#include <QCoreApplication>
#include <QThread>
#include <chrono>
#include <utility>

#include "app/notice_event.h"

namespace tidewell::app {

namespace {
// A blocked sender looks at the revocation flag at least this often.
constexpr std::chrono::milliseconds kSendSlice{50};
}  // namespace

std::shared_ptr<CNoticeChannel> CNoticeChannel::Create(QObject* receiver) {
  // The constructor is private, so every channel is owned by a shared_ptr, which shared_from_this
  // in Post and SendAndWait requires.
  return std::shared_ptr<CNoticeChannel>(new CNoticeChannel(receiver));
}

CNoticeChannel::CNoticeChannel(QObject* receiver) : m_pReceiver(receiver) {
  m_sink.window.post = &CNoticeChannel::Post;
  m_sink.window.send = &CNoticeChannel::Send;
  m_sink.owner = this;
}

// Post and Send receive only the NoticeWindow pointer, so this is how they find the channel that
// owns it.
CNoticeChannel& CNoticeChannel::Owner(NoticeWindow* window) {
  // The window is the first member of the sink, as the NoticeWindow contract allows.
  return *reinterpret_cast<Sink*>(window)->owner;
}

void CNoticeChannel::Revoke() {
  {
    std::lock_guard lock(m_mutex);
    m_bRevoked = true;
  }
  // Notifying outside the lock wakes every blocked sender, which then sees m_bRevoked and returns
  // 0 without waiting for its ticket.
  m_handled.notify_all();
}

bool CNoticeChannel::IsRevoked() const {
  std::lock_guard lock(m_mutex);
  return m_bRevoked;
}

void CNoticeChannel::SetAfterSend(std::function<void()> gate) {
  std::lock_guard lock(m_mutex);
  m_afterSend = std::move(gate);
}

bool CNoticeChannel::OnReceiverThread() const { return QThread::currentThread() == m_pReceiver->thread(); }

void CNoticeChannel::Post(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  CNoticeChannel& channel = Owner(window);
  // A post after revocation is dropped here; one already queued is left to the receiver's Accepts
  // check.
  if (channel.IsRevoked()) return;
  // The event holds a shared_ptr to the channel, so the channel stays alive until the queued event
  // is destroyed.
  QCoreApplication::postEvent(channel.m_pReceiver,
                              new CNoticeEvent(channel.shared_from_this(), message, wParam, lParam, 0));
}

intptr_t CNoticeChannel::Send(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  CNoticeChannel& channel = Owner(window);
  const intptr_t result = channel.SendAndWait(message, wParam, lParam);
  std::function<void()> gate;
  {
    std::lock_guard lock(channel.m_mutex);
    // A send that ended by revocation skips the gate.
    if (channel.m_bRevoked) return result;
    gate = channel.m_afterSend;
  }
  // The gate is copied under the lock but run after releasing it, so a gate that blocks the
  // sending thread does not hold m_mutex against Revoke, Complete or SetAfterSend.
  if (gate) gate();
  return result;
}

intptr_t CNoticeChannel::SendAndWait(unsigned int message, uintptr_t wParam, intptr_t lParam) {
  uint64_t ticket = 0;
  {
    std::lock_guard lock(m_mutex);
    if (m_bRevoked) return 0;
    // Tickets start at 1 and rise by one per send, so 0 stays free to mark a post.
    ticket = m_nNextTicket++;
  }
  auto event = std::make_unique<CNoticeEvent>(shared_from_this(), message, wParam, lParam, ticket);
  // On the receiver's own thread a queued event could not be handled while this thread waits, so
  // it is delivered at once with sendEvent and freed when event goes out of scope; otherwise
  // postEvent takes ownership.
  if (OnReceiverThread()) {
    QCoreApplication::sendEvent(m_pReceiver, event.get());
  } else {
    QCoreApplication::postEvent(m_pReceiver, event.release());
  }
  std::unique_lock lock(m_mutex);
  while (m_nDoneTicket < ticket && !m_bRevoked) m_handled.wait_for(lock, kSendSlice);
  return m_nDoneTicket >= ticket ? m_nResult : 0;
}

bool CNoticeChannel::Accepts(const CNoticeEvent& event) const {
  (void)event;
  return !IsRevoked();
}

void CNoticeChannel::Complete(const CNoticeEvent& event, intptr_t result) {
  // Posted events carry ticket 0 and have nobody waiting for them.
  if (event.SendTicket() == 0) return;
  {
    std::lock_guard lock(m_mutex);
    // Only a higher ticket moves m_nDoneTicket and m_nResult; with done at 3, completing ticket 2
    // changes nothing.
    if (event.SendTicket() > m_nDoneTicket) {
      m_nDoneTicket = event.SendTicket();
      m_nResult = result;
    }
  }
  m_handled.notify_all();
}

}  // namespace tidewell::app
