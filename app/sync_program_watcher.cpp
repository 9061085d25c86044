#include "app/sync_program_watcher.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "app/process_end_wait.h"
#include "app/single_instance_lock.h"

namespace tidewell::app {
namespace {

// Longest title and class compared, as the window walk reads them.
constexpr size_t kWindowTextLimit = 260;

// Class names of the common file managers' windows.
constexpr std::array<const char*, 10> kFileManagerClasses{
    "org.gnome.Nautilus", "Nautilus", "Nemo", "Thunar", "Pcmanfm", "pcmanfm-qt", "Caja", "dolphin", "Dolphin",
    "Spacefm"};

}  // namespace

SyncProgramPlaces SyncProgramPlaces::Default() {
  SyncProgramPlaces places;
  // Without a private folder there is no place the sync program's lock could
  // be in; an empty path is never looked up relative to the current folder.
  const std::filesystem::path instanceLock = CSingleInstanceLock::DefaultPath();
  if (!instanceLock.empty()) places.lockFile = instanceLock.parent_path() / kSyncProgramLockName;
  return places;
}

bool IsFileManagerClass(const std::string& className) {
  for (const char* name : kFileManagerClasses) {
    if (className == name) return true;
  }
  return false;
}

CIntellisyncWatcher::CIntellisyncWatcher(std::string title, std::string lockName, SyncProgramPlaces places)
    : m_strTitle(std::move(title)), m_strLockName(std::move(lockName)), m_places(std::move(places)) {
  if (!m_places.lockFile.empty()) m_places.lockFile = m_places.lockFile.parent_path() / m_strLockName;
}

bool CIntellisyncWatcher::IsLockHeldElsewhere() const {
  if (m_places.lockFile.empty()) return false;
  // Opening never creates the file: a lock nobody made is not held.
  const int file = open(m_places.lockFile.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (file < 0) return false;
  int locked = 0;
  do {
    locked = flock(file, LOCK_EX | LOCK_NB);
  } while (locked < 0 && errno == EINTR);
  const bool held = locked < 0 && errno == EWOULDBLOCK;
  if (locked == 0) flock(file, LOCK_UN);
  close(file);
  return held;
}

std::optional<X11Window> CIntellisyncWatcher::FindWindow(CX11WindowList& windows) const {
  for (const X11Window window : windows.TopLevelWindows()) {
    const std::optional<std::string> title = windows.Title(window);
    if (!title || title->size() > kWindowTextLimit || *title != m_strTitle) continue;
    const std::optional<std::string> className = windows.ClassName(window);
    if (!className || className->size() > kWindowTextLimit || IsFileManagerClass(*className)) continue;
    return window;
  }
  return std::nullopt;
}

bool CIntellisyncWatcher::IsRunning() {
  if (!IsLockHeldElsewhere()) return false;
  CX11WindowList windows;
  m_window = FindWindow(windows);
  return m_window.has_value();
}

bool CIntellisyncWatcher::ReadInstallPath(const SettingsStore& store, std::string& path) {
  path.clear();
  // Read only: looking must not create the key.
  const SettingsStore readOnly(store.Root(), store.File(), false);
  SettingsKey key;
  if (!key.OpenOrCreate(readOnly, kSyncProgramAppPathsKey).Ok()) return false;
  const bool read = key.ReadString("", path).Ok();
  key.Close();
  if (!read) path.clear();
  return read && !path.empty();
}

bool CIntellisyncWatcher::GetInstallPath(std::string& path) {
  return ReadInstallPath(m_places.user, path) || ReadInstallPath(m_places.machine, path);
}

bool CIntellisyncWatcher::CloseProgram() {
  if (!m_window) return false;
  CX11WindowList windows;
  // Open the process before asking, so that its end cannot be missed.
  const std::optional<int> pid = windows.ProcessId(*m_window);
  const CProcessHandle process(pid.value_or(0));
  if (!windows.RequestClose(*m_window)) return false;
  // The request is asynchronous: only the end of the process says it worked,
  // and a process that has already ended has done what it was asked.
  if (!process.IsOpen()) return false;
  for (int attempt = 0; attempt < kSyncProgramCloseWaits; ++attempt) {
    const ProcessWait waited = process.WaitForEnd(kSyncProgramCloseWait);
    if (waited == ProcessWait::Ended) return true;
    if (waited == ProcessWait::Failed) return false;
  }
  return false;
}

}  // namespace tidewell::app
