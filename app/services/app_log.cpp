/*
 * Implements the process-wide log: Initialize reads the file path and per-level switches from the
 * settings store, writes defaults for missing values, and opens the file when any level is on. Log
 * and LogWithCode then format one CSV record per call and append it under a timed mutex. Settings
 * failures are thrown as LOGEXCEPTION and turned into one posted report. Write failures clear
 * m_bOpen through FailAndClose; later records are then dropped, and the thread holding the mutex
 * closes the descriptor.
 */
#include "app/services/app_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/result_codes.h"
#include "platform/state_folder.h"
#include "platform/status_messages.h"

namespace tidewell {
namespace {

// Thrown while the settings are read and caught in Initialize; never leaves
// the log.
struct LOGEXCEPTION {
  // kind and code become the wParam and lParam of the posted report.
  int32_t kind;
  int32_t code;
};

constexpr size_t kFilePathCapacity = 261;  // at most 260 bytes and the terminator
constexpr mode_t kLogFileMode = 0600;

// Guards creation and destruction of g_instance, so concurrent first calls create only one log.
std::mutex g_instanceMutex;
std::unique_ptr<CAppLog> g_instance;

LogTime SystemLocalTime() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  tm local {};
  ::localtime_r(&now.tv_sec, &local);
  // tm_year counts from 1900 and tm_mon from 0; milliseconds come from the nanoseconds, so
  // 123456789 ns gives 123.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
          local.tm_min,         local.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
}

// CSV quoting: the message is enclosed in quotes and each quote inside is doubled, so a"b is
// written as "a""b".
void AppendQuotedMessage(std::string& record, std::string_view message) {
  record.push_back('"');
  for (char c : message) {
    if (c == '"') record.push_back('"');
    record.push_back(c);
  }
  record.push_back('"');
}

}  // namespace

CAppLog& CAppLog::GetInstance() {
  std::lock_guard guard(g_instanceMutex);
  if (!g_instance) g_instance.reset(new CAppLog());
  return *g_instance;
}

void CAppLog::Release() {
  std::lock_guard guard(g_instanceMutex);
  g_instance.reset();
}

CAppLog::~CAppLog() {
  m_bOpen.store(false);
  CloseFileDescriptor();
}

int CAppLog::Initialize(NoticeWindow* owner) { return Initialize(owner, LogSetup{}); }

int CAppLog::Initialize(NoticeWindow* owner, const LogSetup& setup) {
  // A second Initialize while an owner is set is refused, and so is a null owner, since failures
  // are reported to it.
  if (m_pOwner != nullptr || owner == nullptr) return UI_ERR_PARAM;
  m_pOwner = owner;
  m_strPath.clear();
  // All levels start off, so a settings failure part way leaves nothing enabled and no file open.
  DisableAllLevels();
  m_clock = setup.clock != nullptr ? setup.clock : &SystemLocalTime;
  m_lockTimeout = setup.lockTimeout;
  try {
    ReadSettings(setup);
    bool anyLevelOn = false;
    for (const auto& enabled : m_bEnabled) anyLevelOn = anyLevelOn || enabled.load();
    // With every level off no file is opened, m_bOpen stays false, and Log returns at once.
    if (anyLevelOn) OpenFile();
  } catch (const LOGEXCEPTION& error) {
    Report(error.kind, error.code);
  }
  // Any settings or file failure has already been posted to the owner; the caller still gets 0.
  return 0;
}

void CAppLog::ReadSettings(const LogSetup& setup) {
  SettingsKey key;
  // Steps run in order: open the key, read the file path, read the levels, close; the first
  // failure throws and skips the rest.
  if (const SettingsResult opened = key.OpenOrCreate(setup.store, kLogSettingsKey); !opened.Ok())
    throw LOGEXCEPTION{LOG_ERROR_SETTINGS, opened.error};
  ReadFilePath(key, setup);
  ReadLevels(key);
  if (const SettingsResult closed = key.Close(); !closed.Ok()) throw LOGEXCEPTION{LOG_ERROR_SETTINGS, closed.error};
}

void CAppLog::ReadFilePath(SettingsKey& key, const LogSetup& setup) {
  std::string path;
  const SettingsResult read = key.ReadString("FilePath", path, kFilePathCapacity);
  switch (read.status) {
    case SettingsStatus::Ok:
      // An empty stored path counts as a bad value, not a missing one.
      if (path.empty()) throw LOGEXCEPTION{LOG_ERROR_VALUE, 0};
      m_strPath = path;
      return;
    case SettingsStatus::WrongType:
      throw LOGEXCEPTION{LOG_ERROR_VALUE, 0};
    case SettingsStatus::Failed:
      throw LOGEXCEPTION{LOG_ERROR_SETTINGS, read.error};
    case SettingsStatus::Missing:
      // Only a missing FilePath falls through to the default, which is then written back so later
      // starts read it.
      break;
  }
  std::error_code noFolder;
  // noFolder carries StateFolder's error into the report when no folder is known.
  const std::filesystem::path folder = setup.defaultFolder.empty() ? StateFolder(noFolder) : setup.defaultFolder;
  if (folder.empty()) throw LOGEXCEPTION{LOG_ERROR_DEFAULT_PATH, noFolder.value()};
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) throw LOGEXCEPTION{LOG_ERROR_DEFAULT_PATH, made.value()};
  m_strPath = (folder / kLogFileName).string();
  if (const SettingsResult written = key.WriteString("FilePath", m_strPath); !written.Ok())
    throw LOGEXCEPTION{LOG_ERROR_SETTINGS, written.error};
}

void CAppLog::ReadLevels(SettingsKey& key) {
  for (int level = LOG_LEVEL_ERROR; level <= LOG_LEVEL_DEBUG; ++level) {
    const char* name = LogLevelName(level);
    uint32_t value = 0;
    const SettingsResult read = key.ReadNumber(name, value);
    // A missing level is created as 0 and left off.
    if (read.status == SettingsStatus::Missing) {
      if (const SettingsResult written = key.WriteNumber(name, 0); !written.Ok()) {
        DisableAllLevels();
        throw LOGEXCEPTION{LOG_ERROR_SETTINGS, written.error};
      }
      continue;
    }
    if (read.status == SettingsStatus::WrongType) {
      DisableAllLevels();
      throw LOGEXCEPTION{LOG_ERROR_VALUE, 0};
    }
    if (!read.Ok()) {
      DisableAllLevels();
      throw LOGEXCEPTION{LOG_ERROR_SETTINGS, read.error};
    }
    // Any non-zero number turns a level on; the level's value is its index into m_bEnabled.
    m_bEnabled[static_cast<size_t>(level)].store(value != 0);
  }
}

void CAppLog::OpenFile() {
  // Appending only: the file is shared with other runs and never truncated.
  // Only its owner may read it: records carry the transfer password. A
  // symbolic link in its place could send them anywhere, so it is refused.
  const int fd = ::open(m_strPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, kLogFileMode);
  if (fd < 0) throw LOGEXCEPTION{LOG_ERROR_FILE, errno};
  // A failed seek closes the new descriptor before throwing, so none is leaked.
  if (::lseek(fd, 0, SEEK_END) < 0) {
    const int error = errno;
    ::close(fd);
    throw LOGEXCEPTION{LOG_ERROR_FILE, error};
  }
  m_nFile = fd;
  // This release store pairs with the acquire loads in Log, so a thread that sees the log open
  // also sees m_nFile.
  m_bOpen.store(true, std::memory_order_release);
}

void CAppLog::Log(int level, std::string_view tag, std::string_view className, std::string_view function,
                  std::string_view message) {
  // A lock-free check comes first, so disabled or failed logging costs no mutex.
  if (!m_bOpen.load(std::memory_order_acquire)) return;
  if (level < LOG_LEVEL_ERROR || level > LOG_LEVEL_DEBUG) {
    // An out-of-range level is reported but leaves the file open.
    Report(LOG_ERROR_VALUE, 0);
    return;
  }
  if (!m_bEnabled[static_cast<size_t>(level)].load(std::memory_order_relaxed)) return;

  std::unique_lock lock(m_mutex, std::defer_lock);
  // Waits at most m_lockTimeout, 15 s by default, for the writer ahead.
  if (!lock.try_lock_for(m_lockTimeout)) {
    // The holder closes the descriptor once it sees the file marked closed.
    FailAndClose(LOG_ERROR_LOCK, ETIMEDOUT);
    return;
  }
  // Another thread may have failed while this one waited; the lock holder then closes the
  // descriptor.
  if (!m_bOpen.load(std::memory_order_acquire)) {
    CloseFileDescriptor();
    return;
  }
  WriteRecord(level, tag, className, function, message);
  // A thread that timed out during this write may have cleared m_bOpen; the lock holder closes the
  // file on its behalf.
  if (!m_bOpen.load(std::memory_order_acquire)) CloseFileDescriptor();
}

void CAppLog::LogWithCode(int level, std::string_view tag, uint32_t value, std::string_view className,
                          std::string_view function, std::string_view message) {
  // Checked before formatting, so a closed log skips the work.
  if (!m_bOpen.load(std::memory_order_acquire)) return;
  char code[16];
  // Value 0x1A gives :0000001A, so tag NET becomes NET:0000001A; the colon, eight digits and
  // terminator fit in 16 bytes.
  std::snprintf(code, sizeof code, ":%08X", value);
  std::string tagField(tag);
  tagField += code;
  Log(level, tagField, className, function, message);
}

void CAppLog::WriteRecord(int level, std::string_view tagField, std::string_view className,
                          std::string_view function, std::string_view message) {
  // Record layout: YYYY/MM/DD,hh:mm:ss, then milliseconds or padding, then
  // ,level,tag,class,function, the quoted message and CRLF.
  const LogTime time = m_clock();
  char stamp[96];
  std::snprintf(stamp, sizeof stamp, "%4d/%02d/%02d,%02d:%02d:%02d,", time.year, time.month, time.day, time.hour,
                time.minute, time.second);
  std::string record = stamp;
  // Debug records get three-digit milliseconds, with 7 written as 007; other levels get three
  // spaces, so the field keeps the same width.
  if (level == LOG_LEVEL_DEBUG) {
    char milliseconds[16];
    std::snprintf(milliseconds, sizeof milliseconds, "%03d", time.millisecond % 1000);
    record += milliseconds;
  } else {
    record += "   ";
  }
  record.reserve(record.size() + tagField.size() + className.size() + function.size() + message.size() + 32);
  ((((record += ',') += LogLevelName(level)) += ',') += tagField) += ',';
  ((record += className) += ',') += function;
  record += ',';
  AppendQuotedMessage(record, message);
  record += "\r\n";

  std::string_view rest = record;
  // write may take fewer bytes than asked; the loop sends the rest and retries after EINTR.
  while (!rest.empty()) {
    const ssize_t written = ::write(m_nFile, rest.data(), rest.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      // This thread holds the mutex, so it closes the descriptor itself after marking the log
      // closed.
      FailAndClose(LOG_ERROR_FILE, errno);
      CloseFileDescriptor();
      return;
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
}

void CAppLog::Report(int kind, int code) {
  if (m_pOwner == nullptr) return;
  // Posting keeps the logging thread from waiting on the owner's thread.
  m_pOwner->post(m_pOwner, WM_STATUSNOTICE_UI_LOGERROR, static_cast<uintptr_t>(kind), static_cast<intptr_t>(code));
}

void CAppLog::FailAndClose(int kind, int code) {
  // Only the thread that closes the file reports, so a failure is posted once.
  if (m_bOpen.exchange(false, std::memory_order_acq_rel)) Report(kind, code);
}

void CAppLog::DisableAllLevels() {
  for (auto& enabled : m_bEnabled) enabled.store(false);
}

void CAppLog::CloseFileDescriptor() {
  // Resetting to -1 lets the destructor and the error paths call this more than once.
  if (m_nFile >= 0) {
    ::close(m_nFile);  // an error while closing is of no further use
    m_nFile = -1;
  }
}

}  // namespace tidewell
