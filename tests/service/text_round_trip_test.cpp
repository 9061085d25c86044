// Text in every script through the real libraries and the handset emulator:
// contacts, events, to-dos and media whose names and values hold Latin-1
// accents, the euro sign and curly quotes, Greek, Cyrillic, traditional
// Chinese and 4-byte emoji are received, received by name from the title
// list, sent back and received again with every character where it was.
// Latin-1-only data keeps the bytes it always had.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "end_to_end_support.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "service/formats/quoted_printable_codec.h"

namespace tidewell::service {
namespace {

using namespace tidewell::service::testing;

constexpr const char* kPassword = "5863";
const std::string kOwnerCard = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Owner;;;;\r\nFN:Owner\r\nEND:VCARD\r\n";

struct TextCase {
  const char* label;
  std::string text;       // UTF-8, as the handset holds it
  std::string pcValue;    // the value line as the PC file holds it, after the property name
};

// Latin-1 text is Windows-1252 under an ISO-8859-1 label; anything else
// keeps its UTF-8 label and bytes.
const TextCase kCases[] = {
    {"Latin1Accents", "Caf\xC3\xA9 M\xC3\xBCller \xC3\x85sa", ";CHARSET=ISO-8859-1:Caf\xE9 M\xFCller \xC5sa"},
    {"EuroAndCurlyQuotes", "\xE2\x82\xAC" "5 \xE2\x80\x9Cq\xE2\x80\x9D",
     ";CHARSET=UTF-8:\xE2\x82\xAC" "5 \xE2\x80\x9Cq\xE2\x80\x9D"},
    {"Greek", "\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1", ";CHARSET=UTF-8:\xCE\x94\xCE\xAD\xCE\xBB\xCF\x84\xCE\xB1"},
    {"Cyrillic", "\xD0\x9C\xD0\xB8\xD1\x80 \xC3\xA9", ";CHARSET=UTF-8:\xD0\x9C\xD0\xB8\xD1\x80 \xC3\xA9"},
    {"TraditionalChinese", "\xE9\x99\xB3\xE5\xA4\xA7\xE6\x96\x87", ";CHARSET=UTF-8:\xE9\x99\xB3\xE5\xA4\xA7\xE6\x96\x87"},
    {"FourByteEmoji", "Ann \xF0\x9F\x99\x82", ";CHARSET=UTF-8:Ann \xF0\x9F\x99\x82"},
};

// A property line as the handset sends it: UTF-8 in quoted-printable.
std::string HandsetLine(const std::string& name, const std::string& text) {
  return name + ";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + formats::QuotedPrintableEncode(text, false) + "\r\n";
}

// Keeps the lines of the list file whose Name part (between the last two
// colons: the handset's file name) is `name`, as the receive selection does
// when the user ticks it.
std::string KeepListedName(const std::string& list, const std::string& name) {
  std::string kept;
  for (size_t start = 0; start < list.size();) {
    size_t end = list.find("\r\n", start);
    end = end == std::string::npos ? list.size() : end + 2;
    const std::string line = list.substr(start, end - start);
    const size_t last = line.rfind(':');
    const size_t before = last == std::string::npos || last == 0 ? std::string::npos : line.rfind(':', last - 1);
    if (before != std::string::npos && line.substr(before + 1, last - before - 1) == name) kept += line;
    start = end;
  }
  return kept;
}

class TextRoundTrip : public ::testing::TestWithParam<TextCase> {
 protected:
  TextRoundTrip() : handset_(env_.Root() / "store") {}

  fs::path Folder(const std::string& name) {
    const fs::path folder = env_.Root() / name;
    fs::create_directories(folder);
    return folder;
  }

  int Receive(int mode, int kind, const fs::path& folder) {
    return ferrant_.get(window_.Window(), handset_.Port().c_str(), mode, kPassword, kind, folder.c_str(), &lastError_,
                        0);
  }

  int Send(int kind, const fs::path& file) {
    return ferrant_.put(window_.Window(), handset_.Port().c_str(), 1, kPassword, kind, file.c_str(), &lastError_);
  }

  // Receive into one folder, send that file back to an emptied handset
  // object, receive into another: the same name and the same bytes.
  void ExpectRecordRoundTrip(int kind, const std::string& handsetObject, const std::string& emptyObject,
                             const std::string& fileName, const std::string& received) {
    const fs::path first = Folder("first" + std::to_string(kind));
    ASSERT_EQ(Receive(2, kind, first), RS_NORMAL) << ResultCodeName(lastError_);
    ASSERT_EQ(ListNames(first), std::vector<std::string>{fileName});
    EXPECT_EQ(ReadBytes(first / fileName), received);

    handset_.Put(handsetObject, emptyObject);
    ASSERT_EQ(Send(kind, first / fileName), RS_NORMAL) << ResultCodeName(lastError_);
    const fs::path again = Folder("again" + std::to_string(kind));
    ASSERT_EQ(Receive(2, kind, again), RS_NORMAL) << ResultCodeName(lastError_);
    ASSERT_EQ(ListNames(again), std::vector<std::string>{fileName});
    EXPECT_EQ(ReadBytes(again / fileName), received);
  }

  IsolatedEnvironment env_;
  EmulatedHandset handset_;
  FerrantLibrary ferrant_;
  NoticeRecorder window_;
  int lastError_ = 0;
};

TEST_P(TextRoundTrip, ContactKeepsEveryCharacter) {
  const std::string& text = GetParam().text;
  handset_.Put("telecom/pb.vcf", kOwnerCard + "BEGIN:VCARD\r\nVERSION:2.1\r\n" + HandsetLine("FN", text) +
                                     HandsetLine("NOTE", text) + "TEL;CELL:1\r\nEND:VCARD\r\n");
  const std::string received = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN" + GetParam().pcValue + "\r\nNOTE" +
                               GetParam().pcValue + "\r\nTEL;CELL:1\r\nEND:VCARD\r\n";
  ExpectRecordRoundTrip(1, "telecom/pb.vcf", kOwnerCard, text + ".vcf", received);
}

TEST_P(TextRoundTrip, EventAndToDoKeepEveryCharacter) {
  const std::string& text = GetParam().text;
  const std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
  for (const char* type : {"VEVENT", "VTODO"}) {
    const int kind = std::string(type) == "VEVENT" ? 2 : 18;
    SCOPED_TRACE(type);
    handset_.Put("telecom/cal.vcs", calendar + "BEGIN:" + type + "\r\n" + HandsetLine("SUMMARY", text) +
                                        HandsetLine("DESCRIPTION", text) + "DTSTART:20040110T100000\r\nEND:" + type +
                                        "\r\nEND:VCALENDAR\r\n");
    const std::string received = calendar + "BEGIN:" + type + "\r\nSUMMARY" + GetParam().pcValue +
                                 "\r\nDESCRIPTION" + GetParam().pcValue + "\r\nDTSTART:20040110T100000\r\nEND:" + type +
                                 "\r\nEND:VCALENDAR\r\n";
    ExpectRecordRoundTrip(kind, "telecom/cal.vcs", "", text + ".vcs", received);
  }
}

TEST_P(TextRoundTrip, MediaNamedInAnyScriptIsFetchedByNameAndSentBack) {
  const std::string name = GetParam().text + ".jpg";
  std::string bytes = "jpeg bytes of " + name;
  bytes += '\0';
  bytes += '\xFF';
  handset_.Put("telecom/pn_im/" + name, bytes);
  handset_.Put("telecom/pn_im/other.jpg", "other");

  const fs::path all = Folder("all");
  ASSERT_EQ(Receive(2, 6, all), RS_NORMAL) << ResultCodeName(lastError_);
  std::vector<std::string> both{name, "other.jpg"};
  std::sort(both.begin(), both.end());
  EXPECT_EQ(ListNames(all), both);
  EXPECT_EQ(ReadBytes(all / name), bytes);

  // The user ticks the file by its name in the title list.
  const fs::path chosen = Folder("chosen");
  const fs::path listFile = chosen / "~filelist.tmp";
  std::string offered;
  window_.onSend = [&](const Notice& notice) -> intptr_t {
    if (notice.message != WM_STATUSNOTICE_FILELIST) return 0;
    offered = ReadBytes(listFile);
    WriteBytes(listFile, KeepListedName(offered, name));
    return 0;
  };
  const int selected = Receive(3, 6, listFile);
  EXPECT_NE(offered.find(GetParam().text + ":" + name + ":"), std::string::npos) << offered;
  ASSERT_EQ(selected, RS_NORMAL) << ResultCodeName(lastError_);
  std::vector<std::string> kept{name, "~filelist.tmp"};
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(ListNames(chosen), kept);
  EXPECT_EQ(ReadBytes(chosen / name), bytes);

  // Sent back to a handset without it, the file comes back under its name.
  fs::remove_all(handset_.Store() / "telecom/pn_im");
  fs::create_directories(handset_.Store() / "telecom/pn_im");
  ASSERT_EQ(Send(6, chosen / name), RS_NORMAL) << ResultCodeName(lastError_);
  EXPECT_EQ(ListNames(handset_.Store() / "telecom/pn_im"), std::vector<std::string>{name});
  const fs::path again = Folder("again");
  ASSERT_EQ(Receive(2, 6, again), RS_NORMAL) << ResultCodeName(lastError_);
  EXPECT_EQ(ListNames(again), std::vector<std::string>{name});
  EXPECT_EQ(ReadBytes(again / name), bytes);
}

INSTANTIATE_TEST_SUITE_P(Scripts, TextRoundTrip, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.label); });

// Real-world cards with Japanese names, in UTF-8 without a label or in
// Shift_JIS with one: each file is named in Japanese and keeps the card's
// bytes (Shift_JIS stays Shift_JIS under its own label).
TEST(FixtureCardNames, JapaneseCardsAreSavedUnderTheirJapaneseNames) {
  const char* source = std::getenv("TIDEWELL_SOURCE_DIR");
  const fs::path fixtures = fs::path(source != nullptr ? source : TIDEWELL_SOURCE_ROOT) / "tests/formats/data/vcard";
  const struct {
    const char* file;
    std::string name;
    std::string line;
  } rows[] = {
      {"v40_sort_as.vcf", "\xE5\xAE\x89\xE8\x97\xA4 \xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89.vcf",
       "FN:\xE5\xAE\x89\xE8\x97\xA4 \xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89\r\n"},
      {"v21_japanese_2.vcf", "\xE5\xAE\x89\xE8\x97\xA4 \xE3\x83\xAD\xE3\x82\xA4\xE3\x83\x89 1.vcf",
       "FN;CHARSET=SHIFT_JIS:\x88\xC0\x93\xA1 \x83\x8D\x83" "C\x83h 1\r\n"},
      {"v30_japanese.vcf", "\xE4\xBC\x8A\xE8\x83\xBD \xE5\x9C\xAD\xE4\xB8\x80 \xE4\xBC\x8A\xE4\xBA\x88.vcf",
       "FN;CHARSET=SHIFT_JIS:\x88\xC9\x94\\ \x8C\\\x88\xEA \x88\xC9\x97\\\r\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.file);
    IsolatedEnvironment env;
    EmulatedHandset handset(env.Root() / "store");
    FerrantLibrary ferrant;
    NoticeRecorder window;
    const fs::path folder = env.Root() / "user";
    fs::create_directories(folder);
    handset.Put("telecom/pb.vcf", kOwnerCard + ReadBytes(fixtures / row.file));
    int lastError = 0;
    ASSERT_EQ(ferrant.get(window.Window(), handset.Port().c_str(), 2, kPassword, 1, folder.c_str(), &lastError, 0),
              RS_NORMAL);
    ASSERT_EQ(ListNames(folder), std::vector<std::string>{row.name});
    const std::string saved = ReadBytes(folder / row.name);
    EXPECT_NE(saved.find(row.line), std::string::npos) << saved;
  }
}

}  // namespace
}  // namespace tidewell::service
