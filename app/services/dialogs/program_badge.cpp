/*
 * Paints the program badge on a transparent pixmap: a rounded handset outline with a filled inner
 * rectangle at the left, and a four-period wave to its right. DrawProgramBadge scales the pixmap
 * by the device pixel ratio, so both helpers draw in the badge's logical 79 by 21 coordinates.
 */
#include "app/services/dialogs/program_badge.h"

#include <QPainter>
#include <QPainterPath>

namespace tidewell::app {
namespace {

constexpr QColor kInk{0x1f, 0x4e, 0x79};
constexpr QColor kWave{0x2e, 0x9c, 0xca};

void DrawHandset(QPainter& painter) {
  painter.setPen(QPen(kInk, 1.4));
  painter.setBrush(Qt::white);
  painter.drawRoundedRect(QRectF(2.5, 2.5, 9, 16), 2, 2);
  painter.setBrush(kWave);
  painter.setPen(Qt::NoPen);
  painter.drawRect(QRectF(4.5, 5, 5, 7));
}

void DrawWave(QPainter& painter) {
  QPainterPath wave;
  wave.moveTo(15, 13);
  // Four periods of 15.5 each run from x 15 to x 77, which keeps the wave inside the 79-pixel
  // width.
  for (int i = 0; i < 4; ++i) {
    const qreal x = 15 + i * 15.5;
    wave.cubicTo(x + 4, 6, x + 8, 6, x + 7.75, 13);
    wave.cubicTo(x + 11, 20, x + 14, 20, x + 15.5, 13);
  }
  painter.setPen(QPen(kWave, 2.2, Qt::SolidLine, Qt::RoundCap));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(wave);
}

}  // namespace

QPixmap DrawProgramBadge(qreal devicePixelRatio) {
  QPixmap pixmap(QSize(kBadgeWidth, kBadgeHeight) * devicePixelRatio);
  pixmap.setDevicePixelRatio(devicePixelRatio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  DrawHandset(painter);
  DrawWave(painter);
  return pixmap;
}

}  // namespace tidewell::app
