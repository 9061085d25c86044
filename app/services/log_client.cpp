/*
 * A per-class logging handle that forwards records to the shared application log. Each record
 * carries the class name given at construction and the tag "U". The plain methods pass a ready
 * message to Write. The F methods gather their printf arguments and hand them to WriteFormatted,
 * which builds the text only when the level is enabled.
 */
#include "app/services/log_client.h"

#include <cstdio>
#include <utility>

namespace tidewell {

// The log is bound once, at construction, to the CAppLog singleton.
CLogClient::CLogClient(std::string className)
    : m_strClassName(std::move(className)), m_strTag("U"), m_pLog(&CAppLog::GetInstance()) {}

void CLogClient::Error(std::string_view function, std::string_view message) const {
  Write(LOG_LEVEL_ERROR, function, message);
}
void CLogClient::Warning(std::string_view function, std::string_view message) const {
  Write(LOG_LEVEL_WARNING, function, message);
}
void CLogClient::Information(std::string_view function, std::string_view message) const {
  Write(LOG_LEVEL_INFORMATION, function, message);
}
void CLogClient::Debug(std::string_view function, std::string_view message) const {
  Write(LOG_LEVEL_DEBUG, function, message);
}

// Each generated method wraps its variable arguments in a va_list and ends it after WriteFormatted
// returns.
#define TIDEWELL_FORMATTED_LEVEL(method, level)                                 \
  void CLogClient::method(const char* function, const char* format, ...) const { \
    va_list args;                                                               \
    va_start(args, format);                                                     \
    WriteFormatted(level, function, format, args);                             \
    va_end(args);                                                               \
  }
TIDEWELL_FORMATTED_LEVEL(ErrorF, LOG_LEVEL_ERROR)
TIDEWELL_FORMATTED_LEVEL(WarningF, LOG_LEVEL_WARNING)
TIDEWELL_FORMATTED_LEVEL(InformationF, LOG_LEVEL_INFORMATION)
TIDEWELL_FORMATTED_LEVEL(DebugF, LOG_LEVEL_DEBUG)
#undef TIDEWELL_FORMATTED_LEVEL

void CLogClient::Write(int level, std::string_view function, std::string_view message) const {
  if (m_pLog == nullptr) return;
  m_pLog->Log(level, m_strTag, m_strClassName, function, message);
}

void CLogClient::WriteFormatted(int level, const char* function, const char* format, va_list args) const {
  // Checking the level first means a disabled level costs no formatting.
  if (m_pLog == nullptr || !m_pLog->IsEnabled(level)) return;
  va_list copy;
  // vsnprintf uses up the va_list, so a copy is used to measure the text and the original is kept
  // for the real write.
  va_copy(copy, args);
  // With no buffer, vsnprintf returns the length the text needs, not counting the terminator:
  // "code:0x%x" with 5 gives 8.
  const int length = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  // A negative length means formatting failed, and the record is dropped.
  if (length < 0) return;
  // One extra byte holds the terminator that vsnprintf writes (9 bytes for the example above); the
  // resize then cuts the string back to 8.
  std::string message(static_cast<size_t>(length) + 1, '\0');
  std::vsnprintf(message.data(), message.size(), format, args);
  message.resize(static_cast<size_t>(length));
  m_pLog->Log(level, m_strTag, m_strClassName, function, message);
}

}  // namespace tidewell
