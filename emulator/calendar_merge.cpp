/*
 * Folds vCalendar records into a stored calendar object. LineAt walks text line by line, accepting
 * CRLF or bare LF and reporting each line's span without its break; CalendarRecords uses it to
 * copy every complete VEVENT or VTODO block from a sent object, and MergeCalendarRecords uses it
 * to find where a stored object closes. Their output is meant to be chained: records extracted
 * first, then merged.
 */
#include "emulator/calendar_merge.h"

#include <optional>

namespace tidewell::emulator {

namespace {

constexpr std::string_view kLineBreak = "\r\n";
constexpr std::string_view kCalendarHeader = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
constexpr std::string_view kCalendarEnd = "END:VCALENDAR";
constexpr std::string_view kCalendarTrailer = "END:VCALENDAR\r\n";

struct Line {
  std::size_t start = 0;
  std::size_t end = 0;  // past the line break, if any
  std::string_view text;  // without the line break
};

std::optional<Line> LineAt(std::string_view text, std::size_t start) {
  // Returning nullopt at or past the end is what stops every scanning loop here.
  if (start >= text.size()) return std::nullopt;
  const auto newline = text.find('\n', start);
  Line line;
  line.start = start;
  // A last line without '\n' runs to the end of the text.
  line.end = newline == std::string_view::npos ? text.size() : newline + 1;
  line.text = text.substr(start, (newline == std::string_view::npos ? text.size() : newline) - start);
  // Dropping the CR lets "BEGIN:VEVENT\r\n" and "BEGIN:VEVENT\n" compare equal to the same
  // literal.
  if (!line.text.empty() && line.text.back() == '\r') line.text.remove_suffix(1);
  return line;
}

// "END:VEVENT" for a "BEGIN:VEVENT" line, "END:VTODO" for "BEGIN:VTODO".
std::optional<std::string_view> RecordEnd(std::string_view line) {
  if (line == "BEGIN:VEVENT") return "END:VEVENT";
  if (line == "BEGIN:VTODO") return "END:VTODO";
  return std::nullopt;
}

}  // namespace

std::string CalendarRecords(std::string_view sent) {
  std::string records;
  std::size_t position = 0;
  while (auto line = LineAt(sent, position)) {
    position = line->end;
    const auto endLine = RecordEnd(line->text);
    // Lines outside a record, including the VCALENDAR wrapper lines, are skipped.
    if (!endLine) continue;
    const std::size_t begin = line->start;
    // The inner loop advances the shared position, so scanning resumes after the END line; when no
    // END line follows, it runs to the end of the text and nothing is appended.
    while (auto inner = LineAt(sent, position)) {
      position = inner->end;
      if (inner->text == *endLine) {
        records.append(sent.substr(begin, position - begin));
        // For a sent text ending "END:VEVENT" with no break, CRLF is added so the next record
        // starts on its own line.
        if (records.back() != '\n') records.append(kLineBreak);
        break;
      }
    }
  }
  return records;
}

std::string MergeCalendarRecords(std::string_view stored, std::string_view records) {
  std::size_t position = 0;
  while (auto line = LineAt(stored, position)) {
    // Compared without the CR, so "END:VCALENDAR\r\n" matches but a line with trailing spaces does
    // not.
    if (line->text == kCalendarEnd) {
      std::string merged(stored.substr(0, line->start));
      // Ends the preceding line before the inserted records so they do not run into it.
      if (!merged.empty() && merged.back() != '\n') merged.append(kLineBreak);
      return merged.append(records).append(stored.substr(line->start));
    }
    position = line->end;
  }
  // No END:VCALENDAR line: the records get a calendar object of their own after stored; an empty
  // stored gives just header, records and trailer.
  std::string merged(stored);
  if (!merged.empty() && merged.back() != '\n') merged.append(kLineBreak);
  return merged.append(kCalendarHeader).append(records).append(kCalendarTrailer);
}

}  // namespace tidewell::emulator
