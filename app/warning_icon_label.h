// The status bar's warning sign. It stays hidden unless the log fails, and
// finding the style's warning icon reads the desktop's icon theme, so the
// picture is fetched when the sign is first shown, not at start-up.
#pragma once

#include <QLabel>

namespace tidewell::app {

class CWarningIconLabel : public QLabel {
 public:
  CWarningIconLabel(int iconSize, QWidget* parent);

  void setVisible(bool visible) override;

 private:
  int m_nIconSize;
  bool m_bHasPicture = false;
};

}  // namespace tidewell::app
