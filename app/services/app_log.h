// The application log: one process-wide object that reads its switches from
// the settings store, keeps the CSV log file open for appending and writes one
// record per call, from any thread. A failure of the log never reaches the
// caller: it is posted once to the owner window as WM_STATUSNOTICE_UI_LOGERROR
// (kind, code), the file is closed, and later records are dropped.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include "app/services/log_levels.h"
#include "platform/notice_window.h"
#include "platform/settings_store.h"

namespace tidewell {

inline constexpr char kLogSettingsKey[] = "Software\\ZEV\\ZEVOrrinXfer\\Log";
inline constexpr char kLogFileName[] = "Xfer_Log.csv";

// The local time stamped on a record.
struct LogTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

using LogClock = LogTime (*)();

// Where Initialize finds its settings; tests point it at temporary folders.
struct LogSetup {
  SettingsStore store = SettingsStore::CurrentUser();
  // Folder of the default "FilePath" written at the first start.
  std::filesystem::path defaultFolder;  // empty: the program's state folder
  LogClock clock = nullptr;             // nullptr: the system's local time
  std::chrono::milliseconds lockTimeout{15000};
};

class CAppLog {
 public:
  // The one instance, created by the first call.
  static CAppLog& GetInstance();
  // Destroys the instance (closing the file); the next GetInstance makes a new one.
  static void Release();

  // Reads the settings (creating missing ones) and opens the log file when a
  // level is on. UI_ERR_PARAM when already initialised or owner is null; else
  // 0, also when a step failed (that failure has been posted to owner).
  int Initialize(NoticeWindow* owner);
  int Initialize(NoticeWindow* owner, const LogSetup& setup);

  void Log(int level, std::string_view tag, std::string_view className, std::string_view function,
           std::string_view message);
  // The tag field becomes tag + ":" + value as eight upper-case hex digits.
  void LogWithCode(int level, std::string_view tag, uint32_t value, std::string_view className,
                   std::string_view function, std::string_view message);

  // Whether a record of this level would be written; costs two loads.
  bool IsEnabled(int level) const {
    return level >= LOG_LEVEL_ERROR && level <= LOG_LEVEL_DEBUG && m_bOpen.load(std::memory_order_acquire) &&
           m_bEnabled[static_cast<size_t>(level)].load(std::memory_order_relaxed);
  }

  const std::string& FilePath() const { return m_strPath; }

  ~CAppLog();
  CAppLog(const CAppLog&) = delete;
  CAppLog& operator=(const CAppLog&) = delete;

 private:
  CAppLog() = default;

  void ReadSettings(const LogSetup& setup);
  void ReadFilePath(SettingsKey& key, const LogSetup& setup);
  void ReadLevels(SettingsKey& key);
  void OpenFile();
  void WriteRecord(int level, std::string_view tagField, std::string_view className,
                   std::string_view function, std::string_view message);
  void Report(int kind, int code);
  void FailAndClose(int kind, int code);
  void DisableAllLevels();
  void CloseFileDescriptor();

  NoticeWindow* m_pOwner = nullptr;
  std::string m_strPath;
  std::array<std::atomic<bool>, 4> m_bEnabled{};
  // Records are accepted while this is set. The descriptor itself is closed
  // only by a thread holding m_mutex, so a record in flight never writes to a
  // reused descriptor.
  std::atomic<bool> m_bOpen{false};
  int m_nFile = -1;
  std::timed_mutex m_mutex;
  LogClock m_clock = nullptr;
  std::chrono::milliseconds m_lockTimeout{15000};
};

}  // namespace tidewell
