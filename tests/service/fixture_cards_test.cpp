// Real-world vCards that nobody on this team wrote, through both directions
// of the real libraries against the emulator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "end_to_end_support.h"
#include "platform/result_codes.h"

namespace tidewell::service {
namespace {

using namespace tidewell::service::testing;

const std::string kOwnerCard = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Owner\r\nEND:VCARD\r\n";

// The test list is made when the tests are discovered, before CTest sets
// TIDEWELL_SOURCE_DIR, so the source folder of the build is the fallback.
fs::path FixtureFolder() {
  const char* source = std::getenv("TIDEWELL_SOURCE_DIR");
  return fs::path(source != nullptr ? source : TIDEWELL_SOURCE_ROOT) / "tests" / "formats" / "data" / "vcard";
}

std::vector<std::string> FixtureNames() {
  std::vector<std::string> names;
  for (const std::string& name : ListNames(FixtureFolder())) {
    if (fs::path(name).extension() == ".vcf") names.push_back(name);
  }
  return names;
}

std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

// Lines "BEGIN:VCARD" at nesting depth 0: the cards of a file.
size_t TopLevelCards(const std::string& text) {
  size_t cards = 0;
  int depth = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = Upper(text.substr(start, end - start));
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    if (line == "BEGIN:VCARD") {
      if (depth == 0) ++cards;
      ++depth;
    } else if (line == "END:VCARD" && depth > 0) {
      --depth;
    }
    start = end + 1;
  }
  return cards;
}

class FixtureCards : public ::testing::TestWithParam<std::string> {
 protected:
  FixtureCards() : handset_(env_.Root() / "store") {
    folder_ = env_.Root() / "user";
    fs::create_directories(folder_);
    card_ = ReadBytes(FixtureFolder() / GetParam());
  }

  IsolatedEnvironment env_;
  EmulatedHandset handset_;
  FerrantLibrary ferrant_;
  NoticeRecorder window_;
  fs::path folder_;
  std::string card_;
  int lastError_ = 0;
};

TEST_P(FixtureCards, ServedAsPhonebookBecomeOneCompleteFilePerCard) {
  handset_.Put("telecom/pb.vcf", kOwnerCard + card_);
  const int result = ferrant_.get(window_.Window(), handset_.Port().c_str(), 2, "5863", 1, folder_.c_str(),
                                  &lastError_, 0);
  const std::vector<std::string> files = ListNames(folder_);
  if (GetParam() == "v21_nest.vcf") {
    // A card inside a card: its records end at the inner END:VCARD, and the
    // parent's remaining lines are no record, which is reported; the two
    // records read before stay.
    EXPECT_EQ(result, RS_ERR_ANALYSIS) << ResultCodeName(result);
    EXPECT_EQ(files.size(), 2u);
  } else {
    ASSERT_EQ(result, RS_NORMAL) << ResultCodeName(result);
    EXPECT_EQ(files.size(), TopLevelCards(card_));
  }
  for (const std::string& name : files) {
    const std::string saved = Upper(ReadBytes(folder_ / name));
    EXPECT_EQ(saved.rfind("BEGIN:VCARD\r\n", 0), 0u) << name;
    EXPECT_GE(saved.size(), 11u);
    EXPECT_EQ(saved.substr(saved.size() - 11), "END:VCARD\r\n") << name;
  }
}

TEST_P(FixtureCards, SentFromThePcArriveAsOneWellFormedRecord) {
  const fs::path source = env_.Root() / GetParam();
  WriteBytes(source, card_);
  const int result = ferrant_.put(window_.Window(), handset_.Port().c_str(), 1, "5863", 1, source.c_str(), &lastError_);
  ASSERT_EQ(result, RS_NORMAL) << ResultCodeName(result);
  const auto stored = handset_.Emulator().StoredObjects();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, "pb.vcf");
  const std::string record = Upper(std::string(stored[0].bytes.begin(), stored[0].bytes.end()));
  EXPECT_EQ(record.rfind("BEGIN:VCARD\r\n", 0), 0u) << record;
  EXPECT_EQ(record.substr(record.size() - 11), "END:VCARD\r\n") << record;
  EXPECT_EQ(TopLevelCards(record), 1u);
  // Every line of the record is a property line ending in CRLF.
  EXPECT_EQ(record.find("\n\r"), std::string::npos);
  for (size_t at = record.find('\n'); at != std::string::npos; at = record.find('\n', at + 1)) {
    EXPECT_EQ(record[at - 1], '\r') << at;
  }
}

INSTANTIATE_TEST_SUITE_P(SharedFixtures, FixtureCards, ::testing::ValuesIn(FixtureNames()),
                         [](const auto& row) {
                           std::string name = fs::path(row.param).stem().string();
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tidewell::service
