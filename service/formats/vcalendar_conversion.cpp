#include "service/formats/vcalendar_conversion.h"

#include "service/formats/text_compare.h"
#include "service/formats/text_replace.h"

namespace tidewell::formats {

bool ConvertTodoToEvent(std::string& calendar, const LocalClock& clock) {
  if (calendar.find("\nBEGIN:VTODO\n") == std::string::npos) return false;
  ReplaceAll(calendar, "\nBEGIN:VTODO\n", "\nBEGIN:VEVENT\n");
  if (calendar.find("\nEND:VTODO\n") == std::string::npos) return false;
  ReplaceAll(calendar, "\nEND:VTODO\n", "\n");
  // Empty dates would stop the PC application from importing the event.
  ReplaceAll(calendar, "\nDUE:\n", "\n");
  ReplaceAll(calendar, "\nCOMPLETED:\n", "\n");
  calendar += "DTSTART:";
  calendar += FormatCalendarTime(clock());
  calendar += "\nEND:VEVENT\n";
  return true;
}

void EventToTodoConverter::OnLine(std::string_view line, std::string& record) {
  if (StartsWithIgnoringCase(line, "BEGIN:VEVENT")) {
    // Each event of the record gets its own due date.
    hasDtend_ = false;
    hasDue_ = false;
    dtendValue_.clear();
  } else if (StartsWithIgnoringCase(line, "DTEND")) {
    // The value after the ":" (not a fixed offset), so that parameters such
    // as a time zone do not end up inside the due date.
    const size_t colon = line.find(':');
    dtendValue_ = colon == std::string_view::npos ? std::string{} : std::string(line.substr(colon + 1));
    hasDtend_ = true;
  } else if (StartsWithIgnoringCase(line, "DUE")) {
    hasDue_ = true;
  } else if (StartsWithIgnoringCase(line, "END:VEVENT") && !hasDue_) {
    record += "DUE:";
    record += hasDtend_ ? dtendValue_ : FormatCalendarTime(clock_());
    if (record.back() != '\n') record += '\n';
    hasDue_ = true;
  }
}

void EventToTodoConverter::RenameEvents(std::string& record) {
  if (record.find("\nBEGIN:VEVENT\n") == std::string::npos ||
      record.find("\nEND:VEVENT\n") == std::string::npos)
    return;
  ReplaceAll(record, "\nBEGIN:VEVENT\n", "\nBEGIN:VTODO\n");
  ReplaceAll(record, "\nEND:VEVENT\n", "\nEND:VTODO\n");
}

}  // namespace tidewell::formats
