#include <gtest/gtest.h>

#include <random>
#include <string>

#include "service/formats/envelope_reader.h"
#include "service/formats/envelope_writer.h"
#include "tests/support/case_name.h"

namespace tidewell::formats {
namespace {

std::string Write(std::optional<std::string_view> data, std::optional<std::string_view> name) {
  std::string out;
  EXPECT_TRUE(WriteEnvelope(data, name, out));
  return out;
}

EnvelopeStatus Read(std::string_view text, Envelope& envelope, const EnvelopeLimits& limits = {}) {
  MemoryByteSource source(text);
  LineReader reader(source, LineEnd::Strip);
  return ReadEnvelope(reader, envelope, limits);
}

TEST(EnvelopeWriterTest, ThreeByteFileGivesEightLines) {
  EXPECT_EQ(Write("\x01\x02\x03", "a.jpg"),
            "BEGIN:VNOTE\n"
            "VERSION:1.1\n"
            "SUMMARY:\n"
            "X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a.jpg\n"
            "X-PN-FILESIZE:3\n"
            "X-PN-INDEX:\n"
            "BODY;ENCODING=BASE64:AQID\n"
            "END:VNOTE\n");
}

TEST(EnvelopeWriterTest, NameIsUtf8QuotedPrintableOnOneLine) {
  const std::string text = Write("x", ".caf\xE9 \\b.mp3");
  EXPECT_NE(text.find("QUOTED-PRINTABLE:=2Ecaf=C3=A9 \\b.mp3\nX-PN-FILESIZE:1\n"), std::string::npos);
}

TEST(EnvelopeWriterTest, NameHoldingEndMarkerDoesNotEndTheEnvelope) {
  const std::string text = Write("abc", "xEND:VNOTE.txt");
  EXPECT_NE(text.find("QUOTED-PRINTABLE:xEND=3AVNOTE.txt\n"), std::string::npos);
  MemoryByteSource source(text);
  LineReader reader(source, LineEnd::Strip);
  Envelope envelope;
  ASSERT_EQ(ReadEnvelope(reader, envelope), EnvelopeStatus::Read);
  EXPECT_EQ(envelope.body, "abc");
  EXPECT_EQ(envelope.fileName, "xEND:VNOTE.txt");
}

TEST(EnvelopeWriterTest, OptionalLinesLeftOut) {
  EXPECT_EQ(Write("", "e"),
            "BEGIN:VNOTE\nVERSION:1.1\nSUMMARY:\n"
            "X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:e\n"
            "X-PN-INDEX:\nBODY;ENCODING=BASE64:\nEND:VNOTE\n");
  EXPECT_EQ(Write(std::nullopt, std::nullopt),
            "BEGIN:VNOTE\nVERSION:1.1\nSUMMARY:\nX-PN-INDEX:\nEND:VNOTE\n");
}

struct RoundTripCase {
  const char* name;
  size_t size;
};

class EnvelopeRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(EnvelopeRoundTripTest, ReadGivesBackBytesAndName) {
  std::mt19937 random(static_cast<unsigned>(GetParam().size));
  std::string data(GetParam().size, '\0');
  for (char& c : data) c = static_cast<char>(random());
  const std::string name = "Music\\B\xE9la (1).mp3";
  // Two envelopes back to back, as in a received object.
  const std::string text = Write(data, name) + Write("second", "2.txt");

  MemoryByteSource source(text);
  LineReader reader(source, LineEnd::Strip);
  Envelope envelope;
  ASSERT_EQ(ReadEnvelope(reader, envelope), EnvelopeStatus::Read);
  EXPECT_TRUE(envelope.body == data);
  EXPECT_EQ(envelope.fileName, "Music\\B\xC3\xA9la (1).mp3");  // Windows-1252 written, UTF-8 read
  EXPECT_EQ(envelope.summary, "");
  ASSERT_EQ(ReadEnvelope(reader, envelope), EnvelopeStatus::Read);
  EXPECT_EQ(envelope.body, "second");
  EXPECT_EQ(ReadEnvelope(reader, envelope), EnvelopeStatus::NoEnvelope);
}

INSTANTIATE_TEST_SUITE_P(Sizes, EnvelopeRoundTripTest,
                         testing::Values(RoundTripCase{"Empty", 0}, RoundTripCase{"One", 1},
                                         RoundTripCase{"Two", 2}, RoundTripCase{"Three", 3},
                                         RoundTripCase{"FiftySeven", 57},
                                         RoundTripCase{"FiftyEight", 58},
                                         RoundTripCase{"SeventySix", 76},
                                         RoundTripCase{"OneMebibyte", 1 << 20}),
                         test::CaseName());

struct ReadCase {
  const char* name;
  std::string text;
  EnvelopeStatus status;
  std::string body;
};

class EnvelopeReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(EnvelopeReadTest, Reads) {
  Envelope envelope;
  ASSERT_EQ(Read(GetParam().text, envelope), GetParam().status);
  if (GetParam().status == EnvelopeStatus::Read) {
    EXPECT_EQ(envelope.body, GetParam().body);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvelopeReadTest,
    testing::Values(
        ReadCase{"BodySplitOverLines",
                 "begin:vnote\nVERSION:1.1\nBODY;ENCODING=BASE64:YW\n Jj\nZA==\nEND:VNOTE\n",
                 EnvelopeStatus::Read, "abcd"},
        ReadCase{"QuotedPrintableBody",
                 "BEGIN:VNOTE\nVERSION:1.1\nBODY;ENCODING=QUOTED-PRINTABLE:a=3D=\nb\nEND:VNOTE\n",
                 EnvelopeStatus::Read, "a=b"},
        ReadCase{"EndMarkerAnywhereInLine",
                 "BEGIN:VNOTE\nVERSION:1.1\nX-END:VNOTE\nBODY;ENCODING=BASE64:YWJj\n",
                 EnvelopeStatus::Read, ""},
        ReadCase{"MissingVersionRejected",
                 "BEGIN:VNOTE\nBODY;ENCODING=BASE64:YWJj\nEND:VNOTE\n",
                 EnvelopeStatus::MissingVersion, ""},
        ReadCase{"BodyWithCharsetRejected",
                 "BEGIN:VNOTE\nVERSION:1.1\nBODY;CHARSET=UTF-8;ENCODING=BASE64:YWJj\nEND:VNOTE\n",
                 EnvelopeStatus::UnsupportedBody, ""},
        ReadCase{"PlainBodyRejected", "BEGIN:VNOTE\nVERSION:1.1\nBODY:abc\nEND:VNOTE\n",
                 EnvelopeStatus::UnsupportedBody, ""},
        ReadCase{"NoBegin", "VERSION:1.1\nEND:VNOTE\n", EnvelopeStatus::NoEnvelope, ""},
        ReadCase{"Unterminated", "BEGIN:VNOTE\nVERSION:1.1\nBODY;ENCODING=BASE64:YWJj\n",
                 EnvelopeStatus::Unterminated, ""},
        ReadCase{"SizeMatchesBody",
                 "BEGIN:VNOTE\nVERSION:1.1\nX-PN-FILESIZE:4\nBODY;ENCODING=BASE64:YWJjZA==\nEND:VNOTE\n",
                 EnvelopeStatus::Read, "abcd"},
        ReadCase{"BodyCutShortOfItsSize",
                 "BEGIN:VNOTE\nVERSION:1.1\nX-PN-FILESIZE:7\nBODY;ENCODING=BASE64:YWJjZA==\nEND:VNOTE\n",
                 EnvelopeStatus::DamagedBody, ""},
        ReadCase{"EmptyBodyOfAFileWithSize",
                 "BEGIN:VNOTE\nVERSION:1.1\nX-PN-FILESIZE:3\nBODY;ENCODING=BASE64:\nEND:VNOTE\n",
                 EnvelopeStatus::DamagedBody, ""},
        ReadCase{"SizeThatIsNoNumber",
                 "BEGIN:VNOTE\nVERSION:1.1\nX-PN-FILESIZE:3x\nBODY;ENCODING=BASE64:YWJj\nEND:VNOTE\n",
                 EnvelopeStatus::DamagedBody, ""},
        ReadCase{"Base64WithForeignSigns",
                 "BEGIN:VNOTE\nVERSION:1.1\nBODY;ENCODING=BASE64:YW*Jj\nEND:VNOTE\n", EnvelopeStatus::DamagedBody, ""},
        ReadCase{"Base64WithALoneLetter",
                 "BEGIN:VNOTE\nVERSION:1.1\nBODY;ENCODING=BASE64:YWJjZ\nEND:VNOTE\n", EnvelopeStatus::DamagedBody, ""},
        ReadCase{"Base64WithLettersAfterPadding",
                 "BEGIN:VNOTE\nVERSION:1.1\nBODY;ENCODING=BASE64:YQ==YWJj\nEND:VNOTE\n", EnvelopeStatus::DamagedBody, ""}),
    test::CaseName());

TEST(EnvelopeReadTest, KeepsSummaryAndNameAsTheHandsetsText) {
  Envelope envelope;
  ASSERT_EQ(Read("BEGIN:VNOTE\nVERSION:1.1\nSUMMARY;ENCODING=BASE64:w6k=\n"
                 "X-PN-FILENAME:Z\xC5\xBD\xE2\x82\xAC.txt\nEND:VNOTE\n",
                 envelope),
            EnvelopeStatus::Read);
  EXPECT_EQ(envelope.summary, "\xC3\xA9");
  EXPECT_EQ(envelope.fileName, "Z\xC5\xBD\xE2\x82\xAC.txt");
  EXPECT_TRUE(envelope.body.empty());
  // Bytes that are no UTF-8 are read as Windows-1252.
  ASSERT_EQ(Read("BEGIN:VNOTE\nVERSION:1.1\nX-PN-FILENAME:B\xE9la\x80\nEND:VNOTE\n", envelope), EnvelopeStatus::Read);
  EXPECT_EQ(envelope.fileName, "B\xC3\xA9la\xE2\x82\xAC");
}

// Names in any script come back exactly as they were written.
TEST(EnvelopeReadTest, Utf8NamesRoundTripUnchanged) {
  for (const std::string name : {"\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1.jpg", "\xE7\x9B\xB8\xE7\x89\x87.jpg",
                                 "\xF0\x9F\x99\x82.png", "\xD0\x9C\xD0\xB8\xD1\x80\\\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x82\xAC.txt"}) {
    std::string text;
    ASSERT_TRUE(WriteEnvelope("x", name, text));
    MemoryByteSource source(text);
    LineReader reader(source, LineEnd::Strip);
    Envelope envelope;
    ASSERT_EQ(ReadEnvelope(reader, envelope), EnvelopeStatus::Read) << name;
    EXPECT_EQ(envelope.fileName, name);
  }
}

// The media flow's name and summary buffers hold 520 bytes: longer values
// are cut to 519, and the body to its buffer's capacity minus one.
TEST(EnvelopeReadTest, CutsValuesToTheirBuffers) {
  const std::string longName(2000, 'n');
  Envelope envelope;
  ASSERT_EQ(Read("BEGIN:VNOTE\nVERSION:1.1\nSUMMARY:" + longName + "\nX-PN-FILENAME:" + longName +
                     "\nBODY;ENCODING=BASE64:YWJjZGVm\nEND:VNOTE\n",
                 envelope, EnvelopeLimits{4, 520, 520}),
            EnvelopeStatus::Read);
  EXPECT_EQ(envelope.summary->size(), 519u);
  EXPECT_EQ(envelope.fileName->size(), 519u);
  EXPECT_EQ(envelope.body, "abc");
  // A cut never splits a character: 519 bytes of two-byte letters keep 259.
  std::string greek;
  for (int i = 0; i < 300; ++i) greek += "\xCE\x94";
  ASSERT_EQ(Read("BEGIN:VNOTE\nVERSION:1.1\nX-PN-FILENAME:" + greek + "\nEND:VNOTE\n", envelope), EnvelopeStatus::Read);
  EXPECT_EQ(envelope.fileName, greek.substr(0, 518));
}

}  // namespace
}  // namespace tidewell::formats
