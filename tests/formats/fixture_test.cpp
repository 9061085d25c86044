// Real-world vCards nobody here wrote: every file must go through the record
// reader, the Outlook conversion and the send-side conversion with a known
// result. The results of all files are pinned in data/fixture_results.txt,
// the full outputs of a few in data/golden/. Set TIDEWELL_UPDATE_GOLDEN=1 to
// rewrite both after a deliberate change, then review the diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "service/formats/outlook_card_conversion.h"
#include "service/formats/record_conversion.h"
#include "service/formats/record_reader.h"
#include "tests/formats/fixed_clock.h"

namespace tidewell::formats {
namespace {

namespace fs = std::filesystem;

fs::path DataFolder() {
  const char* root = std::getenv("TIDEWELL_SOURCE_DIR");
  return fs::path(root != nullptr ? root : ".") / "tests" / "formats" / "data";
}

bool Updating() {
  const char* update = std::getenv("TIDEWELL_UPDATE_GOLDEN");
  return update != nullptr && std::string(update) == "1";
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Outputs hold long photos: report where they part instead of printing both.
testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  const size_t at = static_cast<size_t>(
      std::mismatch(actual.begin(), actual.begin() + static_cast<std::ptrdiff_t>(std::min(actual.size(), expected.size())),
                    expected.begin())
          .first -
      actual.begin());
  return testing::AssertionFailure() << "texts differ at byte " << at << ": got \"" << actual.substr(at, 80)
                                     << "\", expected \"" << expected.substr(at, 80) << "\"";
}

struct ReceiveOutcome {
  std::string summary;
  std::string output;  // every record as the contacts flow would save it with the Outlook flag
};

ReceiveOutcome Receive(const std::string& bytes) {
  MemoryByteSource source(bytes);
  LineReader reader(source, LineEnd::Keep);
  Record record;
  int records = 0;
  int converted = 0;
  ReceiveOutcome outcome;
  while (ReadRecord(reader, "VCARD", kContactNameLimits, record)) {
    ++records;
    std::string card;
    if (ConvertCardForOutlook(record.text, card) == OutlookCardResult::Converted) {
      ++converted;
    } else {
      card = record.text;
    }
    outcome.output += "# FN=" + record.names.fn + "\n" + card;
  }
  const char* tail = record.text.empty() ? "end" : "unterminated";
  outcome.summary = "records=" + std::to_string(records) + " outlook=" + std::to_string(converted) +
                    " tail=" + tail;
  return outcome;
}

std::string Send(const std::string& bytes, std::string& out) {
  const RecordConversionResult result =
      ConvertRecordForSending(bytes, kContactsRecordType, 1, FixedClock(), out);
  return std::string(RecordConversionResultName(result)) + " bytes=" + std::to_string(out.size());
}

std::vector<fs::path> Fixtures() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(DataFolder() / "vcard")) {
    if (entry.path().extension() == ".vcf") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(VCardFixtureTest, EveryFileHasItsDocumentedResult) {
  const std::vector<fs::path> files = Fixtures();
  ASSERT_FALSE(files.empty()) << "no fixtures under " << DataFolder();
  std::string results;
  for (const fs::path& file : files) {
    const std::string bytes = ReadFile(file);
    std::string sent;
    results += file.filename().string() + ": receive " + Receive(bytes).summary + "; send " +
               Send(bytes, sent) + "\n";
  }
  const fs::path expectedPath = DataFolder() / "fixture_results.txt";
  if (Updating()) WriteFile(expectedPath, results);
  EXPECT_TRUE(SameText(results, ReadFile(expectedPath)));
}

class VCardGoldenTest : public testing::TestWithParam<const char*> {};

TEST_P(VCardGoldenTest, MatchesGoldenOutput) {
  const std::string name = GetParam();
  const std::string bytes = ReadFile(DataFolder() / "vcard" / name);
  std::string sent;
  Send(bytes, sent);
  const std::string received = Receive(bytes).output;
  const fs::path golden = DataFolder() / "golden";
  if (Updating()) {
    WriteFile(golden / (name + ".sent"), sent);
    WriteFile(golden / (name + ".received"), received);
  }
  EXPECT_TRUE(SameText(sent, ReadFile(golden / (name + ".sent"))));
  EXPECT_TRUE(SameText(received, ReadFile(golden / (name + ".received"))));
}

INSTANTIATE_TEST_SUITE_P(Files, VCardGoldenTest,
                         testing::Values("v21_complicated.vcf", "v21_japanese_1.vcf",
                                         "v21_backslash.vcf", "v30_simple.vcf", "v21_pref_handling.vcf"),
                         [](const testing::TestParamInfo<const char*>& file) {
                           std::string id = file.param;
                           std::replace(id.begin(), id.end(), '.', '_');
                           return id;
                         });

}  // namespace
}  // namespace tidewell::formats
