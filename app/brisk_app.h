// The program's life: one copy per session, the sync-program check, the
// service bound from beside the program, the splash, the main window, and
// the orderly release of all of it at the end.
#pragma once

#include <QString>
#include <filesystem>
#include <memory>

#include "app/service_binding.h"
#include "app/single_instance_lock.h"
#include "app/sync_program_guard.h"
#include "app/workflows/app_state.h"
#include "app/workflows/version_info.h"

namespace tidewell::app {

class CBriskDlg;

struct BriskAppOptions {
  bool showSplash = true;
  std::filesystem::path library = CServiceBinding::DefaultLibraryPath();
  std::filesystem::path lockFile = CSingleInstanceLock::DefaultPath();
  std::shared_ptr<ISyncProgramGuard> syncGuard = std::make_shared<CNoSyncProgramGuard>();
};

// What the program ends with.
inline constexpr int kExitNormal = 0;
inline constexpr int kExitServiceMissing = 1;
inline constexpr int kExitNotStarted = 2;

class CBriskApp {
 public:
  explicit CBriskApp(BriskAppOptions options = {});
  ~CBriskApp();
  CBriskApp(const CBriskApp&) = delete;
  CBriskApp& operator=(const CBriskApp&) = delete;

  // InitInstance, the main window's event loop, ExitInstance. The exit code.
  int Run();

  // Up to the main window shown. False when the program must end now;
  // ExitCode() then says why.
  bool InitInstance();
  // Releases the lock, the window and the service, then the log.
  int ExitInstance();

  void ShowErrorBox(int captionBase, int textBase);

  AppState& State() { return m_state; }
  CBriskDlg* MainWindow() { return m_pMainWindow.get(); }
  int ExitCode() const { return m_nExitCode; }
  QString ProductLine() const;
  QString NoticeLine() const;

 private:
  BriskAppOptions m_options;
  AppState m_state;
  CVersionInfo m_version{kVersionTranslation};
  CSingleInstanceLock m_lock;
  CServiceBinding m_service;
  std::unique_ptr<CBriskDlg> m_pMainWindow;
  int m_nExitCode = kExitNormal;
};

}  // namespace tidewell::app
