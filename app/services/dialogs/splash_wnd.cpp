/*
 * Runs the start-up splash as a frameless modal dialog that a single-shot timer ends after
 * SplashDuration. Escape, Enter, Return and close requests are swallowed until then. The duration
 * lives in a function-local static, which tests may shorten.
 */
#include "app/services/dialogs/splash_wnd.h"
#include "app/services/dialogs/modal_loop.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QVBoxLayout>

#include "app/services/dialogs/program_badge.h"

namespace tidewell::app {
namespace {

std::chrono::milliseconds& DurationSetting() {
  // Initialised on first use to kSplashDuration and kept for the program's life, so a test setting
  // holds for every later splash.
  static std::chrono::milliseconds duration = kSplashDuration;
  return duration;
}

}  // namespace

void SetSplashDurationForTesting(std::chrono::milliseconds duration) {
  DurationSetting() = duration.count() > 0 ? duration : kSplashDuration;
}

std::chrono::milliseconds SplashDuration() { return DurationSetting(); }

CSplashWnd::CSplashWnd(const QString& productLine, const QString& noticeLine, QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint) {
  // Without auto-fill, the white palette would not paint the background.
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  setPalette(white);
  auto* frame = new QFrame(this);
  frame->setFrameShape(QFrame::Box);
  auto* badge = new QLabel(frame);
  badge->setPixmap(DrawProgramBadge(devicePixelRatioF()));
  auto* lines = new QVBoxLayout;
  lines->addWidget(new QLabel(productLine, frame));
  lines->addWidget(new QLabel(noticeLine, frame));
  auto* frameLayout = new QHBoxLayout(frame);
  frameLayout->setContentsMargins(16, 16, 16, 16);
  frameLayout->addWidget(badge, 0, Qt::AlignTop);
  frameLayout->addSpacing(10);
  frameLayout->addLayout(lines, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(frame);
}

int CSplashWnd::DoModal() { return RunModal(*this); }

void CSplashWnd::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // showEvent can run again if the splash is shown anew. The flag keeps it to one timer, so the
  // splash ends only once.
  if (m_bTimerStarted) return;
  m_bTimerStarted = true;
  // With this as the context object, Qt drops the lambda if the splash is destroyed first.
  QTimer::singleShot(SplashDuration(), this, [this] {
    // Set before done so that closeEvent lets any following close through.
    m_bEnding = true;
    done(QDialog::Accepted);
  });
}

// Escape routes here, and leaving this empty keeps it from ending the splash.
void CSplashWnd::reject() {}

void CSplashWnd::closeEvent(QCloseEvent* event) {
  if (m_bEnding) {
    QDialog::closeEvent(event);
    return;
  }
  // Any close before the timer fires, such as Alt+F4, is refused.
  event->ignore();
}

void CSplashWnd::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    // These keys are consumed so that no default-button or Escape handling ends the splash early.
    case Qt::Key_Escape: event->accept(); return;
    default: QDialog::keyPressEvent(event);
  }
}

}  // namespace tidewell::app
