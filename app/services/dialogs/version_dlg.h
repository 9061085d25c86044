// The version dialog of the Help menu: the program's badge and the two
// version lines (product line and notice line) on a white field.
//
//   CVersionDlg dlg(state, productLine, noticeLine, this); dlg.DoModal();
#pragma once

#include <QDialog>

#include "app/workflows/app_state.h"

class QLabel;

namespace tidewell::app {

class CVersionDlg : public QDialog {
  Q_OBJECT

 public:
  CVersionDlg(const AppState& state, const QString& productLine, const QString& noticeLine, QWidget* parent = nullptr);

  int DoModal();
  QString GetProductLine() const;
  QString GetNoticeLine() const;

 private:
  QLabel* m_pProduct = nullptr;
  QLabel* m_pNotice = nullptr;
};

}  // namespace tidewell::app
