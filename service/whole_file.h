// Reads a whole file as bytes.
#pragma once

#include <filesystem>
#include <string>

namespace tidewell::service {

// 0 on success, else the system error number (EISDIR for a folder).
int ReadWholeFile(const std::filesystem::path& path, std::string& bytes);

}  // namespace tidewell::service
