// GET and PUT of the store's objects: packet sizes, the list and envelope
// objects, information objects, and where PUT objects land.
#include <openssl/evp.h>

#include "tests/emulator/emulator_fixture.h"

namespace emulator_test {
namespace {

// Checks GET and PUT against the emulator through the hand-built test client. Each test writes
// store files and sets config_ before Start, then connects with ConnectBare. It then compares the
// answers, the files left in the store, and the emulator's own record of stored objects and
// requests. Pattern gives a repeatable letter string of any length for bodies. DecodeQp and
// Property pull values out of the vNote records that the list and envelope objects return. Two
// parameterised suites run one check each over packet limits and over information, absent and
// refused object names.
std::string Pattern(std::size_t size) {
  std::string text;
  for (std::size_t i = 0; i < size; ++i) text.push_back(static_cast<char>('A' + (i * 7 + i / 26) % 26));
  return text;
}

// Joins quoted-printable soft breaks and decodes "=XX" (test's own decoder).
std::string DecodeQp(const std::string& text) {
  std::string out;
  // An "=" before CRLF is a soft break and all three characters are dropped; any other "=" takes
  // the next two characters as hex, so "a=20b" becomes "a b".
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '=' && i + 2 < text.size() && text[i + 1] == '\r' && text[i + 2] == '\n') {
      i += 2;
    } else if (text[i] == '=' && i + 2 < text.size()) {
      out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

// The value of property `name` in `record` (up to the CRLF that has no "=" before it).
std::string Property(const std::string& record, const std::string& name) {
  // The name must follow a CRLF, so a property on the record's first line is never found;
  // "<absent>" makes a missing one show plainly in failure output.
  const auto start = record.find("\r\n" + name);
  if (start == std::string::npos) return "<absent>";
  const auto colon = record.find(':', start);
  std::size_t end = colon;
  // Starting at the colon, skips every CRLF preceded by "=", so a folded value comes back whole
  // with its soft breaks, ready for DecodeQp: ":ab=\r\ncd\r\n" yields "ab=\r\ncd".
  do {
    end = record.find("\r\n", end + 1);
  } while (end != std::string::npos && record[end - 1] == '=');
  return record.substr(colon + 1, end - colon - 1);
}

// handsetMax becomes the emulator's maxPacket and clientMax the maximum sent in CONNECT;
// objectSize must stay below 65536, since the expected Length value fills only its low two bytes.
struct PacketCase {
  const char* name;
  uint16_t handsetMax;
  uint16_t clientMax;
  std::size_t objectSize;
};

class GetPacketTest : public EmulatorTest, public ::testing::WithParamInterface<PacketCase> {};

TEST_P(GetPacketTest, ObjectArrivesWhole_InPacketsWithinBothLimits) {
  const PacketCase& c = GetParam();
  config_.maxPacket = c.handsetMax;
  const std::string object = Pattern(c.objectSize);
  WriteStoreFile("telecom/pb.vcf", object);
  Start();
  ConnectBare(c.clientMax);

  std::string body;
  const auto answers = client_->GetAll("telecom/pb.vcf", body);
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(body, object);
  // The emulator may not exceed the smaller of the two limits, so 1024 against 0xFFFF means
  // 1024-byte packets.
  const std::size_t limit = std::min(c.handsetMax, c.clientMax);
  const Header* length = answers.front().Find(0xC3);
  ASSERT_NE(length, nullptr);
  // 10000 is 0x2710, so the Length header must read 00 00 27 10.
  EXPECT_EQ(length->value, (Bytes{0, 0, static_cast<uint8_t>(c.objectSize >> 8), static_cast<uint8_t>(c.objectSize)}));
  for (std::size_t i = 0; i < answers.size(); ++i) {
    const bool last = i + 1 == answers.size();
    EXPECT_EQ(answers[i].code, last ? 0xA0 : 0x90) << "answer " << i;
    EXPECT_NE(answers[i].Find(last ? 0x49 : 0x48), nullptr) << "answer " << i;
    EXPECT_LE(answers[i].raw.size(), limit) << "answer " << i;
    if (!last) {
      EXPECT_EQ(answers[i].raw.size(), limit) << "every packet but the last is full";
    }
  }
  // Every case needs more than one packet, so a second answer exists: 10000 over 1024, 5000 over
  // 300, 700 over 40.
  EXPECT_EQ(answers.front().Find(0xC3) != nullptr && answers.size() > 1 && answers[1].Find(0xC3) == nullptr, true)
      << "Length only in the first answer";
}

INSTANTIATE_TEST_SUITE_P(Limits, GetPacketTest,
                         ::testing::Values(PacketCase{"handset_1024", 1024, 0xFFFF, 10000},
                                           PacketCase{"client_300", 0xFFFF, 300, 5000},
                                           PacketCase{"tiny_40", 40, 0xFFFF, 700}),
                         [](const auto& row) { return std::string(row.param.name); });

using ObjectTest = EmulatorTest;

TEST_F(ObjectTest, PutOverThreePackets_IsAppendedToTheContacts) {
  WriteStoreFile("telecom/pb.vcf", "BEGIN:VCARD\r\nN:Old\r\nEND:VCARD\r\n");
  Start();
  ConnectBare();
  const std::string parts[] = {"BEGIN:VCARD\r\n", "N:New\r\n", "END:VCARD\r\n"};
  // 0x02 is PUT without the final bit, so the emulator answers 0x90 and waits; 0x82 on the last
  // packet completes the object.
  auto a1 = client_->Exchange(Request(0x02).Name("pb.vcf").Body(parts[0], false).Finish());
  auto a2 = client_->Exchange(Request(0x02).Body(parts[1], false).Finish());
  auto a3 = client_->Exchange(Request(0x82).Body(parts[2], true).Finish());
  ASSERT_TRUE(a1 && a2 && a3);
  EXPECT_EQ(a1->code, 0x90);
  EXPECT_EQ(a2->code, 0x90);
  EXPECT_EQ(a3->code, 0xA0);
  EXPECT_EQ(a3->length, 3);

  // StoredObjects holds the three bodies joined, while the file keeps the old card and gains the
  // new one after it.
  const auto stored = emulator_.StoredObjects();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "pb.vcf");
  EXPECT_EQ(std::string(stored[0].bytes.begin(), stored[0].bytes.end()), parts[0] + parts[1] + parts[2]);
  EXPECT_EQ(ReadStoreFile("telecom/pb.vcf"), "BEGIN:VCARD\r\nN:Old\r\nEND:VCARD\r\n" + parts[0] + parts[1] + parts[2]);

  const auto requests = emulator_.Requests();
  // The three PUTs sit at indexes 1 to 3, after the one earlier request.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].name, "pb.vcf");
  EXPECT_EQ(requests[1].bodyBytes, parts[0].size());
  EXPECT_TRUE(requests[3].final);
  EXPECT_TRUE(requests[3].hasEndOfBody);
  // 3 packet prefix bytes, 3 End of Body prefix bytes and the 11 bytes of "END:VCARD\r\n" make 17.
  EXPECT_EQ(requests[3].packetLength, 3 + 3 + parts[2].size());
}

// The line discipline must not touch a byte: CR, LF, ^C, XON/XOFF, DEL ...
TEST_F(ObjectTest, EveryByteValue_CrossesThePtyUnchangedBothWays) {
  std::string all;
  // All 256 values are first served by GET from a stored file, then sent back as a PUT body
  // written to telecom/raw.bin.
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  WriteStoreFile("telecom/pn_mi.vnt", all);
  Start();
  ConnectBare();
  std::string body;
  client_->GetAll("telecom/pn_mi.vnt", body);
  EXPECT_EQ(body, all);

  Bytes value(all.begin(), all.end());
  auto answer = client_->Exchange(Request(0x82).Name("telecom/raw.bin").Raw(0x49, value).Finish());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, 0xA0);
  EXPECT_EQ(ReadStoreFile("telecom/raw.bin"), all);
}

TEST_F(ObjectTest, Abort_EndsTheGetAndDropsThePut) {
  WriteStoreFile("telecom/pb.vcf", std::string(5000, 'v'));
  // 5000 bytes cannot fit in 1000-byte packets, so the first GET answer is 0x90 and the GET stays
  // open for the abort.
  config_.maxPacket = 1000;
  Start();
  ConnectBare();
  auto first = client_->Exchange(Request(0x83).Name("telecom/pb.vcf").Finish());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->code, 0x90);
  auto abort = client_->Exchange(Request(0xFF).Finish());
  ASSERT_TRUE(abort);
  EXPECT_EQ(Hex(abort->raw), "A0 00 03");
  // A bare GET with no Name would continue an open GET; after the abort it is refused.
  auto after = client_->Exchange(Request(0x83).Finish());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->code, 0xC0) << "no GET is left to continue";

  auto put = client_->Exchange(Request(0x02).Name("cal.vcs").Body("BEGIN:VCALENDAR\r\n", false).Finish());
  ASSERT_TRUE(put);
  EXPECT_EQ(put->code, 0x90);
  // Aborting a PUT before its final packet must leave no record and no file.
  ASSERT_TRUE(client_->Exchange(Request(0xFF).Finish()));
  EXPECT_TRUE(emulator_.StoredObjects().empty());
  EXPECT_FALSE(fs::exists(store_ / "telecom/cal.vcs"));
}

TEST_F(ObjectTest, PutCalendars_JoinTheOneStoredCalendar) {
  const std::string header = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
  const std::string trailer = "END:VCALENDAR\r\n";
  const std::string meeting = "BEGIN:VEVENT\r\nSUMMARY:Meeting\r\nEND:VEVENT\r\n";
  const std::string task = "BEGIN:VTODO\r\nSUMMARY:Task\r\nEND:VTODO\r\n";
  const std::string lunch = "BEGIN:VEVENT\r\nSUMMARY:Lunch\r\nEND:VEVENT";  // no line break at the end
  Start();
  ConnectBare();
  // The last record of a restore arrives with the trailer twice; an
  // unfinished record is not a record.
  const std::string sent[] = {header + meeting + trailer + trailer,
                              header + "PRODID:other\r\n" + task + trailer,
                              header + lunch + "\r\nBEGIN:VTODO\r\nSUMMARY:Half\r\n"};
  // All three go to one name. The stored calendar keeps one header and one trailer, drops the
  // doubled trailer, the other PRODID line and the unfinished to-do, and ends Lunch with a CRLF,
  // giving three records.
  for (const auto& object : sent) {
    auto answer = client_->Exchange(Request(0x82).Name("cal.vcs").Body(object, true).Finish());
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->code, 0xA0);
  }
  const auto stored = emulator_.StoredObjects();
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(std::string(stored[0].bytes.begin(), stored[0].bytes.end()), sent[0]) << "recorded as sent";

  std::string calendar;
  client_->GetAll("telecom/cal.vcs", calendar);
  EXPECT_EQ(calendar, header + meeting + task + lunch + "\r\n" + trailer);
  std::string info;
  client_->GetAll("telecom/cal/info.log", info);
  EXPECT_EQ(info, "Total-Records:3\r\n");
}

TEST_F(ObjectTest, PutPacketLongerThanTheAnnouncedMaximum_IsRefused) {
  config_.maxPacket = 100;
  Start();
  ConnectBare();
  // 3 packet bytes plus 17 Name bytes plus 3 End of Body prefix bytes leave 77 body bytes for
  // exactly 100; one more byte makes 101.
  const std::string fits(100 - 3 - 17 - 3, 'a');  // packet, Name "pb.vcf", End of Body
  auto tooLong = client_->Exchange(Request(0x82).Name("pb.vcf").Body(fits + "b", true).Finish());
  ASSERT_TRUE(tooLong);
  EXPECT_EQ(tooLong->code, 0xC0);
  auto exact = client_->Exchange(Request(0x82).Name("pb.vcf").Body(fits, true).Finish());
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->code, 0xA0);
  // The refused packet wrote nothing, so the file holds only the exact one.
  EXPECT_EQ(ReadStoreFile("telecom/pb.vcf"), fits);
}

TEST_F(ObjectTest, PutOfAMediaBundle_UnpacksEachEnvelopeIntoItsFolder) {
  Start();
  ConnectBare();
  const std::string bundle =
      "BEGIN:VNOTE\r\nVERSION:1.1\r\nSUMMARY:\r\n"
      "X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:a=20b.jpg\r\nX-PN-FILESIZE:3\r\nX-PN-INDEX:\r\n"
      "BODY;ENCODING=BASE64:YWJj\r\nEND:VNOTE\r\n"
      "BEGIN:VNOTE\r\nVERSION:1.1\r\nSUMMARY:\r\n"
      "X-PN-FILENAME;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:trips\\..\\=2E=2E\r\nX-PN-INDEX:\r\n"
      "BODY;ENCODING=BASE64:\r\nEND:VNOTE\r\n";
  auto answer = client_->Exchange(Request(0x82).Name("pn_im.vnt").Body(bundle, true).Finish());
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->code, 0xA0);
  // The first envelope's quoted-printable name and base64 body become a file inside pn_im.
  EXPECT_EQ(ReadStoreFile("telecom/pn_im/a b.jpg"), "abc");
  // A name that would climb out of the folder is replaced, not followed.
  EXPECT_TRUE(fs::exists(store_ / "telecom/pn_im/unnamed-2"));
  // The bundle is unpacked, not kept under its own name.
  EXPECT_FALSE(fs::exists(store_ / "telecom/pn_im.vnt"));
}

TEST_F(ObjectTest, PutNamesLeavingTheStore_AreRefusedAndNothingIsWritten) {
  Start();
  ConnectBare();
  // A parent step, a climb from inside telecom, an absolute path and an empty name are each
  // refused.
  for (const char* name : {"../escape.txt", "telecom/../../escape.txt", "/tmp/escape.txt", ""}) {
    auto answer = client_->Exchange(Request(0x82).Name(name).Body("x", true).Finish());
    ASSERT_TRUE(answer) << name;
    EXPECT_EQ(answer->code, 0xC0) << name;
  }
  EXPECT_FALSE(fs::exists(store_.parent_path() / "escape.txt"));
  EXPECT_TRUE(emulator_.StoredObjects().empty());
}

TEST_F(ObjectTest, MediaFolder_ServesListRecordsAndOneEnvelopePerFile) {
  const std::string longName = "\xCE\xA9mega and a rather long file name that needs folding.3gp";
  // The length 9 is given because the data starts with a zero byte that would otherwise end the
  // literal.
  WriteStoreFile("telecom/pn_vi/clip one.mp4", std::string("\x00\x01\xFF\x80video", 9));
  WriteStoreFile("telecom/pn_vi/" + longName, "zz");
  WriteStoreFile("telecom/pn_vi/.hidden", "not media");
  Start();
  ConnectBare();

  std::string list;
  client_->GetAll("telecom/pn_vi_p.vnt", list);
  // Searching from 1 skips the record at the start, so second marks where the second record
  // begins.
  const auto second = list.find("BEGIN:VNOTE", 1);
  ASSERT_NE(second, std::string::npos) << list;
  EXPECT_EQ(list.find("BEGIN:VNOTE", second + 1), std::string::npos) << "hidden files are not listed";
  const std::string record1 = list.substr(0, second);
  const std::string record2 = list.substr(second);
  EXPECT_EQ(DecodeQp(Property(record1, "X-PN-FILENAME")), "clip one.mp4");
  EXPECT_EQ(Property(record1, "SUMMARY"), "clip one");
  EXPECT_EQ(Property(record1, "X-PN-INDEX"), "1");
  // The title list line keeps this order and is read as title:name:index.
  EXPECT_LT(record1.find("\r\nSUMMARY"), record1.find("\r\nX-PN-FILENAME"));
  EXPECT_LT(record1.find("\r\nX-PN-FILENAME"), record1.find("\r\nX-PN-INDEX"));
  EXPECT_NE(record2.find("=\r\n"), std::string::npos) << "a long name is folded with soft breaks";
  EXPECT_EQ(DecodeQp(Property(record2, "X-PN-FILENAME")), longName);
  EXPECT_EQ(Property(record2, "X-PN-INDEX"), "2");
  for (const auto& line : {record1, record2}) {
    // Each line up to its CRLF, soft-broken ones included, must keep to 76 characters.
    for (std::size_t at = 0, end; (end = line.find("\r\n", at)) != std::string::npos; at = end + 2) {
      EXPECT_LE(end - at, 76u) << line.substr(at, end - at);
    }
  }

  std::string envelope;
  client_->GetAll("telecom/pn_vi/1.vnt", envelope);
  EXPECT_EQ(envelope.rfind("BEGIN:VNOTE\r\nVERSION:1.1\r\n", 0), 0u) << envelope;
  EXPECT_EQ(Property(envelope, "X-PN-FILESIZE"), "9");
  const std::string base64 = Property(envelope, "BODY");
  // EVP_DecodeBlock also counts bytes for any padding, so only the first 9 of at least 9 decoded
  // bytes are compared.
  std::vector<unsigned char> decoded(base64.size());
  const int size = EVP_DecodeBlock(decoded.data(), reinterpret_cast<const unsigned char*>(base64.data()),
                                   static_cast<int>(base64.size()));
  ASSERT_GE(size, 9);
  EXPECT_EQ(std::string(decoded.begin(), decoded.begin() + 9), std::string("\x00\x01\xFF\x80video", 9));
  // 11 is the length of "END:VNOTE\r\n".
  EXPECT_EQ(envelope.substr(envelope.size() - 11), "END:VNOTE\r\n");

  std::string unused;
  // Only two files are listed, so a third envelope is not found.
  EXPECT_EQ(client_->GetAll("telecom/pn_vi/3.vnt", unused).back().code, 0xC4);
}

struct NamedObjectCase {
  const char* label;
  std::string name;
  uint8_t code;
  std::string body;
  // Whether the single answer carries the 0xC3 Length header.
  bool withLength;
};

class NamedObjectTest : public EmulatorTest, public ::testing::WithParamInterface<NamedObjectCase> {};

TEST_P(NamedObjectTest, ServesInformationAndMissingObjects) {
  const NamedObjectCase& c = GetParam();
  // Three cards give 3 and one event plus one to-do give 2, while pn_au's own info.log claims 7
  // although the folder holds one media file.
  WriteStoreFile("telecom/pb.vcf",
                 "BEGIN:VCARD\r\nEND:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\nBEGIN:VCARD\r\nEND:VCARD\r\n");
  WriteStoreFile("telecom/cal.vcs",
                 "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nEND:VEVENT\r\nBEGIN:VTODO\r\nEND:VTODO\r\nEND:VCALENDAR\r\n");
  WriteStoreFile("telecom/pn_au/a.mp3", "a");
  WriteStoreFile("telecom/pn_au/info.log", "Total-Records:7\r\n");
  Start();
  ConnectBare();
  std::string body;
  // Every object here is small, so each case must finish in one answer.
  const auto answers = client_->GetAll(c.name, body);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].code, c.code);
  EXPECT_EQ(body, c.body);
  EXPECT_EQ(answers[0].Find(0xC3) != nullptr, c.withLength);
}

// Counts: three vCards; one event plus one to-do; an info.log file wins.
INSTANTIATE_TEST_SUITE_P(
    Names, NamedObjectTest,
    ::testing::Values(NamedObjectCase{"contacts_info", "telecom/pb/info.log", 0xA0, "Total-Records:3\r\n", true},
                      NamedObjectCase{"calendar_info", "telecom/cal/info.log", 0xA0, "Total-Records:2\r\n", true},
                      NamedObjectCase{"info_file", "telecom/pn_au/info.log", 0xA0, "Total-Records:7\r\n", true},
                      NamedObjectCase{"absent_store_info", "telecom/pn_dld_vid/info.log", 0xA0, "Total-Records:0\r\n", true},
                      NamedObjectCase{"absent_store", "telecom/pn_cvid.vnt", 0xA0, "", true},
                      NamedObjectCase{"not_in_catalogue", "misc/nothing.txt", 0xC4, "", false},
                      NamedObjectCase{"climbing_out", "telecom/../../etc/passwd", 0xC0, "", false}),
    [](const auto& row) { return std::string(row.param.label); });

}  // namespace
}  // namespace emulator_test
