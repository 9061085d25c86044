// The main window: one button per object kind, the File / Option / Help menus
// and the status bar. A kind runs OnAction: the operation dialog, the folder
// or files, one transfer thread, and a progress dialog that runs modally
// until the thread's result arrives. Status notices from the libraries and
// the program's own notices arrive as CNoticeEvents and go to WindowProc.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <string>

#include "app/services/log_client.h"
#include "app/services/selection_file_list.h"
#include "app/transfer_run.h"
#include "app/workflows/app_state.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPushButton;

namespace tidewell::app {

class CHoverButton;
class CProgressDlg;
class CSelDown;
class CTwoStageProgressDlg;

class CBriskDlg : public QMainWindow {
  Q_OBJECT

 public:
  CBriskDlg(AppState& state, QString productLine, QString noticeLine, QWidget* parent = nullptr);
  ~CBriskDlg() override;

  // The window's set-up: false when the log refused to bind to the window.
  bool Initialize();

  // The window's own notice channel (the log, the hover buttons, the
  // selection dialog's cancel, its own posts).
  NoticeWindow* GetNoticeWindow();

  // Commands of the buttons and menus, by id.
  void OnCommand(int id);
  void OnAction();
  void OnQuickAction();
  void OnLanguageMenu(int command);

  void InitOperationPath();
  bool SetOperationPath(const std::string& path);
  std::string GetDefaultFolder();
  const std::string& GetOperationPath() const { return m_strOperationPath; }

  intptr_t WindowProc(unsigned int message, uintptr_t wParam, intptr_t lParam);
  void OnTimer(int id);
  void DoResultTransThread(int result, long error);
  void EndProgressDialog(int code);

  void ShowErrorId(int base);
  void ShowError(const QString& text);
  void ShowInfoId(int base);
  void ShowInfo(const QString& text);

  // What tests look at.
  QPushButton* GetButton(int id) const;
  QAction* GetMenuCommand(int id) const;
  CProgressDlg* GetProgress() const { return m_pProgress.get(); }
  CTwoStageProgressDlg* GetProgress2() const { return m_pProgress2.get(); }
  CSelDown* GetSelectionDialog() const { return m_pSelDown; }
  QString GetStatusText() const;
  bool IsStatusIconShown() const;
  bool IsTimerActive(int id) const;
  bool IsTransferRunning() const;
  const CTransThread* GetTransferRequest() const;
  int GetAction() const { return m_nAction; }

 protected:
  bool event(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Set-up.
  void BuildButtons();
  void BuildMenus();
  void BuildStatusBar();
  void ApplyTexts();
  void ApplyLanguageMenu();
  QString Text(int base) const;
  std::string English(int base) const;

  // Workflows of OnAction; each returns a message id (0: none).
  struct WorkflowResult {
    int messageId = 0;
    int systemError = 0;
    bool pathNotSaved = false;
  };
  WorkflowResult RunSend();
  WorkflowResult RunReceiveAll();
  WorkflowResult RunReceiveSelected();
  WorkflowResult AfterSelectionList(const std::string& folder);
  void ShowWorkflowError(const WorkflowResult& result);
  void EndWorkflow();
  CTransThread NewRequest() const;
  bool StartTransferThread(CTransThread request, bool download);
  int RunProgress(bool twoBars, int mode);
  void TerminateTransThread();
  bool WaitForThreadEnd(CTransferRun& run);
  bool SettleAbandonedTransfer();

  // Notices.
  void KillTransThreadTimer(unsigned int message);
  void OnStatusNotice(unsigned int message, uintptr_t wParam, intptr_t lParam);
  void OnFileList();
  void OnSelectionCancel(uintptr_t wParam, intptr_t lParam);
  void OnObexResult(uintptr_t wParam, intptr_t lParam);
  void OnLogError(uintptr_t wParam, intptr_t lParam);
  void OnButtonHover(uintptr_t wParam, intptr_t lParam);
  void OnThreadCheckTimer();
  void OnTransferTimeout();
  void ShowTimerFailure(int messageId);
  void SetTimer(int id);
  void KillTimer(int id);
  void EndSelectionDialog();
  int ResumeTransThread();
  void SetProgressCaption(bool single, int base);
  void SetProgressPosition(int bar, intptr_t position);

  AppState& m_state;
  QString m_strProductLine;
  QString m_strNoticeLine;
  CLogClient m_log;
  std::shared_ptr<CNoticeChannel> m_pOwnChannel;

  int m_nAction = 0;
  std::string m_strOperationPath;
  std::unique_ptr<CTransferRun> m_pWinThread;
  std::unique_ptr<CTransferRun> m_pAbandoned;
  std::unique_ptr<CProgressDlg> m_pProgress;
  std::unique_ptr<CTwoStageProgressDlg> m_pProgress2;
  std::unique_ptr<CSelectionFileList> m_pSelectionList;
  CSelDown* m_pSelDown = nullptr;
  int m_nPendingError = 0;
  bool m_bQuickProcess = false;
  int m_nQuickResult = 0;
  bool m_bConverting = false;
  // An engine notice arrived since the last result: the port was open, so a
  // failed call's lastError is no open error.
  bool m_bPortWasOpen = false;
  std::string m_strLastMessage;

  bool m_bLogErrorShown = false;
  uintptr_t m_nLogErrorKind = 0;
  intptr_t m_nLogErrorCode = 0;
  int m_nHoverButton = 0;

  QTimer m_checkTimer;
  QTimer m_timeoutTimer;

  std::array<CHoverButton*, 9> m_pButtons{};
  std::array<QLabel*, 9> m_pLabels{};
  QMenu* m_pFileMenu = nullptr;
  QMenu* m_pOperationMenu = nullptr;
  QMenu* m_pOptionMenu = nullptr;
  QMenu* m_pLanguageMenu = nullptr;
  QMenu* m_pHelpMenu = nullptr;
  QActionGroup* m_pLanguageGroup = nullptr;
  QLabel* m_pStatusIcon = nullptr;
  QLabel* m_pStatusText = nullptr;
};

}  // namespace tidewell::app
