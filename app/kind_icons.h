// The program's own artwork, drawn with QPainter so it is crisp at any scale:
// the 48x48 icons of the kind buttons (by the kind table's icon id) and the
// window icon.
#pragma once

#include <QIcon>
#include <QPixmap>

namespace tidewell::app {

inline constexpr int kButtonIconSize = 48;

// One icon of the kind table (188 Contacts ... 195 Any Files, 194 Backup).
QPixmap DrawKindIcon(int iconId, int size = kButtonIconSize, qreal devicePixelRatio = 1.0);
QIcon KindIcon(int iconId);

// The window's icon: a handset with a wave.
QIcon ProgramIcon();

}  // namespace tidewell::app
