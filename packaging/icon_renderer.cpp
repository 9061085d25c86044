// Writes the program's icon, drawn by the program's own code, as the PNG files
// of the hicolor icon theme: OUTPUT/<n>x<n>/apps/tidewell.png for every size.
#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

#include "app/kind_icons.h"

namespace {

constexpr int kProgramIconId = 128;
constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_FOLDER\n", argv[0]);
    return 1;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  const QString output = QString::fromLocal8Bit(argv[1]);
  for (int size : kSizes) {
    const QString folder = output + QStringLiteral("/%1x%1/apps").arg(size);
    const QString file = folder + QStringLiteral("/tidewell.png");
    const QPixmap pixmap = tidewell::app::DrawKindIcon(kProgramIconId, size, 1.0);
    if (!QDir().mkpath(folder) || pixmap.isNull() || !pixmap.save(file, "PNG")) {
      std::fprintf(stderr, "icon_renderer: cannot write %s\n", file.toLocal8Bit().constData());
      return 1;
    }
  }
  return 0;
}
