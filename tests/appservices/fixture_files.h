// Builds small fixture trees: files of a given size and folders.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

namespace tidewell {

// A file of size bytes (sparse where the file system allows), with its folders.
inline void MakeFile(const std::filesystem::path& path, uintmax_t size = 1) {
  std::filesystem::create_directories(path.parent_path());
  { std::ofstream out(path, std::ios::binary); }
  std::filesystem::resize_file(path, size);
}

// count files named <stem><n><extension> in folder, n from 0.
inline void MakeFiles(const std::filesystem::path& folder, int count, const std::string& stem,
                      const std::string& extension) {
  for (int i = 0; i < count; ++i) MakeFile(folder / (stem + std::to_string(i) + extension));
}

}  // namespace tidewell
