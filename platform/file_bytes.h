// Whole-file reads and complete writes on descriptors, reporting the system
// error number (0 on success).
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>

namespace tidewell {

// Writes every byte, retrying after interruptions and partial writes.
int WriteAll(int fd, std::string_view bytes);

// Reads the whole regular file into `bytes`. EISDIR for a folder, EINVAL for
// anything else that is not a regular file (FIFO, device, socket), EFBIG when
// the file holds more than maxBytes.
int ReadWholeFile(const std::filesystem::path& path, std::string& bytes,
                  size_t maxBytes = std::numeric_limits<size_t>::max());

}  // namespace tidewell
