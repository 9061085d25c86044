/*
 * Manages the hidden part file a received body is written to. Create picks a fresh name by
 * exclusive creation in a duplicated folder descriptor. Write appends through a swappable write
 * function and keeps the first error. Finish checks the size on disk and closes, CopyTo re-reads
 * the content by name, and Remove unlinks and closes. Finish closes only the content descriptor,
 * so CopyTo and Remove still work after it.
 */
#include "service/part_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <vector>

#include "service/received_file_writer.h"

namespace tidewell::service {
namespace {

// Loaded once per write call, so a swap takes effect from the next piece.
std::atomic<ReceivedWriteFunction> gWrite{nullptr};

// O_EXCL makes an existing name fail with EEXIST instead of reusing it; O_NOFOLLOW refuses a
// symlink at the name.
constexpr int kPartFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
constexpr int kMaxNameTries = 100;
constexpr size_t kCopyBlock = 64 * 1024;

ssize_t WriteSome(int fd, const void* data, size_t length) {
  const ReceivedWriteFunction hook = gWrite.load();
  return hook != nullptr ? hook(fd, data, length) : ::write(fd, data, length);
}

int CloseChecked(int fd) { return ::close(fd) == 0 ? 0 : errno; }

}  // namespace

int WriteReceivedBytes(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = WriteSome(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // A write that takes nothing would otherwise loop forever, so it counts as a full disk.
    if (wrote == 0) return ENOSPC;
    done += static_cast<size_t>(wrote);
  }
  return 0;
}

void SetReceivedWriteFunction(ReceivedWriteFunction write) { gWrite.store(write); }

int CheckWrittenSize(int fd, uint64_t expected) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  return static_cast<uint64_t>(info.st_size) == expected ? 0 : ENOSPC;
}

PartFile::~PartFile() { Remove(); }

int PartFile::Create(const FolderHandle& folder, unsigned& counter) {
  Remove();
  error_ = 0;
  written_ = 0;
  folderFd_ = ::fcntl(folder.Descriptor(), F_DUPFD_CLOEXEC, 0);
  if (folderFd_ < 0) return error_ = errno;
  // Each try uses and advances the caller's counter. EEXIST moves on to the next number; any other
  // error, or running out of tries, ends with that error.
  for (int attempt = 0; fd_ < 0; ++attempt) {
    name_ = ".ferrant-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + ".part";
    fd_ = ::openat(folderFd_, name_.c_str(), kPartFileFlags, 0666);
    if (fd_ < 0 && (errno != EEXIST || attempt > kMaxNameTries)) {
      error_ = errno;
      name_.clear();
      return error_;
    }
  }
  return 0;
}

void PartFile::Write(std::string_view bytes) {
  if (error_ != 0 || bytes.empty()) return;
  if (fd_ < 0) {
    error_ = EBADF;
    return;
  }
  error_ = WriteReceivedBytes(fd_, bytes);
  // Only successful writes are counted, so Size() and the size check in Finish agree.
  if (error_ == 0) written_ += bytes.size();
}

void PartFile::Restart() {
  if (fd_ < 0) return;
  written_ = 0;
  error_ = ::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0 ? 0 : errno;
}

int PartFile::Finish() {
  if (fd_ < 0) return error_ != 0 ? error_ : EBADF;
  if (error_ == 0) error_ = CheckWrittenSize(fd_, written_);
  const int closeError = CloseChecked(fd_);
  // The descriptor is dropped even when close fails; the name and folder descriptor stay for
  // CopyTo and Remove.
  fd_ = -1;
  if (error_ == 0) error_ = closeError;
  return error_;
}

int PartFile::CopyTo(int fd) const {
  // Reopens the file by name in the kept folder descriptor, so it works after Finish has closed
  // the write descriptor.
  const int in = ::openat(folderFd_, name_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (in < 0) return errno;
  std::vector<char> block(kCopyBlock);
  int error = 0;
  uint64_t copied = 0;
  for (;;) {
    const ssize_t got = ::read(in, block.data(), block.size());
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    if (got == 0) break;
    error = WriteReceivedBytes(fd, std::string_view(block.data(), static_cast<size_t>(got)));
    if (error != 0) break;
    copied += static_cast<uint64_t>(got);
  }
  ::close(in);
  if (error == 0 && copied != written_) error = EIO;  // the part file changed under us
  return error;
}

void PartFile::Remove() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // unlinkat removes a name, never what a link of that name points to.
  if (folderFd_ >= 0 && !name_.empty()) ::unlinkat(folderFd_, name_.c_str(), 0);
  if (folderFd_ >= 0) ::close(folderFd_);
  folderFd_ = -1;
  name_.clear();
}

}  // namespace tidewell::service
