// Levels and failure kinds of the application log.
#pragma once

namespace tidewell {

enum LogLevel : int {
  LOG_LEVEL_ERROR = 0,
  LOG_LEVEL_WARNING = 1,
  LOG_LEVEL_INFORMATION = 2,
  LOG_LEVEL_DEBUG = 3,
};

// The first parameter of WM_STATUSNOTICE_UI_LOGERROR; the second is the detail code.
enum LogErrorKind : int {
  LOG_ERROR_SETTINGS = 1,      // a settings-store call failed; code: its system error
  LOG_ERROR_FILE = 2,          // opening, seeking or writing the log file; code: errno
  LOG_ERROR_VALUE = 3,         // bad "FilePath" or level value, or a level outside 0..3; code: 0
  LOG_ERROR_LOCK = 4,          // the record lock was not taken in time; code: errno (ETIMEDOUT)
  LOG_ERROR_DEFAULT_PATH = 5,  // the folder of the default log file cannot be made; code: errno
};

// "Error", "Warning", "Information", "Debug": the record's field and the
// settings value that switches the level on; nullptr outside 0..3.
const char* LogLevelName(int level);

}  // namespace tidewell
