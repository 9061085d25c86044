// A notice from a NoticeWindow, queued to the main window as a Qt event.
#pragma once

#include <QEvent>
#include <cstdint>
#include <memory>

namespace tidewell::app {

class CNoticeChannel;

class CNoticeEvent : public QEvent {
 public:
  static QEvent::Type EventType();

  CNoticeEvent(std::shared_ptr<CNoticeChannel> channel, unsigned int message, uintptr_t wParam, intptr_t lParam,
               uint64_t sendTicket);

  unsigned int Message() const { return m_nMessage; }
  uintptr_t WParam() const { return m_wParam; }
  intptr_t LParam() const { return m_lParam; }
  const std::shared_ptr<CNoticeChannel>& Channel() const { return m_pChannel; }
  // Non-zero for a synchronous send: the ticket the sender waits for.
  uint64_t SendTicket() const { return m_nSendTicket; }

 private:
  std::shared_ptr<CNoticeChannel> m_pChannel;
  unsigned int m_nMessage;
  uintptr_t m_wParam;
  intptr_t m_lParam;
  uint64_t m_nSendTicket;
};

}  // namespace tidewell::app
