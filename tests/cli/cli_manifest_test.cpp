// The backup manifest's text, read back, and the lines it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/cli_manifest.h"

namespace tidewell::cli {
namespace {

const std::string kDigestA(64, 'a');
const std::string kDigestB(64, 'b');

TEST(CliManifest, TextReadsBackIncludingEscapedNames) {
  const std::vector<ManifestEntry> entries = {
      {"Image/sunrise.png", 1532, kDigestA},
      {"Voice/odd\\name\nwith break.amr", 0, kDigestB},
  };
  const std::string text = ManifestText(entries);
  EXPECT_NE(text.find("# size 1532\n" + kDigestA + "  Image/sunrise.png\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\\" + kDigestB + "  Voice/odd\\\\name\\nwith break.amr\n"), std::string::npos) << text;
  size_t badLine = 0;
  const auto parsed = ParseManifest(text, badLine);
  ASSERT_TRUE(parsed) << badLine;
  ASSERT_EQ(parsed->size(), 2u);
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ((*parsed)[i].path, entries[i].path);
    EXPECT_EQ((*parsed)[i].size, entries[i].size);
    EXPECT_EQ((*parsed)[i].sha256, entries[i].sha256);
  }
}

TEST(CliManifest, MalformedLinesAreRefusedWithTheirNumber) {
  struct Case {
    std::string text;
    size_t badLine;
  };
  const Case cases[] = {
      {kDigestA + "  a.png\n", 1},                           // no size before it
      {"# size 12x\n" + kDigestA + "  a.png\n", 1},          // size not a number
      {"# size 1\n" + kDigestA.substr(1) + "g  a.png\n", 2},  // not hex
      {"# size 1\n" + kDigestA + " a.png\n", 2},             // one space
      {"# size 1\n" + kDigestA + "  \n", 2},                 // no name
      {"# size 1\n# size 2\n" + kDigestA + "  a.png\n", 2},  // two sizes
      {"# size 1\n", 1},                                     // size without its file
      {"# size 1\n" + kDigestA + "  /etc/passwd\n", 2},     // outside the folder
      {"# size 1\n" + kDigestA + "  Image/../../x\n", 2},   // climbs out
  };
  for (const Case& c : cases) {
    size_t badLine = 99;
    EXPECT_FALSE(ParseManifest(c.text, badLine)) << c.text;
    EXPECT_EQ(badLine, c.badLine) << c.text;
  }
}

}  // namespace
}  // namespace tidewell::cli
