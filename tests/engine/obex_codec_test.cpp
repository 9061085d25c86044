#include "engine/obex_codec.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

#include "tests/engine/test_packets.h"

namespace wirelet {
namespace {

using test::Bytes;

TEST(HeaderSizeTest, EncodedSizesFollowTheIdentifiersTopBits) {
  const uint8_t body[100] = {};
  const uint8_t four[4] = {};
  EXPECT_EQ(HeaderListSize(std::vector<HeaderEntry>{{header::kConnectionId, 4, four}}), 5u);
  EXPECT_EQ(HeaderListSize(std::vector<HeaderEntry>{{header::kBody, 100, body}}), 103u);
  EXPECT_EQ(HeaderListSize(std::vector<HeaderEntry>{{0x97, 1, four}}), 2u);  // one-byte header
  EXPECT_EQ(HeaderListSize(std::vector<HeaderEntry>{{header::kConnectionId, 4, four}, {header::kBody, 100, body}}),
            108u);
}

struct NameCase {
  const char* name;
  std::string objectName;
  Bytes header;  // the whole Name header on the wire
};

class NameToUtf16Test : public testing::TestWithParam<NameCase> {};

TEST_P(NameToUtf16Test, BuildsTheNameHeader) {
  Request request(opcode::kGetFinal);
  request.AddBytes(header::kName, NameToUtf16(GetParam().objectName));
  const auto packet = request.Finish();
  EXPECT_EQ(Bytes(packet.begin() + 3, packet.end()), GetParam().header);
}

Bytes NameOf(size_t length) { return test::NameHeader(std::string(length, 'a')); }

INSTANTIATE_TEST_SUITE_P(
    Names, NameToUtf16Test,
    testing::Values(
        // An empty name has no value bytes: 01 00 03.
        NameCase{"Empty", "", {0x01, 0x00, 0x03}},
        // 14 characters as UTF-16BE plus the terminator: 33 bytes in all.
        NameCase{"CatalogueName",
                 "telecom/pb.vcf",
                 {0x01, 0x00, 0x21, 0, 't', 0, 'e', 0, 'l', 0, 'e', 0, 'c', 0, 'o', 0, 'm', 0, '/', 0, 'p',
                  0,    'b',  0,    '.', 0, 'v', 0, 'c', 0, 'f', 0, 0}},
        NameCase{"LongestThatFits", std::string(63, 'a'), NameOf(63)},
        // 64 bytes need 130 bytes of UTF-16: too long, no value bytes.
        NameCase{"TooLong", std::string(64, 'a'), {0x01, 0x00, 0x03}},
        // Bytes that are no UTF-8 are Windows-1252: 0x80 is the euro sign, 0xE9 e-acute.
        NameCase{"Windows1252", "\x80\xE9", {0x01, 0x00, 0x09, 0x20, 0xAC, 0x00, 0xE9, 0x00, 0x00}},
        // UTF-8 names keep every character; above U+FFFF as a surrogate pair.
        NameCase{"GreekUtf8", "\xCE\x94\xCE\xAD", {0x01, 0x00, 0x09, 0x03, 0x94, 0x03, 0xAD, 0x00, 0x00}},
        NameCase{"ChineseUtf8", "\xE7\x9B\xB8\xE7\x89\x87", {0x01, 0x00, 0x09, 0x76, 0xF8, 0x72, 0x47, 0x00, 0x00}},
        NameCase{"EmojiAsSurrogatePair", "\xF0\x9F\x99\x82", {0x01, 0x00, 0x09, 0xD8, 0x3D, 0xDE, 0x42, 0x00, 0x00}},
        // The limit counts UTF-16 units: 63 two-byte Greek letters still fit.
        NameCase{"LongestGreekThatFits", [] {
                   std::string name;
                   for (int i = 0; i < 63; ++i) name += "\xCE\x94";
                   return name;
                 }(), [] {
                   Bytes header{0x01, 0x00, 0x83};
                   for (int i = 0; i < 63; ++i) header.insert(header.end(), {0x03, 0x94});
                   header.insert(header.end(), {0x00, 0x00});
                   return header;
                 }()}),
    tidewell::test::CaseName());

TEST(ParseHeadersTest, ReadsEveryFormAndStopsAfterTen) {
  Bytes area = test::Concat({test::BytesHeader(header::kBody, test::TextBytes("abc")),
                             test::U32Header(header::kLength, 0x01020304), {0x97, 0x55}});
  for (int i = 0; i < 8; ++i) area.insert(area.end(), {header::kEndOfBody, 0x00, 0x03});
  HeaderList list;
  ASSERT_TRUE(ParseHeaders(area, list));
  ASSERT_EQ(list.Count(), 10u);  // 11 headers on the wire
  EXPECT_EQ(list.begin()[0].id, header::kBody);
  EXPECT_EQ(list.begin()[0].length, 3);
  EXPECT_EQ(list.begin()[1].U32(), 0x01020304u);
  EXPECT_EQ(list.begin()[2].length, 1);
  EXPECT_EQ(list.begin()[2].value[0], 0x55);
}

TEST(ParseHeadersTest, EleventhHeaderIsNotReadAtAll) {
  // Ten good headers, then one whose length field is malformed: reading it
  // would refuse the whole area, so the parser must stop before it.
  Bytes area;
  for (int i = 0; i < 10; ++i) area.insert(area.end(), {header::kEndOfBody, 0x00, 0x03});
  area.insert(area.end(), {header::kBody, 0x00, 0x01});
  HeaderList list;
  ASSERT_TRUE(ParseHeaders(area, list));
  EXPECT_EQ(list.Count(), 10u);
  // The same malformed header among the first ten is refused.
  Bytes early(area.begin() + 3, area.end());
  EXPECT_FALSE(ParseHeaders(early, list));
}

TEST(ParseHeadersTest, UserDefinedHeadersAreSizedByTheirTopBits) {
  // 0x30 (text form), 0x70 (bytes), 0xB0 (one byte), 0xF0 (four bytes), then a Body.
  const Bytes area = test::Concat({{0x30, 0x00, 0x05, 0x00, 0x41},
                                   {0x70, 0x00, 0x04, 0x09},
                                   {0xB0, 0x01},
                                   {0xF0, 1, 2, 3, 4},
                                   test::BytesHeader(header::kBody, {0x42})});
  HeaderList list;
  ASSERT_TRUE(ParseHeaders(area, list));
  ASSERT_EQ(list.Count(), 5u);
  EXPECT_EQ(list.begin()[4].id, header::kBody);
  EXPECT_EQ(list.begin()[4].value[0], 0x42);
}

struct MalformedCase {
  const char* name;
  Bytes area;
};

class MalformedHeadersTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedHeadersTest, IsRefusedWithoutReadingPastTheArea) {
  // A copy of exactly the area's size, so ASan sees any read past it.
  const Bytes area = GetParam().area;
  auto exact = std::make_unique<uint8_t[]>(area.size());
  std::copy(area.begin(), area.end(), exact.get());
  HeaderList list;
  EXPECT_FALSE(ParseHeaders(std::span<const uint8_t>(exact.get(), area.size()), list));
}

INSTANTIATE_TEST_SUITE_P(Areas, MalformedHeadersTest,
                         testing::Values(MalformedCase{"LengthZero", {0x48, 0x00, 0x00, 0x41}},
                                         MalformedCase{"LengthTwo", {0x48, 0x00, 0x02}},
                                         MalformedCase{"LengthPastArea", {0x48, 0x00, 0x09, 0x41}},
                                         MalformedCase{"LengthBytesCut", {0x48, 0x00}},
                                         MalformedCase{"FourByteCut", {0xCB, 1, 2}},
                                         MalformedCase{"OneByteCut", {0x97}},
                                         MalformedCase{"AfterGoodHeader", {0xCB, 1, 2, 3, 4, 0x49, 0x00}}),
                         tidewell::test::CaseName());

TEST(ParseResponseTest, ConnectResponseNeedsItsFixedPart) {
  ResponseView view;
  EXPECT_FALSE(ParseResponse(Bytes{0xA0, 0x00, 0x03}, true, view));
  EXPECT_EQ(view.code, 0xA0);
  EXPECT_FALSE(ParseResponse(Bytes{0xA0, 0x00, 0x05, 0x10, 0x00}, true, view));
  ASSERT_TRUE(ParseResponse(Bytes{0xA0, 0x00, 0x07, 0x10, 0x00, 0x04, 0x00}, true, view));
  EXPECT_EQ(view.maxPacket, 0x0400);
  EXPECT_TRUE(view.headers.Empty());
}

TEST(RequestTest, ConnectCarriesVersionFlagsAndMaximumBeforeHeaders) {
  Request request = Request::Connect(0xFFFF);
  request.AddBytes(header::kTarget, test::TextBytes("ZEV-OPERATOR"));
  const auto packet = request.Finish();
  EXPECT_EQ(Bytes(packet.begin(), packet.end()),
            test::ConnectPacket(0x80, 0xFFFF, {test::BytesHeader(0x46, test::TextBytes("ZEV-OPERATOR"))}));
}

TEST(ResponseNameTest, OneTableNamesTheCodesActedUpon) {
  EXPECT_STREQ(ResponseCodeName(0xA0), "Success");
  EXPECT_STREQ(ResponseCodeName(0x20), "Success");
  EXPECT_STREQ(ResponseCodeName(0xE0), "Database Full");
  EXPECT_STREQ(ResponseCodeName(0xD5), "Unknown response");
}

}  // namespace
}  // namespace wirelet
