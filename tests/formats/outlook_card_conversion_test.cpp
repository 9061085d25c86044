/*
 * Tests ConvertCardForOutlook on version 2.1 cards. Each retype case wraps its TEL lines in the
 * same card frame and expects the converted card to equal that frame around the expected lines,
 * which shows how a TEL line whose type is already used gets another type. Failure cases check
 * both the result and the exact message for a bad start and for growth past the room. Two plain
 * tests cover growth exactly at the limit and bytes after the last line feed.
 */
#include "service/formats/outlook_card_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/case_name.h"

namespace tidewell::formats {
namespace {

// Adds nothing between the body and END:VCARD, so every body line, the last one included, must
// bring its own "\n".
std::string Card(const std::string& body) { return "BEGIN:VCARD\nVERSION:2.1\n" + body + "END:VCARD\n"; }

struct RetypeCase {
  const char* name;
  std::string telLines;
  std::string expected;
};

class OutlookRetypeTest : public testing::TestWithParam<RetypeCase> {};

TEST_P(OutlookRetypeTest, RetypesTelLines) {
  std::string converted;
  std::string message;
  // The message is streamed only when the result is wrong, so a failing case shows the converter's
  // reason.
  ASSERT_EQ(ConvertCardForOutlook(Card(GetParam().telLines), converted, &message),
            OutlookCardResult::Converted)
      << message;
  EXPECT_EQ(converted, Card(GetParam().expected));
}

// In these cases a TEL line whose type is full moves to VOICE first, then CELL, then HOME;VOICE.
// For example, five CELL lines give CELL, VOICE, HOME;VOICE, HOME;VOICE, and the fifth keeps CELL.
// Any non-TEL line, such as EMAIL, starts a new run with every place free again. Type names are
// matched without case, but a moved line is always written in upper case.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutlookRetypeTest,
    testing::Values(
        RetypeCase{"ThirdHomeVoiceBecomesVoice",
                   "TEL;HOME;VOICE:1\nTEL;HOME;VOICE:2\nTEL;HOME;VOICE:3\n",
                   "TEL;HOME;VOICE:1\nTEL;HOME;VOICE:2\nTEL;VOICE:3\n"},
        RetypeCase{"SecondCellBecomesVoice", "TEL;CELL:1\nTEL;CELL:2\n", "TEL;CELL:1\nTEL;VOICE:2\n"},
        RetypeCase{"TypesComparedWithoutCase", "tel;cell:1\nTEL;Cell:2\n", "tel;cell:1\nTEL;VOICE:2\n"},
        RetypeCase{"VideoAlwaysRetyped", "TEL;VIDEO:1\n", "TEL;VOICE:1\n"},
        RetypeCase{"VideoTakesNextFreePlace", "TEL;VOICE:1\nTEL;VIDEO:2\n", "TEL;VOICE:1\nTEL;CELL:2\n"},
        RetypeCase{"NoParametersLeftUnchanged", "TEL:1\nTEL;CELL:2\nTEL;CELL:3\n",
                   "TEL:1\nTEL;CELL:2\nTEL;VOICE:3\n"},
        RetypeCase{"UnknownTypeLeftUnchanged", "TEL;FAX:1\nTEL;X-OTHER:2\n", "TEL;FAX:1\nTEL;X-OTHER:2\n"},
        RetypeCase{"FifthLineCopiedUnchanged",
                   "TEL;CELL:1\nTEL;CELL:2\nTEL;CELL:3\nTEL;CELL:4\nTEL;CELL:5\n",
                   "TEL;CELL:1\nTEL;VOICE:2\nTEL;HOME;VOICE:3\nTEL;HOME;VOICE:4\nTEL;CELL:5\n"},
        RetypeCase{"TableResetForEachRun", "TEL;CELL:1\nTEL;CELL:2\nEMAIL:x\nTEL;CELL:3\nTEL;CELL:4\n",
                   "TEL;CELL:1\nTEL;VOICE:2\nEMAIL:x\nTEL;CELL:3\nTEL;VOICE:4\n"},
        RetypeCase{"DirectPlacementComesFirst", "TEL;VIDEO:1\nTEL;VOICE:2\n",
                   "TEL;CELL:1\nTEL;VOICE:2\n"},
        // Each type of capacity one keeps its first number and moves the second
        // to the first free general place.
        RetypeCase{"SecondHomeFaxBecomesVoice", "TEL;HOME;FAX:1\nTEL;HOME;FAX:2\n",
                   "TEL;HOME;FAX:1\nTEL;VOICE:2\n"},
        RetypeCase{"SecondWorkFaxBecomesVoice", "TEL;WORK;FAX:1\nTEL;WORK;FAX:2\n",
                   "TEL;WORK;FAX:1\nTEL;VOICE:2\n"},
        RetypeCase{"SecondCarBecomesVoice", "TEL;CAR:1\nTEL;CAR:2\n", "TEL;CAR:1\nTEL;VOICE:2\n"},
        RetypeCase{"SecondPagerBecomesVoice", "TEL;PAGER:1\nTEL;PAGER:2\n", "TEL;PAGER:1\nTEL;VOICE:2\n"},
        RetypeCase{"SecondIsdnBecomesVoice", "TEL;ISDN:1\nTEL;ISDN:2\n", "TEL;ISDN:1\nTEL;VOICE:2\n"},
        RetypeCase{"SecondPrefBecomesVoice", "TEL;PREF:1\nTEL;PREF:2\n", "TEL;PREF:1\nTEL;VOICE:2\n"},
        RetypeCase{"SecondHomeFaxTakesCellWhenVoiceIsTaken",
                   "TEL;VOICE:1\nTEL;HOME;FAX:2\nTEL;HOME;FAX:3\nTEL;WORK;FAX:4\n",
                   "TEL;VOICE:1\nTEL;HOME;FAX:2\nTEL;CELL:3\nTEL;WORK;FAX:4\n"},
        RetypeCase{"PagerAndIsdnShareTheFreePlaces", "TEL;PAGER:1\nTEL;PAGER:2\nTEL;ISDN:3\nTEL;ISDN:4\n",
                   "TEL;PAGER:1\nTEL;VOICE:2\nTEL;ISDN:3\nTEL;CELL:4\n"},
        RetypeCase{"SecondCarAndPrefTakeVoiceThenCell",
                   "TEL;CAR:1\nTEL;PREF:2\nTEL;CAR:3\nTEL;PREF:4\n",
                   "TEL;CAR:1\nTEL;PREF:2\nTEL;VOICE:3\nTEL;CELL:4\n"},
        RetypeCase{"LowerCaseFaxTypes", "tel;home;fax:1\ntel;Home;Fax:2\ntel;work;fax:3\n",
                   "tel;home;fax:1\nTEL;VOICE:2\ntel;work;fax:3\n"},
        RetypeCase{"LowerCaseWorkVoiceHasTwoPlaces", "tel;work;voice:1\nTel;Work;Voice:2\ntel;work;voice:3\n",
                   "tel;work;voice:1\nTel;Work;Voice:2\nTEL;VOICE:3\n"},
        RetypeCase{"LowerCaseCarPagerIsdnPref", "tel;car:1\ntel;pager:2\ntel;isdn:3\ntel;pref:4\n",
                   "tel;car:1\ntel;pager:2\ntel;isdn:3\ntel;pref:4\n"}),
    test::CaseName());

struct FailureCase {
  const char* name;
  std::string card;
  std::string message;
};

class OutlookFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(OutlookFailureTest, ReportsFormatError) {
  std::string converted;
  std::string message;
  // The message is compared in full, including its "Format Error!!:" prefix, so any change to the
  // wording fails these cases.
  EXPECT_EQ(ConvertCardForOutlook(GetParam().card, converted, &message), OutlookCardResult::FormatError);
  EXPECT_EQ(message, GetParam().message);
}

// Each run of four CAR numbers grows by 10 bytes (CAR, VOICE, CELL,
// HOME;VOICE): two runs fit the 20 bytes of room, the third does not.
const std::string kCarRun = "TEL;CAR:1\nTEL;CAR:2\nTEL;CAR:3\nTEL;CAR:4\nNOTE:x\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, OutlookFailureTest,
    testing::Values(FailureCase{"FirstLineNotBegin", "VERSION:2.1\nBEGIN:VCARD\n",
                                "Format Error!!:Missing BEGIN:VCARD property"},
                    FailureCase{"NoLineFeed", "BEGIN:VCARD", "Format Error!!:Missing BEGIN:VCARD property"},
                    FailureCase{"GrowthBeyondRoom", Card(kCarRun + kCarRun + kCarRun),
                                "Format Error!!:Buffer is not enough"}),
    test::CaseName());

// The limit is inclusive. Two CAR runs grow the card by exactly kOutlookCardGrowthLimit bytes and
// are still converted, while a third run in the failure cases goes past it.
TEST(OutlookCardTest, GrowthUpToTheRoomIsAccepted) {
  std::string converted;
  ASSERT_EQ(ConvertCardForOutlook(Card(kCarRun + kCarRun), converted), OutlookCardResult::Converted);
  const std::string retypedRun = "TEL;CAR:1\nTEL;VOICE:2\nTEL;CELL:3\nTEL;HOME;VOICE:4\nNOTE:x\n";
  EXPECT_EQ(converted, Card(retypedRun + retypedRun));
  EXPECT_EQ(converted.size(), Card(kCarRun + kCarRun).size() + kOutlookCardGrowthLimit);
}

// Bytes after the last line feed are dropped without any error, and the card still counts as
// converted.
TEST(OutlookCardTest, TextAfterLastLineFeedDropped) {
  std::string converted;
  ASSERT_EQ(ConvertCardForOutlook("BEGIN:VCARD\nEND:VCARD\ntrailing", converted),
            OutlookCardResult::Converted);
  EXPECT_EQ(converted, "BEGIN:VCARD\nEND:VCARD\n");
}

}  // namespace
}  // namespace tidewell::formats
