// Windows text-mode files: "\n" is written as "\r\n" and "\r\n" reads as "\n",
// so the bytes on disk are those the handset and the PC side exchange. A lone
// "\r" passes unchanged both ways.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace tidewell {

std::string EncodeWindowsText(std::string_view text);
std::string DecodeWindowsText(std::string_view bytes);

class TextModeFile {
 public:
  enum class Mode {
    Read,       // existing file
    Write,      // create or truncate
    Append,     // create or append
    CreateNew,  // must not exist yet (never follows or replaces anything)
  };

  TextModeFile() = default;
  ~TextModeFile();
  TextModeFile(const TextModeFile&) = delete;
  TextModeFile& operator=(const TextModeFile&) = delete;

  // False on failure; Error() then holds the system error number.
  bool Open(const std::filesystem::path& path, Mode mode);
  bool IsOpen() const { return file_ != nullptr; }

  bool Write(std::string_view text);

  // Like fgets: reads one line including its "\n", at most maxChars - 1
  // characters after translation. False when nothing was left to read (or on
  // a read error; Error() tells which).
  bool GetLine(std::string& line, size_t maxChars);

  // Reads everything from the current position.
  bool ReadAll(std::string& text);

  // Size of the file on disk in bytes, position unchanged; -1 on failure.
  long long SizeOnDisk();

  // Flushes and closes; false when a buffered write failed (Error() says why).
  bool Close();

  int Error() const { return error_; }

 private:
  std::FILE* file_ = nullptr;
  int error_ = 0;
};

}  // namespace tidewell
