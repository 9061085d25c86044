/*
 * Turns a log level number into the name used in records, or nullptr outside the four levels.
 */
#include "app/services/log_levels.h"

namespace tidewell {

const char* LogLevelName(int level) {
  switch (level) {
    case LOG_LEVEL_ERROR: return "Error";
    case LOG_LEVEL_WARNING: return "Warning";
    case LOG_LEVEL_INFORMATION: return "Information";
    case LOG_LEVEL_DEBUG: return "Debug";
    default: return nullptr;
  }
}

}  // namespace tidewell
