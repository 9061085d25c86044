// The log handle each service object keeps: it stamps the owner's class name
// and the user-interface tag "U" on every record. The ...F forms take a printf
// format and format nothing while the level is off.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "app/services/app_log.h"

namespace tidewell {

class CLogClient {
 public:
  explicit CLogClient(std::string className);

  void Error(std::string_view function, std::string_view message) const;
  void Warning(std::string_view function, std::string_view message) const;
  void Information(std::string_view function, std::string_view message) const;
  void Debug(std::string_view function, std::string_view message) const;

  void ErrorF(const char* function, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void WarningF(const char* function, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void InformationF(const char* function, const char* format, ...) const __attribute__((format(printf, 3, 4)));
  void DebugF(const char* function, const char* format, ...) const __attribute__((format(printf, 3, 4)));

 private:
  void Write(int level, std::string_view function, std::string_view message) const;
  void WriteFormatted(int level, const char* function, const char* format, va_list args) const;

  std::string m_strClassName;
  std::string m_strTag;
  CAppLog* m_pLog;
};

}  // namespace tidewell
