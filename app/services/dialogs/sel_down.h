// The receive selection dialog: shows the handset's title list from the
// work file, lets the user tick the files to receive, and rewrites the work
// file with the ticked entries. It runs while the transfer thread waits for
// the answer, so Cancel does not close it: Cancel posts
// WM_STATUSNOTICE_UI_SELDLG_CANCEL (0, 0) to the main window's NoticeWindow,
// greys the dialog, and the main window then ends it with EndDialog.
//
//   CSelDown dlg(state, kind, storageFolder, mainNoticeWindow, this);
//   int r = dlg.DoModal(selectionList);  // Accepted: the work file holds the ticks
#pragma once

#include <QDialog>
#include <string>
#include <vector>

#include "app/services/log_client.h"
#include "app/services/selection_file_list.h"
#include "app/workflows/app_state.h"
#include "platform/notice_window.h"

class QAction;
class QLineEdit;
class QMenu;
class QPushButton;
class QTableWidget;

namespace tidewell::app {

class CSelDown : public QDialog {
  Q_OBJECT

 public:
  // mainWindow receives the cancel notice; it must outlive the dialog.
  CSelDown(const AppState& state, int objectKind, std::string storageFolder, NoticeWindow* mainWindow,
           QWidget* parent = nullptr);

  // Reads the work file of list (in the storage folder) and runs the dialog.
  // Accepted: Update wrote the ticked entries. Rejected: ended by the main
  // window after a cancel notice (also after message 808 or 809).
  int DoModal(CSelectionFileList& list);

  // The main window's way to close the dialog.
  void EndDialog(int result);

  bool IsListLoaded() const { return m_bListLoaded; }
  // The dialog has shown its own error (808 or 809); the caller shows no other.
  bool HasShownError() const { return m_bErrorShown; }

  // Handlers, public so that tests drive them as the user does.
  void OnDownload();
  void OnCancel();
  void AddCheckmark();
  void RemoveCheckmark();

 public slots:
  void reject() override;  // Escape and Close: the Cancel button's path

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildWidgets();
  void ApplyTexts();
  bool LoadList();
  void UpdateDownloadButton();
  void SetCheckOfSelected(bool checked);
  bool AnySelectedWithCheck(bool checked) const;
  void ShowContextMenu();
  void ToggleBySpace();
  std::vector<int> TickedPositions() const;
  QString KindCaption() const;
  QString Text(int base) const;

  const AppState& m_state;
  int m_nObjectKind;
  std::string m_strStorageFolder;
  NoticeWindow* m_pMainWindow;
  CSelectionFileList* m_pList = nullptr;
  std::vector<FileListEntry> m_records;
  bool m_bListLoaded = false;
  bool m_bEnding = false;
  bool m_bErrorShown = false;
  CLogClient m_log;
  QTableWidget* m_pTitles = nullptr;
  QLineEdit* m_pFolder = nullptr;
  QPushButton* m_pDownload = nullptr;
  QPushButton* m_pCancel = nullptr;
  QMenu* m_pMenu = nullptr;
  QAction* m_pAddCheck = nullptr;
  QAction* m_pRemoveCheck = nullptr;
};

}  // namespace tidewell::app
