// The receive folder dialog: the user picks the folder for a receive, a
// quick backup or a quick restore with the folder browser. It refuses
// folders whose path is too long for what will be written under them and,
// on OK, checks the folder for the operation (files of the same kind already
// there: a question; backup folders already there: refused).
//
//   CAllDown dlg(state, kind, mode, currentFolder, this);
//   if (dlg.DoModal() == QDialog::Accepted) use(dlg.GetFolder());
#pragma once

#include <QDialog>
#include <string>

#include "app/services/log_client.h"
#include "app/workflows/app_state.h"

class QLineEdit;
class QPushButton;

namespace tidewell::app {

// Modes of the dialog (the main window's operation).
enum AllDownMode : int {
  ALLDOWN_RECEIVE = 0,
  ALLDOWN_QUICK_BACKUP = 3,
  ALLDOWN_QUICK_BACKUP_OUTLOOK = 4,
  ALLDOWN_QUICK_RESTORE = 5,
};

// What FolderCheckUI decides.
enum FolderCheckDecision : int {
  FOLDER_ACCEPT = 0,
  FOLDER_STAY = -1,
  FOLDER_INTERNAL_ERROR = -2,
};

class CAllDown : public QDialog {
  Q_OBJECT

 public:
  // mode: ALLDOWN_* (any other value: a receive with an "OK" button).
  // folder: the folder shown at opening, UTF-8.
  CAllDown(const AppState& state, int objectKind, int mode, std::string folder, QWidget* parent = nullptr);

  // QDialog::Accepted or QDialog::Rejected (Cancel, or an internal error).
  int DoModal();
  const std::string& GetFolder() const { return m_strFolder; }

  // Handlers, public so that tests drive them as the buttons do.
  void OnSelectButton();
  void OnOK();
  int FolderCheckUI(int objectKind, const std::string& folder);

 private:
  bool IsBackupMode() const;
  int FolderLimit() const;
  void ShowLoggedError(int base, const std::string& detail);
  QString Text(int base) const;

  const AppState& m_state;
  int m_nObjectKind;
  int m_nMode;
  std::string m_strFolder;
  CLogClient m_log;
  QLineEdit* m_pFolder = nullptr;
  QPushButton* m_pSelect = nullptr;
  QPushButton* m_pOk = nullptr;
  QPushButton* m_pCancel = nullptr;
};

}  // namespace tidewell::app
