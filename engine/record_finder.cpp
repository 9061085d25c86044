/*
 * Splits a multi-record file by scanning it for text markers. Find measures one record starting at
 * a given position. For contacts and notes this reaches the end of the type's END line. For
 * calendars it picks the nearer VEVENT or VTODO begin before the file's END:VCALENDAR, then
 * reaches that item's end line. FindMarker remembers, for each marker, the last search start and
 * its result. ScanFor reads the file in 64 KiB blocks. Any read error sets readFailed_ for good.
 */
#include "engine/record_finder.h"

#include <algorithm>
#include <vector>

#include "engine/engine_state.h"

namespace wirelet {
namespace {

constexpr std::string_view kCardEnd = "\r\nEND:VCARD\r\n";
constexpr std::string_view kNoteEnd = "\r\nEND:VNOTE\r\n";
constexpr std::string_view kCalendarEnd = "\r\nEND:VCALENDAR\r\n";
constexpr std::string_view kEventBegin = "BEGIN:VEVENT\r\n";
constexpr std::string_view kToDoBegin = "BEGIN:VTODO\r\n";
constexpr std::string_view kEventEnd = "\r\nEND:VEVENT\r\n";
constexpr std::string_view kToDoEnd = "\r\nEND:VTODO\r\n";
constexpr size_t kScanBlock = 64 * 1024;

}  // namespace

std::optional<uint64_t> RecordFinder::ScanFor(std::string_view marker, uint64_t from) {
  std::vector<char> window;
  uint64_t windowStart = from;
  std::vector<uint8_t> block(kScanBlock);
  if (!file_.Seek(from)) {
    readFailed_ = true;
    return std::nullopt;
  }
  for (;;) {
    const int64_t got = file_.Read(block);
    if (got < 0) {
      readFailed_ = true;
      return std::nullopt;
    }
    if (got == 0) return std::nullopt;
    window.insert(window.end(), block.begin(), block.begin() + got);
    const auto hit = std::search(window.begin(), window.end(), marker.begin(), marker.end());
    // The hit's offset in the window plus the window's file offset gives the absolute position.
    if (hit != window.end()) return windowStart + static_cast<uint64_t>(hit - window.begin());
    // Keep the tail that may hold the start of a marker split between blocks.
    const size_t keep = std::min(window.size(), marker.size() - 1);
    windowStart += window.size() - keep;
    window.erase(window.begin(), window.end() - static_cast<std::ptrdiff_t>(keep));
  }
}

std::optional<uint64_t> RecordFinder::FindMarker(std::string_view marker, uint64_t from) {
  auto entry = found_.find(marker);
  if (entry != found_.end()) {
    const Found& known = entry->second;
    // The cache is reused only when this search starts at or after the remembered start and the
    // remembered hit is not before `from`. Searched from 0 with a hit at 500, a search from 200
    // returns 500, while one from 600 scans again. A remembered miss holds for any later start.
    if (from >= known.searchedFrom && (!known.at || *known.at >= from)) return known.at;
  } else {
    entry = found_.emplace(std::string(marker), Found{}).first;
  }
  entry->second = Found{from, ScanFor(marker, from)};
  return entry->second.at;
}

uint64_t RecordFinder::FindCalendarRecord(uint64_t position) {
  const auto calendarEnd = FindMarker(kCalendarEnd, position);
  if (!calendarEnd) return 0;
  // A missing begin marker falls back to the calendar end. If both are missing they are equal,
  // which gives 0.
  const uint64_t event = FindMarker(kEventBegin, position).value_or(*calendarEnd);
  const uint64_t toDo = FindMarker(kToDoBegin, position).value_or(*calendarEnd);
  if (event == toDo) return 0;
  const bool isEvent = event < toDo;
  const uint64_t begin = std::min(event, toDo);
  const std::string_view endMarker = isEvent ? kEventEnd : kToDoEnd;
  const auto end = FindMarker(endMarker, position);
  // An end line that lies before the chosen begin does not close this record.
  if (!end || *end <= begin) return 0;
  // Example: position 100, VEVENT end marker at 400, marker size 14, gives 400 + 14 - 100 = 314.
  return *end + endMarker.size() - position;
}

uint64_t RecordFinder::Find(uint64_t position) {
  if (position >= fileSize_) return 0;
  uint64_t length = 0;
  if (kind_ == SERVICE_KIND_CALENDAR) {
    length = FindCalendarRecord(position);
  } else {
    const std::string_view marker = kind_ == SERVICE_KIND_CONTACTS ? kCardEnd : kNoteEnd;
    const auto end = FindMarker(marker, position);
    length = end ? *end + marker.size() - position : 0;
  }
  // A read error overrides any length found, so a partly read record is never reported.
  if (readFailed_) return 0;
  return length;
}

}  // namespace wirelet
