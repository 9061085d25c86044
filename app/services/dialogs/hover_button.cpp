/*
 * Posts a hover notice to a NoticeWindow as the mouse enters or leaves the button. m_bHovering
 * pairs the notices, so a repeated enter or leave event from Qt posts nothing twice.
 */
#include "app/services/dialogs/hover_button.h"

#include "platform/status_messages.h"

namespace tidewell::app {
namespace {

// The last argument of the notice: 1 on entering, 0 on leaving.
constexpr intptr_t kEntered = 1;
constexpr intptr_t kLeft = 0;

}  // namespace

CHoverButton::CHoverButton(int controlId, NoticeWindow* window, QWidget* parent)
    : QPushButton(parent), m_nControlId(controlId), m_pWindow(window) {}

void CHoverButton::enterEvent(QEnterEvent* event) {
  // The base handler runs first so the button's own hover look still updates.
  QPushButton::enterEvent(event);
  // A second enter without a leave between them is ignored.
  if (m_bHovering) return;
  m_bHovering = true;
  // With a null window the state still flips, but nothing is posted.
  if (m_pWindow) m_pWindow->post(m_pWindow, WM_STATUSNOTICE_UI_BUTTONHOVER, static_cast<uintptr_t>(m_nControlId), kEntered);
}

void CHoverButton::leaveEvent(QEvent* event) {
  QPushButton::leaveEvent(event);
  if (!m_bHovering) return;
  m_bHovering = false;
  if (m_pWindow) m_pWindow->post(m_pWindow, WM_STATUSNOTICE_UI_BUTTONHOVER, static_cast<uintptr_t>(m_nControlId), kLeft);
}

}  // namespace tidewell::app
