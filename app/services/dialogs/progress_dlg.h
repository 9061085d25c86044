// The one-bar progress dialog of a transfer. Opening sets
// state.m_nOpenProgress to OPEN_PROGRESS_SINGLE. Cancel (the button, Escape
// or the Close command) sets m_bQuickCancel in the quick modes and
// m_bUserCancel otherwise, calls state.lpAbortIF once and disables itself;
// the dialog stays until the main window ends it with EndDialog.
//
//   CProgressDlg dlg(state, PROGRESS_TRANSFER, kind, this);
//   dlg.show(); ... dlg.SetPos(n); dlg.SetStatusText(text); ... dlg.EndDialog(code);
#pragma once

#include <QDialog>

#include "app/workflows/app_state.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace tidewell::app {

class CProgressDlg : public QDialog {
  Q_OBJECT

 public:
  CProgressDlg(AppState& state, int mode, int objectKind, QWidget* parent = nullptr);

  // The bar never moves back: a lower position is ignored, a position above
  // the maximum shows the maximum.
  void SetRange(int lower, int upper);
  void SetPos(int pos);
  int GetPos() const;
  void SetStatusText(const QString& text);
  QString GetStatusText() const;

  // Runs the dialog modally until the main window ends it with EndDialog.
  int DoModal();

  void OnCancel();
  bool IsCancelEnabled() const;
  // The transfer has reached the point where it can no longer be cancelled.
  void DisableCancel();
  void EndDialog(int result);

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  AppState& m_state;
  int m_nMode;
  QLabel* m_pStatus = nullptr;
  QProgressBar* m_pBar = nullptr;
  QPushButton* m_pCancel = nullptr;
};

}  // namespace tidewell::app
