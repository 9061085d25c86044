// One running copy per desktop session: an exclusive flock on the lock file
// "ZEV_pctran_Exe" in $XDG_RUNTIME_DIR (the state folder when that is unset).
// The lock goes with the descriptor, so a crashed copy never leaves it held.
#pragma once

#include <filesystem>

namespace tidewell::app {

inline constexpr char kInstanceLockName[] = "ZEV_pctran_Exe";

enum class InstanceLockResult { Acquired, HeldElsewhere, Failed };

class CSingleInstanceLock {
 public:
  CSingleInstanceLock() = default;
  ~CSingleInstanceLock();  // Release()
  CSingleInstanceLock(const CSingleInstanceLock&) = delete;
  CSingleInstanceLock& operator=(const CSingleInstanceLock&) = delete;

  // $XDG_RUNTIME_DIR/ZEV_pctran_Exe, else <state folder>/ZEV_pctran_Exe;
  // empty (Acquire then fails) when there is no private state folder.
  static std::filesystem::path DefaultPath();

  InstanceLockResult Acquire(const std::filesystem::path& path = DefaultPath());
  void Release();
  bool IsHeld() const { return m_nFile >= 0; }

 private:
  int m_nFile = -1;
};

}  // namespace tidewell::app
