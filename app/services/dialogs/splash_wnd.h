// The start-up splash: the badge and the two version lines; it ends itself
// kSplashDuration after it opens and ignores Enter, Escape and Alt+F4.
//
//   CSplashWnd splash(productLine, noticeLine); splash.DoModal();  // ~2 s
#pragma once

#include <QDialog>
#include <chrono>

namespace tidewell::app {

inline constexpr std::chrono::milliseconds kSplashDuration{2000};

// Tests shorten the splash; zero or below restores kSplashDuration.
void SetSplashDurationForTesting(std::chrono::milliseconds duration);
std::chrono::milliseconds SplashDuration();

class CSplashWnd : public QDialog {
  Q_OBJECT

 public:
  CSplashWnd(const QString& productLine, const QString& noticeLine, QWidget* parent = nullptr);

  // Shows the splash modally until its timer ends it; QDialog::Accepted.
  int DoModal();

 public slots:
  void reject() override;  // Escape: ignored

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;  // Alt+F4: ignored
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool m_bTimerStarted = false;
  bool m_bEnding = false;
};

}  // namespace tidewell::app
