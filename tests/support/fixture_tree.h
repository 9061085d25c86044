// Small fixture trees: files of a given size and numbered files in a folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace tidewell::test {

// A file of `size` bytes (sparse where the file system allows), with its folders.
void MakeFile(const std::filesystem::path& path, uintmax_t size = 1);

// `count` files named <stem><n><extension> in `folder`, n from 0.
void MakeFiles(const std::filesystem::path& folder, int count, const std::string& stem, const std::string& extension);

}  // namespace tidewell::test
