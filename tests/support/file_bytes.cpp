/*
 * Whole-file helpers on binary streams: reading copies every byte through istreambuf_iterator, and
 * writing truncates first.
 */
#include "tests/support/file_bytes.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tidewell::test {

std::string ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
  if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing before the check lets a failure while the buffer is written out show in the stream
  // state, so it throws instead of passing silently.
  out.flush();
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tidewell::test
