/*
 * Draws the program's icons with QPainter onto transparent pixmaps. DrawKindIcon sizes a pixmap
 * for the device pixel ratio and scales the painter, so each drawing routine uses fixed
 * coordinates on a 48-unit grid. It then dispatches on the icon id. Each routine starts with Tile
 * for the rounded background and layers shapes in paint order, so later shapes cover earlier ones.
 * KindIcon puts a 1x and a 2x rendering into one QIcon, and ProgramIcon puts five sizes of the
 * default drawing into another.
 */
#include "app/kind_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace tidewell::app {

namespace {

// Every drawing works in a 48 x 48 grid.
constexpr qreal kGrid = 48.0;

// Colours shared by several drawings, for dark detail and white shapes.
const QColor kInk(0x26, 0x32, 0x38);
const QColor kPaper(0xFF, 0xFF, 0xFF);

// Leaves a 2-unit margin on every side (2 + 44 + 2 = 48). It also sets NoPen, so later fills have
// no outline until a routine sets a pen.
void Tile(QPainter& painter, const QColor& colour) {
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawRoundedRect(QRectF(2, 2, 44, 44), 9, 9);
}

// Round caps and joins keep line ends and polyline corners soft at every scale.
QPen Stroke(const QColor& colour, qreal width) {
  QPen pen(colour, width);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::RoundJoin);
  return pen;
}

void DrawContacts(QPainter& painter) {
  Tile(painter, QColor(0x1E, 0x88, 0xE5));
  painter.setBrush(kPaper);
  painter.drawEllipse(QPointF(24, 18), 7.5, 7.5);
  QPainterPath shoulders;
  shoulders.moveTo(10, 39);
  // closeSubpath adds the straight edge from (38, 39) back to (10, 39), which closes the curved
  // shoulders.
  shoulders.cubicTo(10, 26, 38, 26, 38, 39);
  shoulders.closeSubpath();
  painter.drawPath(shoulders);
}

void DrawCalendar(QPainter& painter) {
  Tile(painter, QColor(0xE5, 0x39, 0x35));
  painter.setBrush(kPaper);
  painter.drawRoundedRect(QRectF(10, 12, 28, 27), 3, 3);
  painter.setBrush(QColor(0xB7, 0x1C, 0x1C));
  // This band covers the top 7 units of the sheet, squaring off its rounded top corners.
  painter.drawRect(QRectF(10, 12, 28, 7));
  painter.setPen(Stroke(kPaper, 2.5));
  painter.drawLine(QPointF(17, 9), QPointF(17, 15));
  painter.drawLine(QPointF(31, 9), QPointF(31, 15));
  painter.setPen(Qt::NoPen);
  painter.setBrush(kInk);
  // A 3 x 4 grid. Columns start at x 13, 19, 25 and 31, so the last ends at 35, inside the sheet's
  // edge at 38. Rows start at y 22, 27.5 and 33, so the last ends at 36.5, above 39.
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 4; ++column) {
      painter.drawRect(QRectF(13 + column * 6, 22 + row * 5.5, 4, 3.5));
    }
  }
}

void DrawToDo(QPainter& painter) {
  Tile(painter, QColor(0x43, 0xA0, 0x47));
  painter.setBrush(kPaper);
  painter.drawRoundedRect(QRectF(12, 9, 24, 31), 3, 3);
  painter.setPen(Stroke(QColor(0x2E, 0x7D, 0x32), 2.5));
  // Each row has a check mark followed by a line, at y 17, 25 and 33.
  for (int row = 0; row < 3; ++row) {
    const qreal y = 17 + row * 8;
    painter.drawPolyline(QPolygonF({QPointF(15, y), QPointF(17, y + 2.5), QPointF(21, y - 2)}));
    painter.drawLine(QPointF(24, y), QPointF(32, y));
  }
}

void DrawVideo(QPainter& painter) {
  Tile(painter, QColor(0x8E, 0x24, 0xAA));
  painter.setBrush(kPaper);
  painter.drawRoundedRect(QRectF(8, 14, 32, 21), 3, 3);
  // Filled with the tile colour, the sprocket holes read as cut-outs.
  painter.setBrush(QColor(0x8E, 0x24, 0xAA));
  for (int hole = 0; hole < 4; ++hole) {
    // Holes start at x 11, 18.5, 26 and 33.5. The bottom row starts at 30.5 and ends at 33, inside
    // the frame's bottom at 35.
    painter.drawRect(QRectF(11 + hole * 7.5, 16, 4, 2.5));
    painter.drawRect(QRectF(11 + hole * 7.5, 30.5, 4, 2.5));
  }
  painter.setBrush(kInk);
  painter.drawPolygon(QPolygonF({QPointF(21, 20.5), QPointF(29, 24.5), QPointF(21, 28.5)}));
}

void DrawAudio(QPainter& painter) {
  Tile(painter, QColor(0xFB, 0x8C, 0x00));
  painter.setBrush(kPaper);
  painter.drawEllipse(QPointF(17, 33), 5, 4);
  painter.drawEllipse(QPointF(31, 30), 5, 4);
  painter.setPen(Stroke(kPaper, 3));
  // Each stem sits just inside the right edge of its note head (17 + 5 = 22, 31 + 5 = 36).
  painter.drawLine(QPointF(21.5, 33), QPointF(21.5, 14));
  painter.drawLine(QPointF(35.5, 30), QPointF(35.5, 11));
  painter.setPen(Stroke(kPaper, 4));
  painter.drawLine(QPointF(21.5, 14), QPointF(35.5, 11));
}

void DrawImage(QPainter& painter) {
  Tile(painter, QColor(0x00, 0x89, 0x7B));
  painter.setBrush(kPaper);
  painter.drawRoundedRect(QRectF(8, 11, 32, 26), 3, 3);
  painter.setBrush(QColor(0xFF, 0xC1, 0x07));
  painter.drawEllipse(QPointF(31, 18), 3.5, 3.5);
  painter.setBrush(QColor(0x2E, 0x7D, 0x32));
  painter.drawPolygon(QPolygonF({QPointF(10, 35), QPointF(19, 21), QPointF(26, 31), QPointF(30, 26),
                                 QPointF(38, 35)}));
}

void DrawVoice(QPainter& painter) {
  Tile(painter, QColor(0x5E, 0x35, 0xB1));
  painter.setBrush(kPaper);
  // A radius of 5 on a width of 10 makes both ends of the capsule fully round.
  painter.drawRoundedRect(QRectF(19, 8, 10, 19), 5, 5);
  painter.setPen(Stroke(kPaper, 2.5));
  painter.setBrush(Qt::NoBrush);
  // Qt measures angles in sixteenths of a degree, counter-clockwise from three o'clock. Starting
  // at 180 degrees for 180 degrees draws the lower half, the cradle under the capsule.
  painter.drawArc(QRectF(14, 14, 20, 18), 180 * 16, 180 * 16);
  painter.drawLine(QPointF(24, 32), QPointF(24, 38));
  painter.drawLine(QPointF(18, 39), QPointF(30, 39));
}

void DrawAnyFiles(QPainter& painter) {
  Tile(painter, QColor(0x54, 0x6E, 0x7A));
  QPainterPath sheet;
  sheet.moveTo(13, 8);
  sheet.lineTo(28, 8);
  sheet.lineTo(36, 16);
  sheet.lineTo(36, 40);
  sheet.lineTo(13, 40);
  sheet.closeSubpath();
  painter.setBrush(kPaper);
  painter.drawPath(sheet);
  painter.setBrush(QColor(0xB0, 0xBE, 0xC5));
  // The folded corner fills the 8 x 8 notch cut by the sheet path.
  painter.drawPolygon(QPolygonF({QPointF(28, 8), QPointF(28, 16), QPointF(36, 16)}));
  painter.setPen(Stroke(QColor(0x90, 0xA4, 0xAE), 2));
  for (int line = 0; line < 3; ++line) painter.drawLine(QPointF(17, 23 + line * 5), QPointF(32, 23 + line * 5));
}

void DrawBackup(QPainter& painter) {
  Tile(painter, QColor(0x37, 0x47, 0x4F));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(Stroke(kPaper, 3.5));
  // The 250-degree arc starting at 60 degrees leaves a gap at the upper right, where the arrowhead
  // is drawn.
  painter.drawArc(QRectF(11, 11, 26, 26), 60 * 16, 250 * 16);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kPaper);
  painter.drawPolygon(QPolygonF({QPointF(36, 7), QPointF(37.5, 19), QPointF(26, 15)}));
  painter.setBrush(QColor(0x4F, 0xC3, 0xF7));
  painter.drawEllipse(QPointF(24, 24), 4, 4);
}

void DrawProgram(QPainter& painter) {
  Tile(painter, QColor(0x01, 0x57, 0x9B));
  painter.setBrush(kPaper);
  painter.drawRoundedRect(QRectF(9, 8, 15, 30), 3, 3);
  painter.setBrush(QColor(0x01, 0x57, 0x9B));
  painter.drawRect(QRectF(11.5, 12, 10, 16));
  painter.setBrush(Qt::NoBrush);
  painter.setPen(Stroke(QColor(0x81, 0xD4, 0xFA), 3));
  QPainterPath wave;
  wave.moveTo(20, 38);
  // The wave runs to x 42, past the handset, but stays within the tile's edge at 46.
  wave.cubicTo(25, 31, 30, 45, 35, 38);
  wave.cubicTo(38, 34, 40, 36, 42, 34);
  painter.drawPath(wave);
}

// Any id not listed, including ProgramIcon's 128, draws the handset.
void DrawById(QPainter& painter, int iconId) {
  switch (iconId) {
    case 188: DrawContacts(painter); break;
    case 232: DrawCalendar(painter); break;
    case 234: DrawToDo(painter); break;
    case 233: DrawVideo(painter); break;
    case 190: DrawAudio(painter); break;
    case 189: DrawImage(painter); break;
    case 193: DrawVoice(painter); break;
    case 195: DrawAnyFiles(painter); break;
    case 194: DrawBackup(painter); break;
    default: DrawProgram(painter); break;
  }
}

}  // namespace

QPixmap DrawKindIcon(int iconId, int size, qreal devicePixelRatio) {
  // For example, size 48 at ratio 2.0 gives a 96-pixel pixmap and a painter scale of 2.
  const int pixels = qRound(size * devicePixelRatio);
  QPixmap pixmap(pixels, pixels);
  // The fill is needed because a new QPixmap's contents are undefined. Corners outside the tile
  // stay transparent.
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(pixels / kGrid, pixels / kGrid);
  DrawById(painter, iconId);
  // Painting is ended before the pixmap is changed and returned while the painter still refers to
  // it.
  painter.end();
  // With the ratio set, a 96-pixel pixmap is laid out at 48 logical pixels.
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

QIcon KindIcon(int iconId) {
  QIcon icon;
  // Both ratios are added so QIcon can pick the sharper pixmap on high-density screens.
  icon.addPixmap(DrawKindIcon(iconId, kButtonIconSize, 1.0));
  icon.addPixmap(DrawKindIcon(iconId, kButtonIconSize, 2.0));
  return icon;
}

QIcon ProgramIcon() {
  constexpr int kProgramIconId = 128;
  QIcon icon;
  for (int size : {16, 32, 48, 64, 128}) icon.addPixmap(DrawKindIcon(kProgramIconId, size, 1.0));
  return icon;
}

}  // namespace tidewell::app
