// A handset keeps its events and to-dos as records of its one vCalendar
// object: a calendar sent to it adds its records to that object rather than
// standing beside it as an object of its own.
#pragma once

#include <string>
#include <string_view>

namespace tidewell::emulator {

// The complete VEVENT and VTODO records of `sent`, in order, each from its
// BEGIN line through its END line (line ends kept; the last line always ends
// with a line break). An unfinished record at the end is left out.
std::string CalendarRecords(std::string_view sent);

// `stored` with `records` added: before its first END:VCALENDAR line, or, when
// it holds none (an empty store), in a calendar object of their own after it.
std::string MergeCalendarRecords(std::string_view stored, std::string_view records);

}  // namespace tidewell::emulator
