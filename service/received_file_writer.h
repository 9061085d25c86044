// Saves received files into the user's folder without ever replacing what is
// there: the content is written to a hidden part file first and published
// under the first free name "base.ext", "base(1).ext", "base(2).ext", ... in
// one step that fails when the name is taken (also by a symbolic link). A
// failed write leaves no file under a final name. A large file is written
// block by block into its part file (see PartFile) and published the same way.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>

#include "service/part_file.h"

namespace tidewell::service {

// An open folder; files are created relative to it, so a folder replaced by a
// symbolic link after it was opened cannot redirect them.
class FolderHandle {
 public:
  FolderHandle() = default;
  ~FolderHandle();
  FolderHandle(const FolderHandle&) = delete;
  FolderHandle& operator=(const FolderHandle&) = delete;
  FolderHandle(FolderHandle&& other) noexcept;
  FolderHandle& operator=(FolderHandle&& other) noexcept;

  // The folder at `path` (symbolic links followed: the user chose it).
  bool Open(const std::filesystem::path& path);
  // The sub folder `name` of `parent`, created when missing; refuses a
  // symbolic link or anything but a folder (ENOTDIR, ELOOP).
  bool OpenSubfolder(const FolderHandle& parent, const std::string& name);

  bool IsOpen() const { return fd_ >= 0; }
  int Descriptor() const { return fd_; }
  int Error() const { return error_; }

 private:
  bool Adopt(int fd);

  int fd_ = -1;
  int error_ = 0;
};

struct SaveOutcome {
  bool saved = false;
  int error = 0;     // system error number when not saved (ENOSPC for a short write)
  std::string name;  // the name the file got
};

class ReceivedFileWriter {
 public:
  // Writes `bytes` as a new file in `folder` named after `base` and
  // `extension` by the free-name rule.
  SaveOutcome Save(const FolderHandle& folder, const std::string& base, const std::string& extension,
                   std::string_view bytes);

  // A new part file in `folder` for content written block by block; 0 or
  // the system error number (which the part then keeps as its error).
  int CreatePart(const FolderHandle& folder, PartFile& part);
  // Finishes `part` and publishes it under the free name in `folder`, which
  // may be another folder than the part's; the part file is removed either
  // way. A part that failed to write is not published.
  SaveOutcome Publish(PartFile& part, const FolderHandle& folder, const std::string& base,
                      const std::string& extension);

  // Tests make writes fail (for example with ENOSPC) through this hook;
  // nullptr restores the system's write.
  using WriteFunction = ssize_t (*)(int fd, const void* data, size_t length);
  static void SetWriteFunctionForTesting(WriteFunction write);
  // Tests take the publishing paths of file systems without hard links (or
  // without a rename that refuses to replace) through these hooks, which fail
  // the way such a file system does; nullptr restores the system's calls.
  using LinkFunction = int (*)(int fromDir, const char* from, int toDir, const char* to, int flags);
  using RenameFunction = int (*)(int fromDir, const char* from, int toDir, const char* to, unsigned flags);
  static void SetLinkFunctionForTesting(LinkFunction link);
  static void SetRenameFunctionForTesting(RenameFunction rename);

 private:
  int PublishUnderFreeName(const PartFile& part, const FolderHandle& folder, const std::string& base,
                           const std::string& extension, std::string& finalName);

  // Next suffix worth trying per folder and name: names below it were taken
  // when last tried, so many records sharing one name do not probe from 0.
  std::unordered_map<std::string, int> nextSuffix_;
  unsigned partCounter_ = 0;
};

}  // namespace tidewell::service
