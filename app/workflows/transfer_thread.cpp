/*
 * Runs the one service call of a transfer on a worker thread, logs it and reports the result.
 * DownloadThread and UploadThread differ only in the Direction constants and the download flag
 * they pass to RunTransfer. RunTransfer checks the parameter and the bound function pointer, logs
 * the arguments, calls the service through CallService, and turns exceptions into the direction's
 * own failure code. It then posts the result to the window and returns it. ThreadLog stamps every
 * line with the window handle as its code.
 */
#include "app/workflows/transfer_thread.h"

#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <exception>
#include <string_view>

#include "app/services/app_log.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"

namespace tidewell::app {

namespace {

constexpr char kClassName[] = "CTransThread";
constexpr char kThreadTag[] = "T";
constexpr size_t kExceptionTextLimit = 1024;

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A first vsnprintf on a copy of the argument list measures the length, because a va_list can be
// consumed only once. The text is then formatted into a buffer one byte longer for the terminator
// and trimmed. A zero or negative length gives an empty string.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<size_t>(length) + 1);
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<size_t>(length));
  }
  va_end(args);
  return text;
}

// What differs between the two directions.
struct Direction {
  const char* function;        // "DownloadThread"
  const char* call;            // "GetObjectIF"
  const char* pointer;         // "lpGetObjectIF"
  int32_t ownFailure;          // UI_ERR_LPGETFUNC_OBEX
};

constexpr Direction kDownload{"DownloadThread", "GetObjectIF", "lpGetObjectIF", UI_ERR_LPGETFUNC_OBEX};
constexpr Direction kUpload{"UploadThread", "PutObjectIF", "lpPutObjectIF", UI_ERR_LPPUTFUNC_OBEX};

// One thread's log lines, stamped with its window handle.
class ThreadLog {
 public:
  ThreadLog(const Direction& direction, const NoticeWindow* window)
      : function_(direction.function),
        handle_(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))) {}

  void Write(int level, std::string_view message) const {
    CAppLog::GetInstance().LogWithCode(level, kThreadTag, handle_, kClassName, function_, message);
  }

 private:
  const char* function_;
  uint32_t handle_;
};

void PostResult(NoticeWindow* window, int32_t result, int error) {
  // Without a window or post callback the notice is dropped, and only the return value carries the
  // result.
  if (window == nullptr || window->post == nullptr) return;
  // The result is sign-extended through intptr_t, so a negative code keeps its value in the
  // unsigned parameter.
  window->post(window, WM_STATUSNOTICE_UI_OBEXRESULT, static_cast<uintptr_t>(static_cast<intptr_t>(result)),
               static_cast<intptr_t>(error));
}

std::string ArgumentLine(const Direction& direction, const CTransThread& thread, bool download) {
  const unsigned handle = static_cast<unsigned>(reinterpret_cast<uintptr_t>(thread.m_hWnd));
  std::string line = Format("%s() Start : argument[m_hWnd=0x%08X m_Port=%s m_iMode=%d m_Password=\"%s\" m_iKind=%d",
                            direction.call, handle, thread.m_Port.c_str(), thread.m_iMode,
                            thread.m_Password.c_str(), thread.m_iKind);
  // Only the receive call takes m_bOutlook, so only its line shows it. Any non-zero value prints
  // as 1.
  if (download) line += Format(" m_bOutlook=%d", thread.m_bOutlook != 0 ? 1 : 0);
  return line + "]";
}

int32_t CallService(const CTransThread& thread, bool download, const char* port, int& error) {
  if (download) {
    return thread.lpGetObjectIF(thread.m_hWnd, port, thread.m_iMode, thread.m_Password.c_str(), thread.m_iKind,
                                thread.m_SaveFolder.c_str(), &error, thread.m_bOutlook);
  }
  return thread.lpPutObjectIF(thread.m_hWnd, port, thread.m_iMode, thread.m_Password.c_str(), thread.m_iKind,
                              thread.m_SendList.c_str(), &error);
}

uint32_t RunTransfer(const Direction& direction, CTransThread* parameter, bool download) {
  if (parameter == nullptr) {
    // Without a parameter there is no window to stamp or post to. The lines go through the plain
    // Log, nothing is posted, and only the exit code reports UI_ERR_PARAM.
    CAppLog::GetInstance().Log(LOG_LEVEL_DEBUG, kThreadTag, kClassName, direction.function,
                               std::string(direction.function) + " Start");
    CAppLog::GetInstance().Log(LOG_LEVEL_ERROR, kThreadTag, kClassName, direction.function,
                               Format("Function Parameter NULL(%d)", UI_ERR_PARAM));
    return static_cast<uint32_t>(UI_ERR_PARAM);
  }
  CTransThread& thread = *parameter;
  const ThreadLog log(direction, thread.m_hWnd);
  log.Write(LOG_LEVEL_DEBUG, std::string(direction.function) + " Start");

  // An unbound pointer is reported with the direction's own code, both posted with error 0 and
  // returned, before any argument line is written.
  const bool bound = download ? thread.lpGetObjectIF != nullptr : thread.lpPutObjectIF != nullptr;
  if (!bound) {
    log.Write(LOG_LEVEL_ERROR, Format("OBEX I/F : %s NULL(%d)", direction.pointer, direction.ownFailure));
    PostResult(thread.m_hWnd, direction.ownFailure, 0);
    return static_cast<uint32_t>(direction.ownFailure);
  }

  log.Write(LOG_LEVEL_DEBUG, ArgumentLine(direction, thread, download));
  int error = 0;
  const char* port = nullptr;
  // An empty port is passed as a null pointer rather than as "".
  if (thread.m_Port.empty()) {
    log.Write(LOG_LEVEL_DEBUG, "Auto selection");
  } else {
    port = thread.m_Port.c_str();
  }

  int32_t result = 0;
  std::string text;
  try {
    result = CallService(thread, download, port, error);
  } catch (const std::exception& exception) {
    result = direction.ownFailure;
    error = errno;
    // The exception text is cut to kExceptionTextLimit characters to bound the length of the log
    // line.
    const std::string what = std::string(exception.what()).substr(0, kExceptionTextLimit);
    text = Format("EXCEPTION : %s iRet=%d Error=%X Message=%s", direction.call, result, static_cast<unsigned>(error),
                  what.c_str());
  } catch (...) {
    result = direction.ownFailure;
    error = errno;
    text = Format("EXCEPTION(...) : %s iRet=%d Error=%X", direction.call, result, static_cast<unsigned>(error));
  }
  log.Write(LOG_LEVEL_DEBUG, std::string(direction.call) + "() End");

  // The exception text survives only when a catch set both the result and the text. A normal
  // return, even one equal to ownFailure, is logged as the RET line with its code and error.
  if (result != direction.ownFailure || text.empty()) {
    text = Format("RET : %s (%d,%d)", direction.pointer, result, error);
  }
  // RS_NORMAL and RS_ERR_NOSELECTDATA are logged at information level; every other result,
  // RS_ERR_ABORT included, is logged at error level.
  const bool quiet = result == RS_NORMAL || result == RS_ERR_NOSELECTDATA;
  log.Write(quiet ? LOG_LEVEL_INFORMATION : LOG_LEVEL_ERROR, text);

  if (result != RS_ERR_HANDLE) PostResult(thread.m_hWnd, result, error);
  log.Write(LOG_LEVEL_DEBUG, std::string(direction.function) + " End");
  // A negative result becomes a large unsigned exit code; casting it back to int32_t restores it.
  return static_cast<uint32_t>(result);
}

}  // namespace

uint32_t DownloadThread(CTransThread* parameter) { return RunTransfer(kDownload, parameter, true); }
uint32_t UploadThread(CTransThread* parameter) { return RunTransfer(kUpload, parameter, false); }

}  // namespace tidewell::app
