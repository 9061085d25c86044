/*
 * Runs a QDialog in a local event loop that ends on finished() or on a Hide event, whichever comes
 * first. EndWatcher both filters the dialog's events and receives the finished signal, so either
 * path quits the same loop.
 */
#include "app/services/dialogs/modal_loop.h"

#include <QDialog>
#include <QEvent>
#include <QEventLoop>

namespace tidewell::app {
namespace {

class EndWatcher : public QObject {
 public:
  explicit EndWatcher(QEventLoop& loop) : m_loop(loop) {}
  bool ended = false;

  void End() {
    ended = true;
    m_loop.quit();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The event is only observed: the base filter's answer is returned, so the dialog still
    // handles Hide itself.
    if (event->type() == QEvent::Hide) End();
    return QObject::eventFilter(watched, event);
  }

 private:
  QEventLoop& m_loop;
};

}  // namespace

int RunModal(QDialog& dialog) {
  QEventLoop loop;
  EndWatcher watcher(loop);
  dialog.installEventFilter(&watcher);
  const auto connection = QObject::connect(&dialog, &QDialog::finished, &watcher, [&watcher] { watcher.End(); });
  dialog.setWindowModality(Qt::ApplicationModal);
  // Starting from 0 (Rejected) means a dialog hidden without a result reads as rejected.
  dialog.setResult(0);
  dialog.show();
  // If show() already ended the dialog, quit() came before any loop ran, so the loop is skipped
  // rather than left waiting.
  if (!watcher.ended) loop.exec(QEventLoop::DialogExec);
  // Disconnecting and removing the filter keeps later hides of a reused dialog away from this
  // stack-local watcher.
  QObject::disconnect(connection);
  dialog.removeEventFilter(&watcher);
  return dialog.result();
}

}  // namespace tidewell::app
