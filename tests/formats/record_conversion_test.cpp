/*
 * Tests ConvertRecordForSending using the fixed clock, so generated DUE values are predictable.
 * Contact lines go in framed by a vCard with "\r\n" ends and come out with "\n" ends. The cases
 * pin how each property is re-encoded, which record in the input is sent, when nothing is written,
 * and how calendar events are rewritten as to-dos when the kind asks for it.
 */
#include "service/formats/record_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"
#include "tests/formats/fixed_clock.h"

namespace tidewell::formats {
namespace {

std::string ConvertContact(const std::string& lines) {
  std::string out;
  // EXPECT_EQ rather than ASSERT, so on a wrong result the output is still returned and the
  // caller's comparison also reports what came out.
  EXPECT_EQ(ConvertRecordForSending("BEGIN:VCARD\r\n" + lines + "END:VCARD\r\n", kContactsRecordType, 1,
                                    FixedClock(), out),
            RecordConversionResult::Converted);
  return out;
}

struct LineCase {
  const char* name;
  std::string input;     // one or more source lines, "\r\n" ends
  std::string expected;  // as sent, "\n" ends
};

class SendLineTest : public testing::TestWithParam<LineCase> {};

TEST_P(SendLineTest, ConvertsLine) {
  EXPECT_EQ(ConvertContact(GetParam().input), "BEGIN:VCARD\n" + GetParam().expected + "END:VCARD\n");
}

// Text properties such as FN, N, NOTE, ADR, SUMMARY and DESCRIPTION come out as UTF-8
// quoted-printable. For example, the Windows-1252 byte 0xFC in "Müller" becomes "=C3=BC". A value
// that is already UTF-8, or marked with a charset other than ISO-8859-1 or UTF-8, is not converted
// again. An existing ENCODING stays first, with CHARSET appended after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendLineTest,
    testing::Values(
        LineCase{"TextInWindows1252", "FN:M\xFCller\r\n",
                 "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller\n"},
        LineCase{"QuotedPrintableDecodedAndEncodedAgain", "NOTE;ENCODING=QUOTED-PRINTABLE:a=3Db\r\n",
                 "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a=3Db\n"},
        LineCase{"FoldedQuotedPrintableJoined",
                 "NOTE;ENCODING=QUOTED-PRINTABLE:one =\r\ntwo =\r\nthree\r\n",
                 "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:one two three\n"},
        LineCase{"LineBreaksOfTextValueRemoved", "NOTE;ENCODING=QUOTED-PRINTABLE:a=0D=0Ab\r\n",
                 "NOTE;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:ab\n"},
        LineCase{"Latin1MarkedAsUtf8", "ADR;CHARSET=ISO-8859-1:;;Stra\xDF" "e\r\n",
                 "ADR;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:;;Stra=C3=9Fe\n"},
        LineCase{"OtherCharsetCopied", "N;CHARSET=SHIFT_JIS:\x83\x65\r\n", "N;CHARSET=SHIFT_JIS:\x83\x65\n"},
        LineCase{"Utf8CharsetOnlyEncoded", "FN;CHARSET=UTF-8:M\xC3\xBCller\r\n",
                 "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller\n"},
        LineCase{"ExistingEncodingKept", "N;ENCODING=BASE64:QQ==\r\n", "N;ENCODING=BASE64;CHARSET=UTF-8:QQ==\n"},
        // Already UTF-8 without CHARSET: marked, not converted a second time.
        LineCase{"Utf8WithoutCharsetNotConvertedAgain", "FN:M\xC3\xBCller\r\n",
                 "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller\n"},
        LineCase{"Windows1252ThatLooksLikeText", "FN:Andr\xE9 Cr\xE8me\r\n",
                 "FN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Andr=C3=A9 Cr=C3=A8me\n"},
        LineCase{"BodyEncodedAsBase64", "BODY:abc\r\n", "BODY;ENCODING=BASE64:YWJj\n"},
        LineCase{"PhotoCopiedUnchanged", "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/\r\n AAAA\r\n",
                 "PHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/ AAAA\n"},
        LineCase{"OtherPropertyCopied", "TEL;CELL:+49 1\r\n", "TEL;CELL:+49 1\n"},
        LineCase{"OtherQuotedPrintableDecoded", "ADR;ENCODING=QUOTED-PRINTABLE:;;a=3Db\r\n", "ADR:;;a=b\n"},
        // Decoded line breaks would split the label over lines the handset drops.
        LineCase{"MultilineValueStaysOnOneLine",
                 "LABEL;WORK;ENCODING=QUOTED-PRINTABLE:1 Main St=0D=0A=\r\nBaytown\r\n",
                 "LABEL;WORK;ENCODING=QUOTED-PRINTABLE:1 Main St=0D=0ABaytown\n"},
        LineCase{"DoubleCarriageReturnLineEnds", "TEL:1\r\r\n", "TEL:1\n"}),
    test::CaseName());

TEST(RecordConversionTest, SendsOnlyTheFirstRecord) {
  std::string out = "kept:";
  // The leading junk line is skipped and the lower-case begin line is accepted and kept as
  // written. Output is appended after "kept:" rather than replacing it, and the second record is
  // ignored.
  ASSERT_EQ(ConvertRecordForSending("x\r\nbegin:vcard\r\nFN:A\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN:B\r\nEND:VCARD\r\n",
                                    kContactsRecordType, 1, FixedClock(), out),
            RecordConversionResult::Converted);
  EXPECT_EQ(out, "kept:begin:vcard\nFN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:A\nEND:VCARD\n");
}

// A file whose last line has no line break is common; its record is sent.
TEST(RecordConversionTest, EndLineWithoutLineBreakAtEndOfFile) {
  std::string out;
  ASSERT_EQ(ConvertRecordForSending("BEGIN:VCARD\nTEL:1\nEND:VCARD", kContactsRecordType, 1, FixedClock(), out),
            RecordConversionResult::Converted);
  EXPECT_EQ(out, "BEGIN:VCARD\nTEL:1\nEND:VCARD\n");
}

TEST(RecordConversionTest, DoubleCarriageReturnsBeforeLineFeedAccepted) {
  std::string out;
  ASSERT_EQ(ConvertRecordForSending("BEGIN:VCARD\r\r\nTEL:1\r\r\nEND:VCARD\r\r\n", kContactsRecordType, 1,
                                    FixedClock(), out),
            RecordConversionResult::Converted);
  EXPECT_EQ(out, "BEGIN:VCARD\nTEL:1\nEND:VCARD\n");
}

TEST(RecordConversionTest, WritesNothingWithoutACompleteRecord) {
  std::string out;
  // EmptyType is reported for an empty record type even though the input would otherwise be
  // Unterminated. NoRecord means no BEGIN line was found, and Unterminated means there was no END
  // line. Across all three calls out stays empty.
  EXPECT_EQ(ConvertRecordForSending("BEGIN:VCARD\nFN:A\n", "", 1, FixedClock(), out),
            RecordConversionResult::EmptyType);
  EXPECT_EQ(ConvertRecordForSending("FN:A\n", kContactsRecordType, 1, FixedClock(), out),
            RecordConversionResult::NoRecord);
  EXPECT_EQ(ConvertRecordForSending("BEGIN:VCARD\nFN:A\n", kContactsRecordType, 1, FixedClock(), out),
            RecordConversionResult::Unterminated);
  EXPECT_EQ(out, "");
}

struct TodoCase {
  const char* name;
  // SERVICE_KIND_TODO renames each VEVENT to VTODO and adds a DUE line, while
  // SERVICE_KIND_CALENDAR leaves the event as it is.
  int kind;
  std::string eventLines;
  std::string expected;
};

class SendAsTodoTest : public testing::TestWithParam<TodoCase> {};

TEST_P(SendAsTodoTest, Converts) {
  const std::string source = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\nBEGIN:VEVENT\r\n" + GetParam().eventLines +
                             "END:VEVENT\r\nEND:VCALENDAR\r\n";
  std::string out;
  ASSERT_EQ(ConvertRecordForSending(source, kCalendarRecordType, GetParam().kind, FixedClock(), out),
            RecordConversionResult::Converted);
  EXPECT_EQ(out, "BEGIN:VCALENDAR\nVERSION:1.0\n" + GetParam().expected + "END:VCALENDAR\n");
}

// A DUE line goes just before END:VTODO. It copies the DTEND value when there is one, and
// otherwise uses the fixed clock's stamp 20040109T080500. DTSTART is never used for it, and an
// existing DUE line means no second one is added.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendAsTodoTest,
    testing::Values(
        TodoCase{"DueFromDtend", SERVICE_KIND_TODO, "DTSTART:20040110T100000\r\nDTEND:20040110T120000\r\n",
                 "BEGIN:VTODO\nDTSTART:20040110T100000\nDTEND:20040110T120000\n"
                 "DUE:20040110T120000\nEND:VTODO\n"},
        TodoCase{"DueFromClockWithoutDtend", SERVICE_KIND_TODO, "DTSTART:20040110T100000\r\n",
                 "BEGIN:VTODO\nDTSTART:20040110T100000\nDUE:20040109T080500\nEND:VTODO\n"},
        TodoCase{"ExistingDueKept", SERVICE_KIND_TODO, "DUE:20050101T000000\r\nDTEND:20040110T120000\r\n",
                 "BEGIN:VTODO\nDUE:20050101T000000\nDTEND:20040110T120000\nEND:VTODO\n"},
        // The due date takes the DTEND value, not its parameters.
        TodoCase{"DtendWithParameter", SERVICE_KIND_TODO, "DTEND;TZID=X:20040110T120000\r\n",
                 "BEGIN:VTODO\nDTEND;TZID=X:20040110T120000\nDUE:20040110T120000\nEND:VTODO\n"},
        TodoCase{"CalendarKindUnchanged", SERVICE_KIND_CALENDAR, "DTEND:20040110T120000\r\n",
                 "BEGIN:VEVENT\nDTEND:20040110T120000\nEND:VEVENT\n"},
        TodoCase{"SummaryAndDescriptionAsText", SERVICE_KIND_TODO, "SUMMARY:a\r\nDESCRIPTION:b\r\n",
                 "BEGIN:VTODO\nSUMMARY;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a\n"
                 "DESCRIPTION;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:b\nDUE:20040109T080500\nEND:VTODO\n"}),
    test::CaseName());

// The first event's DTEND value "1" is copied without any date check. It does not carry over, so
// the second event, which has no DTEND, falls back to the clock.
TEST(RecordConversionTest, EachEventGetsItsOwnDue) {
  std::string out;
  ASSERT_EQ(ConvertRecordForSending("BEGIN:VCALENDAR\nBEGIN:VEVENT\nDTEND:1\nEND:VEVENT\n"
                                    "BEGIN:VEVENT\nEND:VEVENT\nEND:VCALENDAR\n",
                                    kCalendarRecordType, SERVICE_KIND_TODO, FixedClock(), out),
            RecordConversionResult::Converted);
  EXPECT_EQ(out,
            "BEGIN:VCALENDAR\nBEGIN:VTODO\nDTEND:1\nDUE:1\nEND:VTODO\n"
            "BEGIN:VTODO\nDUE:20040109T080500\nEND:VTODO\nEND:VCALENDAR\n");
}

}  // namespace
}  // namespace tidewell::formats
