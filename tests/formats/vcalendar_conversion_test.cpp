/*
 * Tests ConvertTodoToEvent, which rewrites a calendar string in place from a to-do into an event
 * stamped by the clock it is given. It also tests FormatCalendarTime and SystemLocalTime.
 */
#include "service/formats/vcalendar_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/formats/fixed_clock.h"

namespace tidewell::formats {
namespace {

TEST(TodoToEventTest, TurnsTodoIntoEventStampedNow) {
  std::string calendar =
      "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VTODO\nSUMMARY:Buy milk\nDUE:\nCOMPLETED:\n"
      "DTSTART:20040101T100000\nEND:VTODO\n";
  ASSERT_TRUE(ConvertTodoToEvent(calendar, FixedClock()));
  // VTODO becomes VEVENT and the empty DUE and COMPLETED lines are dropped. A DTSTART for the
  // FixedClock time is added before END, even though a DTSTART already exists.
  EXPECT_EQ(calendar,
            "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nSUMMARY:Buy milk\n"
            "DTSTART:20040101T100000\nDTSTART:20040109T080500\nEND:VEVENT\n");
}

TEST(TodoToEventTest, KeepsDatesThatHaveValues) {
  std::string calendar = "X\nBEGIN:VTODO\nDUE:20040110T120000\nDUE:\nDUE:\nEND:VTODO\n";
  ASSERT_TRUE(ConvertTodoToEvent(calendar, FixedClock()));
  // Only the empty DUE lines go; the dated DUE stays, and the X line before BEGIN:VTODO is left
  // alone.
  EXPECT_EQ(calendar, "X\nBEGIN:VEVENT\nDUE:20040110T120000\nDTSTART:20040109T080500\nEND:VEVENT\n");
}

TEST(TodoToEventTest, FailsWithoutTodoBeginOrEnd) {
  std::string noEnd = "X\nBEGIN:VTODO\nSUMMARY:a\n";
  EXPECT_FALSE(ConvertTodoToEvent(noEnd, FixedClock()));
  // An END:VTODO with no matching BEGIN:VTODO fails as well.
  std::string noBegin = "X\nBEGIN:VEVENT\nEND:VTODO\n";
  EXPECT_FALSE(ConvertTodoToEvent(noBegin, FixedClock()));
}

TEST(LocalClockTest, FormatsMinutesWithZeroSeconds) {
  // LocalTime carries no seconds, so they are written as 00 in the 15-character yyyymmddThhmmss
  // form.
  EXPECT_EQ(FormatCalendarTime(LocalTime{2026, 12, 31, 23, 59}), "20261231T235900");
  // Against the real clock only the shape can be checked: a plausible year and the 15-character
  // length.
  const LocalTime now = SystemLocalTime();
  EXPECT_GE(now.year, 2020);
  EXPECT_EQ(FormatCalendarTime(now).size(), 15u);
}

}  // namespace
}  // namespace tidewell::formats
