// The operation choice that follows a click on a kind button (or on the
// quick button): send / receive all / receive selected or for Outlook, and
// for video and image the handset folder. The widgets sit at fixed
// positions; without the folder choices everything below them moves up by
// kFolderBlockHeight and the window is that much shorter.
//
//   COperationDlg dlg(state, kind, /*quick=*/false, this);
//   if (dlg.DoModal() == QDialog::Accepted) { kind = dlg.GetObjectKind(); op = dlg.GetResult(); }
#pragma once

#include <QDialog>

#include "app/workflows/app_state.h"

class QFrame;
class QPushButton;
class QRadioButton;

namespace tidewell::app {

// GetResult: the operation chosen.
enum OperationChoice : int {
  OPERATION_NONE = -1,
  OPERATION_SEND = 1,            // quick: quick restore
  OPERATION_RECEIVE_ALL = 2,     // quick: quick backup
  OPERATION_RECEIVE_SELECTED = 3,
  OPERATION_RECEIVE_OUTLOOK = 4,  // quick: quick backup for Outlook
};

inline constexpr int kFolderBlockHeight = 57;

class COperationDlg : public QDialog {
  Q_OBJECT

 public:
  COperationDlg(const AppState& state, int objectKind, bool quick, QWidget* parent = nullptr);

  int DoModal();
  // OPERATION_NONE until OK.
  int GetResult() const { return m_nResult; }
  // The kind after OK: 4 becomes 9 and 6 becomes 10 with the second folder choice.
  int GetObjectKind() const { return m_nObjectKind; }

  bool HasFolderChoices() const;

 public slots:
  void accept() override;

 private:
  void BuildWidgets();
  void ApplyTexts();
  void PlaceWidgets();
  QString Text(int base) const;

  const AppState& m_state;
  int m_nObjectKind;
  bool m_bQuick;
  int m_nResult = OPERATION_NONE;
  QRadioButton* m_pFolder[2] = {};
  QFrame* m_pFolderSeparator = nullptr;
  QRadioButton* m_pChoice[3] = {};
  QFrame* m_pLowerSeparator = nullptr;
  QPushButton* m_pOk = nullptr;
  QPushButton* m_pCancel = nullptr;
};

}  // namespace tidewell::app
