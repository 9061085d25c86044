// A fresh, private folder under the system temp folder, removed with all it
// holds when the object goes, even where a test took its write permission away.
#pragma once

#include <filesystem>
#include <string_view>

namespace tidewell::test {

class TempFolder {
 public:
  explicit TempFolder(std::string_view prefix = "tidewell-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tidewell::test
