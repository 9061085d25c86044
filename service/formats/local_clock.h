// The local wall-clock time stamped into converted calendar records,
// injectable so that conversions are deterministic under test.
#pragma once

#include <functional>
#include <string>

namespace tidewell::formats {

struct LocalTime {
  int year = 1970;  // e.g. 2004
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;     // 0..23
  int minute = 0;   // 0..59
};

using LocalClock = std::function<LocalTime()>;

// The system's local time.
LocalTime SystemLocalTime();

// "YYYYMMDDTHHMM00": minutes precision, seconds always 00.
std::string FormatCalendarTime(const LocalTime& time);

}  // namespace tidewell::formats
