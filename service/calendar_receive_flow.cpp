/*
 * Splits a received calendar object into one .vcs file per record of the wanted type. The reader
 * keeps each line's end, so every marker below includes its "\n" and is compared byte for byte.
 * Records of the other type are read to their end and dropped, and any other line between records
 * is skipped on its own. Each kept record is wrapped in its own calendar header and end line,
 * turned from a to-do into an event when the caller asked for Outlook, and saved through the
 * frame, which also reports progress and notices an abort.
 */
#include "platform/result_codes.h"
#include "platform/text_mode_file.h"
#include "service/formats/record_reader.h"
#include "service/formats/vcalendar_conversion.h"
#include "service/object_kinds.h"
#include "service/receive_flow_kinds.h"
#include "service/receive_frame.h"
#include "service/received_name.h"

namespace tidewell::service {
namespace {

constexpr std::string_view kCalendarBegin = "BEGIN:VCALENDAR\n";
constexpr std::string_view kCalendarVersion = "VERSION:1.0\n";
constexpr std::string_view kCalendarEnd = "END:VCALENDAR\n";
constexpr std::string_view kEventBegin = "BEGIN:VEVENT\n";
constexpr std::string_view kTodoBegin = "BEGIN:VTODO\n";

// Consumes lines up to and including the first that equals `wanted`; when none does, it returns
// false with the whole object consumed.
bool SkipPast(formats::LineReader& reader, std::string_view wanted) {
  std::string line;
  while (reader.Next(line)) {
    if (line == wanted) return true;
  }
  return false;
}

}  // namespace

int ReceiveCalendar(TransferJob& job, NoticeWindow* window, int kind, const std::string& folder, bool outlook) {
  ReceiveFrame frame(job, window, kind);
  int result = frame.Open(job.paths[0], folder);
  if (result != RS_NORMAL) return result;

  formats::LineReader reader(frame.Source(), formats::LineEnd::Keep);
  // The version line is searched only after the begin line, and any lines before either are passed
  // over.
  if (!SkipPast(reader, kCalendarBegin) || !SkipPast(reader, kCalendarVersion)) return RS_ERR_ANALYSIS;

  // A to-do receive keeps VTODO records; any other kind keeps VEVENT records.
  const std::string_view savedBegin = kind == SERVICE_KIND_TODO ? kTodoBegin : kEventBegin;
  formats::Record record;
  std::string skipped;
  for (;;) {
    // Peek leaves the begin line in place so that ReadRecord still sees it.
    const std::string* next = reader.Peek();
    if (next == nullptr) return RS_ERR_ANALYSIS;  // the object ended inside the calendar
    if (*next == kCalendarEnd) break;
    const bool saved = *next == savedBegin;
    if (!saved && *next != kEventBegin && *next != kTodoBegin) {
      // A calendar property between the records: reading it as a record of
      // the other type would swallow the records after it.
      reader.Next(skipped);
      continue;
    }
    // The other type is still read as a whole record under its own type name, so that its end line
    // is consumed before the next record starts.
    const std::string_view type = (*next == kTodoBegin) ? "VTODO" : "VEVENT";
    if (!formats::ReadRecord(reader, type, formats::kCalendarNameLimits, record)) return RS_ERR_ANALYSIS;
    if (!saved) continue;

    std::string calendar;
    calendar.reserve(kCalendarBegin.size() + kCalendarVersion.size() + record.text.size() + 64);
    calendar.append(kCalendarBegin).append(kCalendarVersion).append(record.text);
    // The conversion runs before the end line is appended, and its failure ends the whole receive
    // with RS_ERR_ANALYSIS.
    if (kind == SERVICE_KIND_TODO && outlook && !formats::ConvertTodoToEvent(calendar, formats::SystemLocalTime)) {
      return RS_ERR_ANALYSIS;
    }
    calendar.append(kCalendarEnd);
    frame.Save(frame.Target(), RecordFileBaseName(record.names.summary), ".vcs", EncodeWindowsText(calendar));
    // The reader position lets the frame report progress; a true result means the transfer is to
    // stop, and the receive returns RS_ERR_ABORT.
    if (frame.RecordDone(reader.Position())) return RS_ERR_ABORT;
  }
  return frame.Finish(RS_NORMAL);
}

}  // namespace tidewell::service
