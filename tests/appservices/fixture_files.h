// Builds small fixture trees (files of a given size, folders) and reads and
// writes files byte for byte.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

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

inline std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

}  // namespace tidewell
