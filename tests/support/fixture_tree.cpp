/*
 * Builds files by creating them empty, then setting their length. MakeFiles numbers from 0, so
 * count 3, stem "a" and ".txt" give a0.txt, a1.txt and a2.txt.
 */
#include "tests/support/fixture_tree.h"

#include <fstream>
#include <stdexcept>

namespace tidewell::test {

void MakeFile(const std::filesystem::path& path, uintmax_t size) {
  std::filesystem::create_directories(path.parent_path());
  {
    std::ofstream out(path, std::ios::binary);
    if (!out) throw std::runtime_error("cannot create " + path.string());
  }
  // The inner scope has already closed the stream before the length is set.
  std::filesystem::resize_file(path, size);
}

void MakeFiles(const std::filesystem::path& folder, int count, const std::string& stem, const std::string& extension) {
  for (int i = 0; i < count; ++i) MakeFile(folder / (stem + std::to_string(i) + extension));
}

}  // namespace tidewell::test
