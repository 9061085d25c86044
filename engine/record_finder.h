// Finds the records of a multi-record vCard, vCalendar or vNote file so that
// each can be sent as an object of its own.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/local_file.h"

namespace wirelet {

inline constexpr std::string_view kCalendarHeader = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
inline constexpr std::string_view kCalendarTrailer = "END:VCALENDAR\r\n";

class RecordFinder {
 public:
  RecordFinder(LocalFile& file, int32_t kind, uint64_t fileSize) : file_(file), kind_(kind), fileSize_(fileSize) {}

  // Length of the record that starts at `position`: from there to the end of
  // its terminator line, so text before a record's BEGIN line travels with
  // it. 0 when no complete record follows, or on a read error (ReadFailed()).
  // Calendar records need the file's "END:VCALENDAR" still ahead.
  uint64_t Find(uint64_t position);
  bool ReadFailed() const { return readFailed_; }

 private:
  struct Found {
    uint64_t searchedFrom = 0;
    std::optional<uint64_t> at;
  };

  uint64_t FindCalendarRecord(uint64_t position);
  // First occurrence of `marker` at or after `from`. Results are remembered,
  // so walking through the file record by record reads it about once.
  std::optional<uint64_t> FindMarker(std::string_view marker, uint64_t from);
  std::optional<uint64_t> ScanFor(std::string_view marker, uint64_t from);

  LocalFile& file_;
  int32_t kind_;
  uint64_t fileSize_;
  bool readFailed_ = false;
  std::map<std::string, Found, std::less<>> found_;
};

}  // namespace wirelet
