// The send list dialog: the user collects the files of one kind to send,
// through the file-open dialog restricted to the kind's extensions, and
// confirms with "&Upload". The dialog closes only when every file passes the
// file checker; the caller then reads the accepted paths.
//
//   CSelUp dlg(state, WK_IMAGE, this);
//   if (dlg.DoModal() == QDialog::Accepted) send(dlg.GetResultText());
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/services/log_client.h"
#include "app/workflows/app_state.h"

class QPushButton;
class QTableWidget;

namespace tidewell::app {

class CSelUp : public QDialog {
  Q_OBJECT

 public:
  // objectKind: the main window's kind, 1..10.
  CSelUp(const AppState& state, int objectKind, QWidget* parent = nullptr);

  // QDialog::Accepted or QDialog::Rejected.
  int DoModal();

  // After Accepted: the full paths joined by "\n", in list order (newest first).
  const std::string& GetResultText() const { return m_strResult; }
  std::vector<std::string> GetResultPaths() const;

  // The folder the file-open dialog starts in, and after Accepted the folder
  // it showed last (the program remembers it as its operation path).
  void SetFolder(const std::string& folder) { m_strLastFolder = folder; }
  const std::string& GetFolder() const { return m_strLastFolder; }

  // The handlers, public so that tests drive them as the buttons do.
  void OnButtonAdd();
  void OnButtonDel();
  void OnOK();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  enum AddStep { ADD_NEXT, ADD_SKIP, ADD_STOP };

  void BuildWidgets();
  AddStep AddChosenFile(const std::string& path, int maxFiles);
  bool IsInList(const std::string& path) const;
  void OnClickList2();
  void SelectFailingRow(int row);
  QString Text(int base) const;
  void ShowError(int base);

  const AppState& m_state;
  int m_nObjectKind;
  std::string m_strLastFolder;
  std::string m_strResult;
  CLogClient m_log;
  QPushButton* m_pAdd = nullptr;
  QPushButton* m_pDelete = nullptr;
  QPushButton* m_pUpload = nullptr;
  QPushButton* m_pCancel = nullptr;
  QTableWidget* m_pList = nullptr;
};

}  // namespace tidewell::app
