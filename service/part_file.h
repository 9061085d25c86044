// The hidden file a received file is written to before it gets its name:
// ".ferrant-<pid>-<n>.part" in the folder it was made in. Content may arrive
// in any number of blocks; the name goes again when the object is removed or
// destroyed, whether the content was published or not.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tidewell::service {

class FolderHandle;

// Writes every byte through the write function in use (tests swap it in);
// 0, or the system error number (ENOSPC when nothing more is taken).
int WriteReceivedBytes(int fd, std::string_view bytes);
using ReceivedWriteFunction = ssize_t (*)(int fd, const void* data, size_t length);
// nullptr restores the system's write.
void SetReceivedWriteFunction(ReceivedWriteFunction write);

// The bytes on disk must be the bytes written; a shorter file means the disk
// filled up underneath. 0, ENOSPC, or the error of fstat.
int CheckWrittenSize(int fd, uint64_t expected);

class PartFile {
 public:
  PartFile() = default;
  ~PartFile();
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  // Makes a new part file in `folder`, numbered from `counter` on (which
  // moves past the number used). 0 or the system error number, which then
  // also sticks as Error().
  int Create(const FolderHandle& folder, unsigned& counter);
  bool IsOpen() const { return fd_ >= 0; }

  // Appends; after the first failure nothing more is written and Error()
  // keeps it.
  void Write(std::string_view bytes);
  // Empties the file for other content and forgets a write failure.
  void Restart();
  // Ends writing: 0 when every byte written is on disk and the file closed
  // cleanly, else the first error.
  int Finish();

  int Error() const { return error_; }
  uint64_t Size() const { return written_; }
  int FolderDescriptor() const { return folderFd_; }
  const std::string& Name() const { return name_; }

  // Copies the finished content to `fd`; 0 or the system error number.
  int CopyTo(int fd) const;
  // Removes the name (if it is still there) and closes everything.
  void Remove();

 private:
  int folderFd_ = -1;  // a descriptor of its own: the caller's may close first
  int fd_ = -1;
  std::string name_;
  uint64_t written_ = 0;
  int error_ = 0;
};

}  // namespace tidewell::service
