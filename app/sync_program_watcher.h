// Finds the synchronisation program that may hold the handset, tells where
// it is installed, and closes it. It runs when its lock file is held and a
// top-level window carries exactly its title (a file-manager window showing
// a folder of that name does not count). Reports only true or false; the
// caller decides what the user sees.
#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "app/x11_window_list.h"
#include "platform/settings_store.h"

namespace tidewell::app {

inline constexpr char kSyncProgramTitle[] = "Intellisync for ZEV Orrin";
inline constexpr char kSyncProgramLockName[] = "IS4SyncML";
inline constexpr char kSyncProgramAppPathsKey[] =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Intellisync For ZEV.exe";
inline constexpr int kSyncProgramCloseWaits = 3;
inline constexpr std::chrono::milliseconds kSyncProgramCloseWait{3000};

struct SyncProgramPlaces {
  std::filesystem::path lockFile;  // $XDG_RUNTIME_DIR/IS4SyncML
  // Where the App Paths value is looked up: a per-user installation first,
  // then the machine's. Both only read.
  SettingsStore user = SettingsStore::CurrentUser();
  SettingsStore machine = SettingsStore::LocalMachine();
  static SyncProgramPlaces Default();
};

// Whether a window class belongs to a file manager.
bool IsFileManagerClass(const std::string& className);

class CIntellisyncWatcher {
 public:
  CIntellisyncWatcher(std::string title, std::string lockName, SyncProgramPlaces places = SyncProgramPlaces::Default());
  virtual ~CIntellisyncWatcher() = default;

  // The lock is held by another process and a window with the title exists;
  // that window is kept for CloseProgram. Without an X display no window is
  // found, so this is false.
  bool IsRunning();
  // The App Paths default value, per user or else per machine; true when
  // it is not empty.
  bool GetInstallPath(std::string& path);
  // Asks the window found by IsRunning to close and waits up to three times
  // 3000 ms for its process to end. True when it ended.
  bool CloseProgram();

 private:
  bool IsLockHeldElsewhere() const;
  static bool ReadInstallPath(const SettingsStore& store, std::string& path);
  std::optional<X11Window> FindWindow(CX11WindowList& windows) const;

  std::string m_strTitle;
  std::string m_strLockName;
  SyncProgramPlaces m_places;
  std::optional<X11Window> m_window;
};

}  // namespace tidewell::app
