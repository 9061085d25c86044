// Whole files byte for byte, for setting up and checking test data.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace tidewell::test {

// The whole file; empty when it cannot be read (the caller checks existence where that matters).
std::string ReadBytes(const std::filesystem::path& path);

// Creates the file's folders, then replaces the file with exactly these bytes; throws on failure.
void WriteBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tidewell::test
