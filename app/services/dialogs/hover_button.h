// A push button that tells the main window when the mouse is over it:
// WM_STATUSNOTICE_UI_BUTTONHOVER (controlId, 1) when the mouse enters and
// (controlId, 0) when it leaves, each exactly once per visit.
#pragma once

#include <QPushButton>

#include "platform/notice_window.h"

namespace tidewell::app {

class CHoverButton : public QPushButton {
  Q_OBJECT

 public:
  // window receives the notices and must outlive the button.
  CHoverButton(int controlId, NoticeWindow* window, QWidget* parent = nullptr);

  int GetControlId() const { return m_nControlId; }

 protected:
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  int m_nControlId;
  NoticeWindow* m_pWindow;
  bool m_bHovering = false;
};

}  // namespace tidewell::app
