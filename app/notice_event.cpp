/*
 * Defines the Qt event that carries one notice (message id, two parameters and a send ticket) from
 * a channel to its receiver object.
 */
#include "app/notice_event.h"

#include <utility>

namespace tidewell::app {

QEvent::Type CNoticeEvent::EventType() {
  // The function-local static makes registerEventType run only at the first call; every later
  // event reuses that type.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

CNoticeEvent::CNoticeEvent(std::shared_ptr<CNoticeChannel> channel, unsigned int message, uintptr_t wParam,
                           intptr_t lParam, uint64_t sendTicket)
    : QEvent(EventType()),
      m_pChannel(std::move(channel)),
      m_nMessage(message),
      m_wParam(wParam),
      m_lParam(lParam),
      m_nSendTicket(sendTicket) {}

}  // namespace tidewell::app
