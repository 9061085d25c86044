// The reference of startup_bench: the least a Qt Widgets program can do,
// one empty top-level window of the main window's size.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Minimal Qt window"));
  window.resize(416, 372);
  window.show();
  return QApplication::exec();
}
