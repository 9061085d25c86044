#include "app/brisk_app.h"

#include <QApplication>

#include "app/brisk_dlg.h"
#include "app/language_selection.h"
#include "app/services/app_log.h"
#include "app/services/dialogs/message_box.h"
#include "app/services/dialogs/splash_wnd.h"
#include "app/workflows/message_ids.h"
#include "app/workflows/string_table.h"

namespace tidewell::app {

namespace {
constexpr int kServiceMissingString = 833;
}  // namespace

CBriskApp::CBriskApp(BriskAppOptions options) : m_options(std::move(options)) {}

CBriskApp::~CBriskApp() {
  if (m_pMainWindow || m_lock.IsHeld()) ExitInstance();
}

QString CBriskApp::ProductLine() const { return QString::fromStdString(m_version.GetFileVersion()); }
QString CBriskApp::NoticeLine() const { return QString::fromStdString(m_version.GetLegalCopyright()); }

int CBriskApp::Run() {
  if (!InitInstance()) {
    ExitInstance();
    return m_nExitCode;
  }
  const int code = QApplication::exec();
  ExitInstance();
  return code != 0 ? code : m_nExitCode;
}

bool CBriskApp::InitInstance() {
  // Another copy runs: end silently and leave it alone. A session without a
  // usable place for the lock still gets its program.
  if (m_lock.Acquire(m_options.lockFile) == InstanceLockResult::HeldElsewhere) return false;
  CAppLog::GetInstance();
  // Start-up boxes already speak the stored language.
  ApplyThreadLocale(m_state);
  if (!m_options.syncGuard->PrepareForStart(m_state)) {
    m_lock.Release();
    m_nExitCode = kExitNotStarted;
    return false;
  }
  if (!m_service.Bind(m_state, m_options.library)) {
    m_lock.Release();
    ShowErrorBox(kErrorCaption, kServiceMissingString);
    m_service.Unbind(m_state);
    CAppLog::Release();
    m_nExitCode = kExitServiceMissing;
    return false;
  }
  m_state.m_nComPort = 0;
  if (m_options.showSplash) {
    CSplashWnd splash(ProductLine(), NoticeLine());
    splash.DoModal();
  }
  m_pMainWindow = std::make_unique<CBriskDlg>(m_state, ProductLine(), NoticeLine());
  m_pMainWindow->Initialize();
  m_pMainWindow->show();
  return true;
}

int CBriskApp::ExitInstance() {
  m_lock.Release();
  // The window goes first: it waits for a transfer thread still in the service.
  m_pMainWindow.reset();
  m_service.Unbind(m_state);
  m_options.syncGuard->RestoreAtExit(m_state);
  CAppLog::Release();
  return m_nExitCode;
}

void CBriskApp::ShowErrorBox(int captionBase, int textBase) {
  ShowMessage(nullptr, QString::fromStdString(LoadText(textBase, m_state.m_nLanguage)),
              QString::fromStdString(LoadText(captionBase, m_state.m_nLanguage)), MessageIcon::Error);
}

}  // namespace tidewell::app
