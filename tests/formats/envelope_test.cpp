/*
 * Checks the envelope format. The writer builds a VNOTE text with a quoted-printable UTF-8 file
 * name and a Base64 body, either in memory or streamed from a ByteSource into a ByteSink. The
 * reader takes lines from a LineReader that strips line ends. It fills an Envelope, or it hands
 * the body in blocks to an EnvelopeBodySink while filling EnvelopeFields. The helper classes here
 * return short reads, fail after a set number of writes, or record how body blocks arrive. With
 * them the tests require the streamed and in-memory paths to give the same bytes and the same
 * verdicts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include "service/formats/base64_codec.h"
#include "service/formats/envelope_body_decoder.h"
#include "service/formats/envelope_reader.h"
#include "service/formats/envelope_writer.h"
#include "tests/support/case_name.h"

namespace tidewell::formats {
namespace {

// Records a non-fatal failure when the in-memory writer returns false, then returns whatever it
// wrote.
std::string Write(std::optional<std::string_view> data, std::optional<std::string_view> name) {
  std::string out;
  EXPECT_TRUE(WriteEnvelope(data, name, out));
  return out;
}

// The seed decides the bytes, so each call with the same arguments gives the same data.
std::string RandomBytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string data(size, '\0');
  for (char& c : data) c = static_cast<char>(random());
  return data;
}

// Hands out its bytes in pieces of a fixed odd size, as a file read would.
class ChunkedSource final : public ByteSource {
 public:
  // Passes reads on to a MemoryByteSource but caps each one at `chunk_` bytes, so callers must
  // cope with short reads.
  ChunkedSource(std::string_view bytes, size_t chunk) : bytes_(bytes), chunk_(chunk) {}
  size_t Read(char* buffer, size_t capacity) override { return inner_.Read(buffer, std::min(capacity, chunk_)); }

 private:
  std::string_view bytes_;
  size_t chunk_;
  // Built from `bytes_`, which works because `bytes_` is declared first and so is already set;
  // moving this member above it would read an unset view.
  MemoryByteSource inner_{bytes_};
};

class StringSink final : public ByteSink {
 public:
  // Refuses a write once `failAfter_` writes have been taken: 0 fails the first write, and
  // SIZE_MAX in effect never fails. A refused write appends nothing.
  bool Write(std::string_view bytes) override {
    if (failAfter_ == 0) return false;
    --failAfter_;
    text += bytes;
    return true;
  }
  std::string text;
  size_t failAfter_ = SIZE_MAX;  // writes taken before the sink fails
};

// Records how the body arrives.
class RecordingBodySink final : public EnvelopeBodySink {
 public:
  // Clears the body so only the last body's bytes remain, and keeps the name known at that moment
  // to show whether the name line came before the body.
  void BeginBody(const EnvelopeFields& fieldsSoFar) override {
    ++begun;
    nameAtBegin = fieldsSoFar.fileName;
    body.clear();
  }
  // Keeps the largest single block, so a test can check the bound on block size.
  void WriteBody(std::string_view bytes) override {
    largestBlock = std::max(largestBlock, bytes.size());
    body += bytes;
  }
  int begun = 0;
  std::optional<std::string> nameAtBegin;
  std::string body;
  size_t largestBlock = 0;
};

// Reads one envelope from a string, with line ends stripped and with the limits given or the
// defaults.
EnvelopeStatus Read(std::string_view text, Envelope& envelope, const EnvelopeLimits& limits = {}) {
  MemoryByteSource source(text);
  LineReader reader(source, LineEnd::Strip);
  return ReadEnvelope(reader, envelope, limits);
}

// The 3 bytes encode to "AQID". The name line and the size line appear because both values are
// given.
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
  // In the name, the leading '.' is escaped as =2E. The byte 0xE9 is read as Windows-1252 and
  // written as UTF-8, =C3=A9. Space and backslash stay literal, and the whole value stays on one
  // line.
  const std::string text = Write("x", ".caf\xE9 \\b.mp3");
  EXPECT_NE(text.find("QUOTED-PRINTABLE:=2Ecaf=C3=A9 \\b.mp3\nX-PN-FILESIZE:1\n"), std::string::npos);
}

TEST(EnvelopeWriterTest, NameHoldingEndMarkerDoesNotEndTheEnvelope) {
  // The colon is escaped as =3A, so the line never holds the end marker that the reader looks for
  // anywhere in a line.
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
  // Empty data drops the size line but keeps an empty BODY line. With no data and no name, the
  // name, size and body lines all go.
  EXPECT_EQ(Write("", "e"),
            "BEGIN:VNOTE\nVERSION:1.1\nSUMMARY:\n"
            "X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:e\n"
            "X-PN-INDEX:\nBODY;ENCODING=BASE64:\nEND:VNOTE\n");
  EXPECT_EQ(Write(std::nullopt, std::nullopt),
            "BEGIN:VNOTE\nVERSION:1.1\nSUMMARY:\nX-PN-INDEX:\nEND:VNOTE\n");
}

// The streamed envelope is the in-memory one, byte for byte, whatever the
// block boundaries.
TEST(EnvelopeWriterTest, StreamedEnvelopeIsTheSameBytes) {
  // 49151, 49152 and 49153 leave a final group needing one pad, none and two pads. 3 MiB + 1 needs
  // two. Chunks of 1000 and 65537 give reads that are smaller and larger than these sizes.
  for (const size_t size : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{49151}, size_t{49152},
                            size_t{49153}, size_t{(3 << 20) + 1}}) {
    for (const size_t chunk : {size_t{1000}, size_t{65537}}) {
      SCOPED_TRACE(std::to_string(size) + " bytes in chunks of " + std::to_string(chunk));
      // Seeding with the size gives each size its own data that is the same on every run.
      const std::string data = RandomBytes(size, static_cast<unsigned>(size));
      ChunkedSource source(data, chunk);
      StringSink sink;
      ASSERT_EQ(WriteEnvelope(source, data.size(), "Music\\B\xE9la.mp3", sink), EnvelopeWriteStatus::Written);
      // EXPECT_TRUE on == keeps gtest from printing multi-megabyte strings when this fails.
      EXPECT_TRUE(sink.text == Write(data, "Music\\B\xE9la.mp3"));
    }
  }
}

TEST(EnvelopeWriterTest, StreamedEnvelopeRefusesWhatItCannotStateTruly) {
  const std::string data = "abcdef";
  struct Case {
    const char* name;
    uint64_t declared;
    size_t sinkWrites;
    EnvelopeWriteStatus status;
  };
  // A declared size of 5 or 7 against the 6 real bytes gives SourceChanged. A size over
  // kMaxEnvelopeFileSize is refused as TooLarge. A sink allowing 0 writes fails at once, and one
  // allowing 1 write fails later, in the body as the case name says.
  for (const Case& c : {Case{"file grew", 5, SIZE_MAX, EnvelopeWriteStatus::SourceChanged},
                        Case{"file shrank", 7, SIZE_MAX, EnvelopeWriteStatus::SourceChanged},
                        Case{"too large", kMaxEnvelopeFileSize + 1, SIZE_MAX, EnvelopeWriteStatus::TooLarge},
                        Case{"sink fails at once", 6, 0, EnvelopeWriteStatus::SinkFailed},
                        Case{"sink fails in the body", 6, 1, EnvelopeWriteStatus::SinkFailed}}) {
    SCOPED_TRACE(c.name);
    MemoryByteSource source(data);
    StringSink sink;
    sink.failAfter_ = c.sinkWrites;
    EXPECT_EQ(WriteEnvelope(source, c.declared, "a.txt", sink), c.status);
    // TooLarge must be decided before any write, so nothing may reach the sink. Other failures may
    // leave partial output, so only their status is checked.
    if (c.status == EnvelopeWriteStatus::TooLarge) {
      EXPECT_TRUE(sink.text.empty());
    }
  }
}

// A body of several MiB reaches the sink in bounded blocks, Base64 groups
// split across physical lines, blocks and source reads alike.
TEST(EnvelopeStreamTest, LargeBodyArrivesWholeInBoundedBlocks) {
  // Two envelopes back to back, read through 4093-byte chunks, so reads fall across lines and
  // Base64 groups in many places.
  const std::string data = RandomBytes((5 << 20) + 2, 11);
  const std::string text = Write(data, "Video\\clip.mp4") + Write("second", "2.txt");
  ChunkedSource source(text, 4093);
  LineReader reader(source, LineEnd::Strip);
  RecordingBodySink sink;
  EnvelopeFields fields;
  // In the streaming form the body goes to the sink, and only the other fields go to `fields`.
  ASSERT_EQ(ReadEnvelope(reader, fields, sink), EnvelopeStatus::Read);
  EXPECT_EQ(sink.begun, 1);
  EXPECT_EQ(sink.nameAtBegin, "Video\\clip.mp4");  // the name came before the body
  EXPECT_TRUE(sink.body == data);
  // Every block handed to WriteBody fits the decoded size of kBodyBlockChars characters, however
  // large the file.
  EXPECT_LE(sink.largestBlock, Base64DecodedSizeBound(kBodyBlockChars));
  EXPECT_EQ(fields.fileName, "Video\\clip.mp4");
  ASSERT_EQ(ReadEnvelope(reader, fields, sink), EnvelopeStatus::Read);
  EXPECT_EQ(sink.body, "second");
  // Once both envelopes are used up, the reader reports NoEnvelope rather than an error.
  EXPECT_EQ(ReadEnvelope(reader, fields, sink), EnvelopeStatus::NoEnvelope);
}

// A value cut anywhere, even inside a Base64 group or a "=XX" escape,
// decodes to the same bytes with the same verdict.
TEST(EnvelopeStreamTest, DecoderGivesTheSameBytesWhereverTheValueIsCut) {
  struct Case {
    EnvelopeBodyDecoder::Encoding encoding;
    std::string value;
    std::string bytes;
    bool wellFormed;
  };
  using Encoding = EnvelopeBodyDecoder::Encoding;
  // Base64 skips CRLF, spaces and tabs and stays well formed. A lone trailing 'Z', a misplaced
  // pad, letters after padding, and a stray '*' all make the body malformed, though the good
  // groups around them are still emitted. In the quoted-printable case, =3D gives '=', =0D=0A
  // gives only "\n" in the expected bytes, and the trailing '=' adds nothing.
  for (const Case& c : {Case{Encoding::Base64, "YWJj\r\nZA==", "abcd", true},
                        Case{Encoding::Base64, "YWJjZ", "abc", false}, Case{Encoding::Base64, "YW=Jj", "", false},
                        Case{Encoding::Base64, "YW Jj\tZA==", "abcd", true},
                        Case{Encoding::Base64, "YQ==YWJjYWJj", "aabcabc", false},
                        Case{Encoding::Base64, "YWJjYWJj*ZA==", "abcabcd", false},
                        Case{Encoding::QuotedPrintable, "a=3Db=0D=0Ac=", "a=b\nc", true}}) {
    // The cut runs from 0 to the full length inclusive, so at each end one of the two feeds is
    // empty.
    for (size_t cut = 0; cut <= c.value.size(); ++cut) {
      SCOPED_TRACE(c.value + " cut at " + std::to_string(cut));
      StringSink sink;
      EnvelopeBodyDecoder decoder;
      decoder.Begin(c.encoding, sink);
      decoder.Feed(std::string_view(c.value).substr(0, cut));
      decoder.Feed(std::string_view(c.value).substr(cut));
      decoder.Finish();
      // For malformed Base64 the emitted bytes may depend on where the cut falls, so there only
      // the verdict and the count that matches the sink are checked.
      if (c.wellFormed || c.encoding == Encoding::QuotedPrintable) {
        EXPECT_EQ(sink.text, c.bytes);
      }
      EXPECT_EQ(decoder.DecodedSize(), sink.text.size());
      EXPECT_EQ(decoder.WellFormed(), c.wellFormed);
    }
  }
}

TEST(EnvelopeStreamTest, SecondBodyReplacesTheFirst) {
  // Two BODY lines in one envelope: the second, quoted-printable, replaces the first. The file
  // name line between them is already known when the second body begins.
  MemoryByteSource source("BEGIN:VNOTE\nVERSION:1.1\nBODY;ENCODING=BASE64:YWJj\nX-PN-FILENAME:b\n"
                          "BODY;ENCODING=QUOTED-PRINTABLE:x=3Dy\nEND:VNOTE\n");
  LineReader reader(source, LineEnd::Strip);
  RecordingBodySink sink;
  EnvelopeFields fields;
  ASSERT_EQ(ReadEnvelope(reader, fields, sink), EnvelopeStatus::Read);
  EXPECT_EQ(sink.begun, 2);
  EXPECT_EQ(sink.nameAtBegin, "b");
  EXPECT_EQ(sink.body, "x=y");
}

struct RoundTripCase {
  const char* name;
  size_t size;
};

class EnvelopeRoundTripTest : public testing::TestWithParam<RoundTripCase> {};

TEST_P(EnvelopeRoundTripTest, ReadGivesBackBytesAndName) {
  // Seeding with the size gives each row its own data that is the same on every run.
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
  // The name was written with byte 0xE9 and comes back as its UTF-8 form C3 A9.
  EXPECT_EQ(envelope.fileName, "Music\\B\xC3\xA9la (1).mp3");  // Windows-1252 written, UTF-8 read
  EXPECT_EQ(envelope.summary, "");
  ASSERT_EQ(ReadEnvelope(reader, envelope), EnvelopeStatus::Read);
  EXPECT_EQ(envelope.body, "second");
  EXPECT_EQ(ReadEnvelope(reader, envelope), EnvelopeStatus::NoEnvelope);
}

// 57 bytes encode to exactly 76 characters, 58 to 80 with padding, and 76 to 104; 1 MiB checks a
// large body read whole into memory.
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

// 300,000 bytes of 0x55 in Base64 (no padding), for bodies longer than a
// physical line.
std::string LongBase64() { return Base64Encode(std::string(300000, '\x55')); }

// The declared size lets the reader compare the decoded length against it.
std::string SizedEnvelope(const std::string& base64, size_t size) {
  return "BEGIN:VNOTE\nVERSION:1.1\nX-PN-FILESIZE:" + std::to_string(size) + "\nBODY;ENCODING=BASE64:" + base64 +
         "\nEND:VNOTE\n";
}

class EnvelopeReadTest : public testing::TestWithParam<ReadCase> {};

// The body is compared only when the row expects Read.
TEST_P(EnvelopeReadTest, Reads) {
  Envelope envelope;
  ASSERT_EQ(Read(GetParam().text, envelope), GetParam().status);
  if (GetParam().status == EnvelopeStatus::Read) {
    EXPECT_EQ(envelope.body, GetParam().body);
  }
}

// A lowercase "begin" is accepted, and a line starting with a space continues the body.
// "X-END:VNOTE" ends the envelope before its BODY line, so the body stays empty. A body shorter
// than its declared size, a size that is not a number, a stray '*', a lone letter, letters after
// padding, and a long body missing one group, cut inside a group, or damaged at offset 250001 all
// give DamagedBody. A soft line break that runs into END:VNOTE does too.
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
        ReadCase{"LineBreaksInsideGroups",
                 "BEGIN:VNOTE\nVERSION:1.1\nX-PN-FILESIZE:4\nBODY;ENCODING=BASE64:Y\r\nWJ\r\njZ\r\nA=\r\n=\r\nEND:VNOTE\n",
                 EnvelopeStatus::Read, "abcd"},
        ReadCase{"LongBodyWithItsSize", SizedEnvelope(LongBase64(), 300000), EnvelopeStatus::Read,
                 std::string(300000, '\x55')},
        ReadCase{"LongBodyCutShortByAGroup", SizedEnvelope(LongBase64().substr(4), 300000),
                 EnvelopeStatus::DamagedBody, ""},
        ReadCase{"LongBodyCutInsideAGroup", SizedEnvelope(LongBase64().substr(3), 300000),
                 EnvelopeStatus::DamagedBody, ""},
        ReadCase{"LongBodyDamagedFarIn", SizedEnvelope(std::string(LongBase64()).replace(250001, 1, "*"), 300000),
                 EnvelopeStatus::DamagedBody, ""},
        // The marker past the body's first line would end the envelope in the
        // middle of a body that has partly gone to its file.
        ReadCase{"EndMarkerInsideTheBody",
                 "BEGIN:VNOTE\nVERSION:1.1\nBODY;ENCODING=QUOTED-PRINTABLE:a=\nEND:VNOTE\n",
                 EnvelopeStatus::DamagedBody, ""},
        ReadCase{"Base64WithLettersAfterPadding",
                 "BEGIN:VNOTE\nVERSION:1.1\nBODY;ENCODING=BASE64:YQ==YWJj\nEND:VNOTE\n", EnvelopeStatus::DamagedBody, ""}),
    test::CaseName());

TEST(EnvelopeReadTest, KeepsSummaryAndNameAsTheHandsetsText) {
  Envelope envelope;
  // The summary "w6k=" decodes to C3 A9. The name's raw UTF-8, including U+017D and the euro sign,
  // is kept as it stands with no Windows-1252 conversion.
  ASSERT_EQ(Read("BEGIN:VNOTE\nVERSION:1.1\nSUMMARY;ENCODING=BASE64:w6k=\n"
                 "X-PN-FILENAME:Z\xC5\xBD\xE2\x82\xAC.txt\nEND:VNOTE\n",
                 envelope),
            EnvelopeStatus::Read);
  EXPECT_EQ(envelope.summary, "\xC3\xA9");
  EXPECT_EQ(envelope.fileName, "Z\xC5\xBD\xE2\x82\xAC.txt");
  EXPECT_TRUE(envelope.body.empty());
  // Bytes that are no UTF-8 are read as Windows-1252.
  ASSERT_EQ(Read("BEGIN:VNOTE\nVERSION:1.1\nX-PN-FILENAME:B\xE9la\x80\nEND:VNOTE\n", envelope), EnvelopeStatus::Read);
  // The lone bytes 0xE9 and 0x80 become the UTF-8 forms of é and €.
  EXPECT_EQ(envelope.fileName, "B\xC3\xA9la\xE2\x82\xAC");
}

// Names in any script come back exactly as they were written.
TEST(EnvelopeReadTest, Utf8NamesRoundTripUnchanged) {
  // Greek, CJK, emoji, and Cyrillic with curly quotes and a euro sign, none of which fit
  // Windows-1252, must come back byte for byte.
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
  // With limits of 4, 520 and 520, the body keeps 3 of its 6 decoded bytes, and the 2000-byte
  // summary and name each keep 519.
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
  // Here the default limits also cut this 600-byte name.
  ASSERT_EQ(Read("BEGIN:VNOTE\nVERSION:1.1\nX-PN-FILENAME:" + greek + "\nEND:VNOTE\n", envelope), EnvelopeStatus::Read);
  EXPECT_EQ(envelope.fileName, greek.substr(0, 518));
}

}  // namespace
}  // namespace tidewell::formats
