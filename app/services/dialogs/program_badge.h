// The program's badge shown by the version dialog and the splash: a small
// drawing of the program's own (a wave over a handset outline), 79 by 21
// pixels at scale 1.
#pragma once

#include <QPixmap>

namespace tidewell::app {

inline constexpr int kBadgeWidth = 79;
inline constexpr int kBadgeHeight = 21;

QPixmap DrawProgramBadge(qreal devicePixelRatio = 1.0);

}  // namespace tidewell::app
