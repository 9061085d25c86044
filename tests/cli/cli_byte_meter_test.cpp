// Where the progress bar's byte figures come from, and how they read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_folder.h"
#include "tools/cli_byte_meter.h"

namespace tidewell::cli {
namespace {

TEST(CliByteMeter, SendBytesFollowTheEqualSharesOfTheFiles) {
  SentBytesMeter meter({1000, 3000});
  EXPECT_EQ(meter.Total(), 4000u);
  EXPECT_EQ(meter.Done(0), 0u);
  EXPECT_EQ(meter.Done(25), 500u);    // half of the first file
  EXPECT_EQ(meter.Done(50), 1000u);   // the first file whole
  EXPECT_EQ(meter.Done(75), 2500u);   // and half of the second
  EXPECT_EQ(meter.Done(100), 4000u);
  EXPECT_EQ(meter.Done(130), 4000u);  // clamped
  EXPECT_EQ(SentBytesMeter({}).Done(50), 0u);
}

TEST(CliByteMeter, ReceiveBytesAreTheLargestSizesOfTheOpenWorkingFiles) {
  const test::TempFolder root("byte-meter");
  const std::filesystem::path working = root.Path() / "call-1" / "object.dat";
  std::filesystem::create_directories(working.parent_path());
  std::ofstream file(working, std::ios::binary);
  file << std::string(1000, 'x') << std::flush;
  ReceivedBytesMeter meter(root.Path());
  EXPECT_EQ(meter.Done(10), 1000u);
  file << std::string(500, 'y') << std::flush;
  EXPECT_EQ(meter.Done(100), 1500u);  // the end is always looked at
  file.close();
  std::filesystem::resize_file(working, 0);
  EXPECT_EQ(meter.Done(100), 1500u);  // a closed file keeps what it reached
  EXPECT_EQ(ReceivedBytesMeter(root.Path()).Done(100), 0u);  // nothing open
  EXPECT_EQ(ReceivedBytesMeter(root.Path() / "elsewhere").Done(100), 0u);
}

TEST(CliByteMeter, SizesReadAsPeopleWriteThem) {
  EXPECT_EQ(FormatBytes(0), "0 B");
  EXPECT_EQ(FormatBytes(1023), "1023 B");
  EXPECT_EQ(FormatBytes(1536), "1.5 KiB");
  EXPECT_EQ(FormatBytes(5u * 1024 * 1024), "5.0 MiB");
}

}  // namespace
}  // namespace tidewell::cli
