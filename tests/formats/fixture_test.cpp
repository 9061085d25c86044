// Real-world vCards nobody here wrote: every file must go through the record
// reader, the Outlook conversion and the send-side conversion with a known
// result. The results of all files are pinned in data/fixture_results.txt and
// their full outputs in data/golden/, each read once against the rules of the
// conversions before it was kept. Set TIDEWELL_UPDATE_GOLDEN=1 to rewrite
// both after a deliberate change, then review the diff line by line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "service/formats/outlook_card_conversion.h"
#include "service/formats/record_conversion.h"
#include "service/formats/record_reader.h"
#include "tests/formats/fixed_clock.h"
#include "tests/support/file_bytes.h"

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

using test::ReadBytes;
using test::WriteBytes;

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
    const std::string bytes = ReadBytes(file);
    std::string sent;
    results += file.filename().string() + ": receive " + Receive(bytes).summary + "; send " +
               Send(bytes, sent) + "\n";
  }
  const fs::path expectedPath = DataFolder() / "fixture_results.txt";
  if (Updating()) WriteBytes(expectedPath, results);
  EXPECT_TRUE(SameText(results, ReadBytes(expectedPath)));
}

struct GoldenCase {
  const char* file;
  // Holds text outside Windows-1252 (Shift_JIS bytes, or UTF-8 without a
  // CHARSET parameter). Its golden files pin how such text travels today;
  // they are expected to change when that handling changes.
  bool nonLatinText;
};

class VCardGoldenTest : public testing::TestWithParam<GoldenCase> {};

TEST_P(VCardGoldenTest, MatchesGoldenOutput) {
  const std::string name = GetParam().file;
  const std::string bytes = ReadBytes(DataFolder() / "vcard" / name);
  std::string sent;
  Send(bytes, sent);
  const std::string received = Receive(bytes).output;
  const fs::path golden = DataFolder() / "golden";
  if (Updating()) {
    WriteBytes(golden / (name + ".sent"), sent);
    WriteBytes(golden / (name + ".received"), received);
  }
  const char* note = GetParam().nonLatinText ? " (holds text outside Windows-1252)" : "";
  EXPECT_TRUE(SameText(sent, ReadBytes(golden / (name + ".sent")))) << name << note;
  EXPECT_TRUE(SameText(received, ReadBytes(golden / (name + ".received")))) << name << note;
}

constexpr GoldenCase kGoldenCases[] = {
    {"v21_adr_multiple_line.vcf", false},
    {"v21_android_custom_prop.vcf", false},
    {"v21_backslash.vcf", false},
    {"v21_base64_no_2_crlf.vcf", false},
    {"v21_blackberry_photo.vcf", false},
    {"v21_complicated.vcf", false},
    {"v21_im.vcf", false},
    {"v21_invalid_comment_line.vcf", false},
    {"v21_invalid_multiple_line.vcf", false},
    {"v21_japanese_1.vcf", true},
    {"v21_japanese_2.vcf", true},
    {"v21_japanese_3.vcf", true},
    {"v21_malformed_photo.vcf", false},
    {"v21_multiple_entry.vcf", true},
    {"v21_nest.vcf", false},
    {"v21_org_before_title.vcf", false},
    {"v21_pref_handling.vcf", false},
    {"v21_simple_1.vcf", false},
    {"v21_simple_2.vcf", false},
    {"v21_simple_3.vcf", false},
    {"v21_sip.vcf", false},
    {"v21_title_before_org.vcf", false},
    {"v21_winmo_65.vcf", false},
    {"v21_x_android_custom_after_photo.vcf", false},
    {"v21_x_param.vcf", false},
    {"v30_comma_separated.vcf", false},
    {"v30_ios_613_multiline.vcf", false},
    {"v30_japanese.vcf", true},
    {"v30_multibyte_param.vcf", true},
    {"v30_pager.vcf", false},
    {"v30_pause_wait.vcf", false},
    {"v30_simple.vcf", false},
    {"v30_sip.vcf", false},
    {"v40_sip.vcf", true},
    {"v40_sort_as.vcf", true},
};

INSTANTIATE_TEST_SUITE_P(Files, VCardGoldenTest, testing::ValuesIn(kGoldenCases),
                         [](const testing::TestParamInfo<GoldenCase>& row) {
                           std::string id = row.param.file;
                           std::replace(id.begin(), id.end(), '.', '_');
                           return id;
                         });

TEST(VCardFixtureTest, EveryFixtureHasGoldenOutputs) {
  std::vector<std::string> listed;
  for (const GoldenCase& row : kGoldenCases) listed.push_back(row.file);
  std::vector<std::string> present;
  for (const fs::path& file : Fixtures()) present.push_back(file.filename().string());
  EXPECT_EQ(listed, present);
}

}  // namespace
}  // namespace tidewell::formats
