#include "app/services/dialogs/status_hint_label.h"

#include <QFontMetrics>
#include <QResizeEvent>
#include <algorithm>
#include <utility>

namespace tidewell::app {
namespace {

// Tall enough for any hint: the text's own height decides.
constexpr int kUnboundedHeight = 1 << 16;

}  // namespace

CStatusHintLabel::CStatusHintLabel(QWidget* parent) : QLabel(parent) {
  setWordWrap(true);
  // The window's width comes from its other contents; a hint fits that width
  // rather than widening it.
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void CStatusHintLabel::ReserveRoomFor(QStringList texts) {
  m_reserved = std::move(texts);
  FitHeight();
}

// The same room QLabel leaves around its text: the frame, the margin on every
// side and the indent on the aligned side.
int CStatusHintLabel::HeightFor(const QString& text, int width) const {
  const QMargins frame = contentsMargins();
  const int indentation = std::max(indent(), 0);
  const int textWidth = std::max(width - frame.left() - frame.right() - 2 * margin() - indentation, 1);
  const QRect bounds =
      fontMetrics().boundingRect(QRect(0, 0, textWidth, kUnboundedHeight), Qt::TextWordWrap | Qt::AlignLeft, text);
  return bounds.height() + frame.top() + frame.bottom() + 2 * margin();
}

void CStatusHintLabel::FitHeight() {
  // Until a layout has placed the label its width means nothing.
  if (!testAttribute(Qt::WA_Resized) || width() <= 0) return;
  int height = 0;
  for (const QString& text : m_reserved) height = std::max(height, HeightFor(text, width()));
  if (height == m_nReservedHeight) return;
  m_nReservedHeight = height;
  updateGeometry();
}

QSize CStatusHintLabel::sizeHint() const {
  const QMargins frame = contentsMargins();
  const int oneLine = fontMetrics().height() + frame.top() + frame.bottom() + 2 * margin();
  return QSize(0, std::max(m_nReservedHeight, oneLine));
}

QSize CStatusHintLabel::minimumSizeHint() const { return sizeHint(); }

// A wrapped QLabel grows with the text it shows; this one keeps the height
// reserved for its longest text, so the window does not jump.
bool CStatusHintLabel::hasHeightForWidth() const { return false; }

void CStatusHintLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  if (event->size().width() != event->oldSize().width()) FitHeight();
}

}  // namespace tidewell::app
