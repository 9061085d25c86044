// Conversions between to-do items and events: the PC's applications handle
// to-dos as events, so a received to-do becomes an event (Outlook flag) and
// an event sent as a to-do becomes one.
#pragma once

#include <string>
#include <string_view>
#include <utility>

#include "service/formats/local_clock.h"

namespace tidewell::formats {

// Receive side. `calendar` is "BEGIN:VCALENDAR\nVERSION:1.0\n" + a VTODO
// record, without "END:VCALENDAR\n" (the caller appends it). Rewrites in
// place: "\nBEGIN:VTODO\n" becomes "\nBEGIN:VEVENT\n", "\nEND:VTODO\n" and
// empty DUE / COMPLETED lines are removed, and "DTSTART:<now>\nEND:VEVENT\n"
// is appended. Returns false (text then unspecified) when the text lacks
// "\nBEGIN:VTODO\n" or "\nEND:VTODO\n".
bool ConvertTodoToEvent(std::string& calendar, const LocalClock& clock);

// Send side, fed line by line by the record conversion for kind To Do.
// Lines end with "\n".
class EventToTodoConverter {
 public:
  explicit EventToTodoConverter(LocalClock clock) : clock_(std::move(clock)) {}

  // Called with each converted line before it is appended to `record`. Adds
  // the "DUE:" line to `record` just before an "END:VEVENT" line of an event
  // that has none: the event's DTEND value when it has one, else now.
  void OnLine(std::string_view line, std::string& record);

  // Called once with the whole record: when it holds "\nBEGIN:VEVENT\n" and
  // "\nEND:VEVENT\n", every event becomes a "VTODO".
  static void RenameEvents(std::string& record);

 private:
  LocalClock clock_;
  std::string dtendValue_;  // includes its "\n"
  bool hasDtend_ = false;
  bool hasDue_ = false;
};

}  // namespace tidewell::formats
