// Switches every log level on into a temporary file for one test and hands
// the records back without their time stamps, e.g.
// Debug,U,CFileChecker,Check,"Start". Construct it before the objects under
// test so that the log outlives them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/services/app_log.h"
#include "tests/support/notice_recorder.h"

namespace tidewell {

class LogCapture {
 public:
  explicit LogCapture(const std::filesystem::path& folder) : path_(folder / "capture.csv") {
    const SettingsStore store(SettingsRoot::CurrentUser, folder / "capture.reg", true);
    SettingsKey key;
    EXPECT_TRUE(key.OpenOrCreate(store, kLogSettingsKey).Ok());
    EXPECT_TRUE(key.WriteString("FilePath", path_.string()).Ok());
    for (const char* level : {"Error", "Warning", "Information", "Debug"}) EXPECT_TRUE(key.WriteNumber(level, 1).Ok());
    LogSetup setup{store, folder, [] { return LogTime{2004, 3, 9, 14, 5, 7, 42}; }, std::chrono::milliseconds(15000)};
    EXPECT_EQ(CAppLog::GetInstance().Initialize(window_.Window(), setup), 0);
  }
  ~LogCapture() { CAppLog::Release(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> Records() const {
    std::ifstream in(path_, std::ios::binary);
    std::vector<std::string> records;
    std::string line;
    constexpr size_t kStampLength = sizeof("2004/03/09,14:05:07,042,") - 1;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      records.push_back(line.size() > kStampLength ? line.substr(kStampLength) : line);
    }
    return records;
  }

  // Whether the records hold the expected ones in this order (others may lie between).
  testing::AssertionResult Contains(const std::vector<std::string>& expected) const {
    const std::vector<std::string> records = Records();
    auto at = records.begin();
    for (const std::string& wanted : expected) {
      at = std::find(at, records.end(), wanted);
      if (at == records.end()) {
        std::ostringstream all;
        for (const std::string& record : records) all << "\n  " << record;
        return testing::AssertionFailure() << "missing (in order): " << wanted << "\nrecords:" << all.str();
      }
      ++at;
    }
    return testing::AssertionSuccess();
  }

 private:
  std::filesystem::path path_;
  test::NoticeRecorder window_;
};

}  // namespace tidewell
