// A small work file in Windows text mode that is read once and then rewritten
// in place through the same descriptor: "\n" is written as "\r\n" and "\r\n"
// reads as "\n". Never follows a symbolic link at the file's own name, so a
// link planted in a user folder cannot redirect the rewrite.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell {

class WorkTextFile {
 public:
  // Creates the file empty (truncating an existing one). 0 or errno.
  static int CreateEmpty(const std::filesystem::path& path);
  // Deletes the file (not a folder). 0 or errno.
  static int Remove(const std::filesystem::path& path);

  WorkTextFile() = default;
  ~WorkTextFile();
  WorkTextFile(const WorkTextFile&) = delete;
  WorkTextFile& operator=(const WorkTextFile&) = delete;

  // Opens an existing file for reading and writing. False: Error() says why.
  bool Open(const std::filesystem::path& path);
  bool IsOpen() const { return fd_ >= 0; }

  // Bytes on disk; -1 on failure.
  long long Size();

  // Reads the whole file from its start as lines without their line ends, like
  // repeated fgets: a last line without a line end counts, an empty tail does
  // not. Fails with EFBIG beyond maxBytes.
  bool ReadLines(std::vector<std::string>& lines, size_t maxBytes);

  // Empties the file and moves to its start.
  bool Truncate();
  bool Write(std::string_view text);
  // Makes what was written durable before the file is handed on.
  bool Flush();
  // False when closing reported an error.
  bool Close();

  int Error() const { return error_; }

 private:
  bool Fail();

  int fd_ = -1;
  int error_ = 0;
};

}  // namespace tidewell
