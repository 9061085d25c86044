#include "app/warning_icon_label.h"

#include <QStyle>

namespace tidewell::app {

CWarningIconLabel::CWarningIconLabel(int iconSize, QWidget* parent) : QLabel(parent), m_nIconSize(iconSize) {}

void CWarningIconLabel::setVisible(bool visible) {
  // Before the label shows, so the layout already knows the picture's size.
  if (visible && !m_bHasPicture) {
    setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(m_nIconSize));
    m_bHasPicture = true;
  }
  QLabel::setVisible(visible);
}

}  // namespace tidewell::app
