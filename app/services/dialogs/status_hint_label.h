// A status-bar text for hints that can be longer than the bar is wide: it
// wraps instead of being cut off, and keeps the height of the longest text it
// may show, so the window keeps its size when a hint comes and goes.
#pragma once

#include <QLabel>
#include <QStringList>

namespace tidewell::app {

class CStatusHintLabel : public QLabel {
  Q_OBJECT

 public:
  explicit CStatusHintLabel(QWidget* parent = nullptr);

  // The texts the label may show; it keeps room for the tallest of them.
  void ReserveRoomFor(QStringList texts);
  // The height text needs when the label is width pixels wide.
  int HeightFor(const QString& text, int width) const;

  // The reserved height whatever the text now shown; the width is the bar's.
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;
  bool hasHeightForWidth() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FitHeight();

  QStringList m_reserved;
  int m_nReservedHeight = 0;
};

}  // namespace tidewell::app
