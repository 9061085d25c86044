// The two-bar progress dialog: the upper bar follows the transfer, the lower
// one the conversion that follows it. Opening sets state.m_nOpenProgress to
// OPEN_PROGRESS_DOUBLE. The first move of the lower bar switches the status
// texts and disables Cancel for good: a conversion cannot be cancelled.
// Enter and the space bar do nothing here.
#pragma once

#include <QDialog>

#include "app/workflows/app_state.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tidewell::app {

class CTwoStageProgressDlg : public QDialog {
  Q_OBJECT

 public:
  CTwoStageProgressDlg(AppState& state, int mode, int objectKind, QWidget* parent = nullptr);

  // Both bars never move back and clamp at their maximum.
  void SetUpperRange(int lower, int upper);
  void SetUpperPos(int pos);
  int GetUpperPos() const;
  void SetUpperText(const QString& text);
  QString GetUpperText() const;

  void SetLowerRange(int lower, int upper);
  void SetLowerPos(int pos);
  int GetLowerPos() const;
  void SetLowerText(const QString& text);
  QString GetLowerText() const;

  // Runs the dialog modally until the main window ends it with EndDialog.
  int DoModal();

  // Sets m_bQuickCancel in the quick modes, calls state.lpAbortIF once.
  void OnCancel();
  bool IsCancelEnabled() const;
  void EndDialog(int result);

 public slots:
  void reject() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void EnterConversion();

  AppState& m_state;
  int m_nMode;
  bool m_bConverting = false;
  QLabel* m_pUpperText = nullptr;
  QProgressBar* m_pUpperBar = nullptr;
  QLabel* m_pLowerText = nullptr;
  QProgressBar* m_pLowerBar = nullptr;
  QPushButton* m_pCancel = nullptr;
};

}  // namespace tidewell::app
