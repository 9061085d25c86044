#include "service/formats/record_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace tidewell::formats {
namespace {

bool Read(std::string_view input, std::string_view type, Record& record,
          const RecordNameLimits& limits = kContactNameLimits) {
  MemoryByteSource source(input);
  LineReader reader(source, LineEnd::Keep);
  return ReadRecord(reader, type, limits, record);
}

TEST(RecordReaderTest, CleansValuesForThePc) {
  Record record;
  ASSERT_TRUE(Read("junk:1\r\n"
                   "begin:vcard\r\n"
                   "VERSION:2.1\r\n"
                   "N;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;Ann=\r\n"
                   "a\r\n"
                   "FN;CHARSET=UTF-8:Ann M\xC3\xBCller\r\n"
                   "NOTE;ENCODING=BASE64:YSBiIGM=\r\n"
                   "TEL;CELL:123\r\n"
                   "END:VCARD\r\n"
                   "BEGIN:VCARD\r\n",
                   "VCARD", record));
  EXPECT_EQ(record.text,
            "begin:vcard\n"
            "VERSION:2.1\n"
            "N;CHARSET=ISO-8859-1:M\xFCller;Anna\n"
            "FN;CHARSET=ISO-8859-1:Ann M\xFCller\n"
            "NOTE:a b c\n"
            "TEL;CELL:123\n"
            "END:VCARD\n");
  EXPECT_EQ(record.names.fn, "Ann M\xFCller");
  EXPECT_EQ(record.names.n, "a b c");  // NOTE begins with N too; the last one counts
}

TEST(RecordReaderTest, KeepsMultilineValuesOnOneLine) {
  Record record;
  ASSERT_TRUE(Read("BEGIN:VCARD\nLABEL;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:Stra=C3=9Fe 1=0D=0A=\nBonn\n"
                   "END:VCARD\n",
                   "VCARD", record));
  EXPECT_EQ(record.text,
            "BEGIN:VCARD\nLABEL;CHARSET=ISO-8859-1;ENCODING=QUOTED-PRINTABLE:Stra=DFe 1=0D=0ABonn\n"
            "END:VCARD\n");
}

// A photo cannot travel on a text line: decoding it would cut the record
// apart at its line-feed bytes, so it stays encoded.
TEST(RecordReaderTest, KeepsBinaryBase64Encoded) {
  Record record;
  ASSERT_TRUE(Read("BEGIN:VCARD\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ\n CgoK\nEND:VCARD\n",
                   "VCARD", record));
  EXPECT_EQ(record.text,
            "BEGIN:VCARD\nPHOTO;ENCODING=BASE64;TYPE=JPEG:/9j/4AAQ CgoK\nEND:VCARD\n");
}

TEST(RecordReaderTest, CutsNamingValuesToTheirLimits) {
  Record record;
  const std::string summary(200, 's');
  ASSERT_TRUE(Read("BEGIN:VEVENT\nSUMMARY:" + summary + "\nDESCRIPTION:d\nEND:VEVENT\n", "VEVENT",
                   record, kCalendarNameLimits));
  EXPECT_EQ(record.names.summary, summary.substr(0, 90));
  EXPECT_EQ(record.names.description, "d");
  EXPECT_NE(record.text.find(summary), std::string::npos);  // the record itself is whole
}

TEST(RecordReaderTest, ReadsRecordsOneAfterAnother) {
  const std::string input =
      "BEGIN:VCALENDAR\nVERSION:1.0\nBEGIN:VEVENT\nSUMMARY:a\nEND:VEVENT\n"
      "BEGIN:VTODO\nSUMMARY:b\nEND:VTODO\nEND:VCALENDAR";
  MemoryByteSource source(input);
  LineReader reader(source, LineEnd::Keep);
  Record record;
  ASSERT_TRUE(ReadRecord(reader, "VEVENT", kCalendarNameLimits, record));
  EXPECT_EQ(record.text, "BEGIN:VEVENT\nSUMMARY:a\nEND:VEVENT\n");
  ASSERT_NE(reader.Peek(), nullptr);
  EXPECT_EQ(*reader.Peek(), "BEGIN:VTODO\n");
  ASSERT_TRUE(ReadRecord(reader, "VTODO", kCalendarNameLimits, record));
  EXPECT_EQ(record.names.summary, "b");
  EXPECT_FALSE(ReadRecord(reader, "VTODO", kCalendarNameLimits, record));
}

TEST(RecordReaderTest, EndLineWithoutFinalLineFeedEndsTheRecord) {
  Record record;
  ASSERT_TRUE(Read("BEGIN:VCARD\nFN:A\nEND:VCARD", "VCARD", record));
  EXPECT_EQ(record.text, "BEGIN:VCARD\nFN:A\nEND:VCARD\n");
}

TEST(RecordReaderTest, FailsWhenTheInputEndsInsideTheRecord) {
  Record record;
  EXPECT_FALSE(Read("BEGIN:VCARD\nFN:A\n", "VCARD", record));
  EXPECT_FALSE(Read("FN:A\n", "VCARD", record));
  EXPECT_FALSE(Read("BEGIN:VCARDX\nEND:VCARD\n", "VCARD", record));
}

}  // namespace
}  // namespace tidewell::formats
