/*
 * Reads the local time into a LocalTime and formats it as a calendar stamp.
 */
#include "service/formats/local_clock.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tidewell::formats {

LocalTime SystemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm parts{};
  // When the conversion fails, the default LocalTime, 1970-01-01 00:00, is returned.
  if (localtime_r(&now, &parts) == nullptr) return LocalTime{};
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                   parts.tm_min};
}

std::string FormatCalendarTime(const LocalTime& time) {
  char text[64];
  // E.g. 2004-03-07 09:05 gives "20040307T090500"; out-of-range fields widen the text rather than
  // fail.
  const int length = std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d00", time.year,
                                   time.month, time.day, time.hour, time.minute);
  if (length <= 0) return {};
  return std::string(text, std::min(static_cast<size_t>(length), sizeof text - 1));
}

}  // namespace tidewell::formats
