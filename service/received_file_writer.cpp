#include "service/received_file_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace tidewell::service {
namespace {

std::atomic<ReceivedFileWriter::WriteFunction> gWrite{nullptr};

std::atomic<ReceivedFileWriter::LinkFunction> gLink{nullptr};
std::atomic<ReceivedFileWriter::RenameFunction> gRename{nullptr};

ssize_t WriteSome(int fd, const void* data, size_t length) {
  const ReceivedFileWriter::WriteFunction hook = gWrite.load();
  return hook != nullptr ? hook(fd, data, length) : ::write(fd, data, length);
}

int LinkAt(int fromDir, const char* from, int toDir, const char* to) {
  const ReceivedFileWriter::LinkFunction hook = gLink.load();
  return hook != nullptr ? hook(fromDir, from, toDir, to, 0) : ::linkat(fromDir, from, toDir, to, 0);
}

int RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to) {
  const ReceivedFileWriter::RenameFunction hook = gRename.load();
  return hook != nullptr ? hook(fromDir, from, toDir, to, RENAME_NOREPLACE)
                         : ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
}

// Writes everything; the system error number on failure, 0 on success.
int WriteAll(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = WriteSome(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (wrote == 0) return ENOSPC;
    done += static_cast<size_t>(wrote);
  }
  return 0;
}

// The bytes on disk must be the bytes written; a shorter file means the disk
// filled up underneath us.
int CheckWrittenSize(int fd, size_t expected) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return errno;
  return static_cast<size_t>(info.st_size) == expected ? 0 : ENOSPC;
}

int CloseChecked(int fd) { return ::close(fd) == 0 ? 0 : errno; }

bool LinkingUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV;
}

bool RenameNoReplaceUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP; }

std::string CandidateName(const std::string& base, const std::string& extension, int suffix) {
  if (suffix == 0) return base + extension;
  return base + "(" + std::to_string(suffix) + ")" + extension;
}

std::string FolderKey(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return "?";
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

constexpr int kSuffixLimit = 1000000;
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

FolderHandle::FolderHandle(FolderHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

FolderHandle& FolderHandle::operator=(FolderHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
  }
  return *this;
}

bool FolderHandle::Open(const std::filesystem::path& path) {
  return Adopt(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

bool FolderHandle::OpenSubfolder(const FolderHandle& parent, const std::string& name) {
  if (::mkdirat(parent.Descriptor(), name.c_str(), 0777) != 0 && errno != EEXIST) {
    error_ = errno;
    return false;
  }
  return Adopt(::openat(parent.Descriptor(), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Takes over a descriptor just opened, or keeps errno when the open failed.
bool FolderHandle::Adopt(int fd) {
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  error_ = 0;
  return true;
}

void ReceivedFileWriter::SetWriteFunctionForTesting(WriteFunction write) { gWrite.store(write); }
void ReceivedFileWriter::SetLinkFunctionForTesting(LinkFunction link) { gLink.store(link); }
void ReceivedFileWriter::SetRenameFunctionForTesting(RenameFunction rename) { gRename.store(rename); }

SaveOutcome ReceivedFileWriter::Save(const FolderHandle& folder, const std::string& base,
                                     const std::string& extension, std::string_view bytes) {
  SaveOutcome outcome;
  std::string partName;
  outcome.error = WritePartFile(folder, bytes, partName);
  if (outcome.error != 0) return outcome;
  outcome.error = Publish(folder, partName, base, extension, bytes, outcome.name);
  ::unlinkat(folder.Descriptor(), partName.c_str(), 0);
  outcome.saved = outcome.error == 0;
  return outcome;
}

int ReceivedFileWriter::WritePartFile(const FolderHandle& folder, std::string_view bytes, std::string& partName) {
  int fd = -1;
  for (int attempt = 0; fd < 0; ++attempt) {
    partName = ".ferrant-" + std::to_string(::getpid()) + "-" + std::to_string(partCounter_++) + ".part";
    fd = ::openat(folder.Descriptor(), partName.c_str(), kNewFileFlags, 0666);
    if (fd < 0 && (errno != EEXIST || attempt > 100)) return errno;
  }
  int error = WriteAll(fd, bytes);
  if (error == 0) error = CheckWrittenSize(fd, bytes.size());
  const int closeError = CloseChecked(fd);
  if (error == 0) error = closeError;
  if (error != 0) ::unlinkat(folder.Descriptor(), partName.c_str(), 0);
  return error;
}

int ReceivedFileWriter::Publish(const FolderHandle& folder, const std::string& partName, const std::string& base,
                                const std::string& extension, std::string_view bytes, std::string& finalName) {
  const int dir = folder.Descriptor();
  const std::string key = FolderKey(dir) + "/" + base + extension;
  int& next = nextSuffix_[key];
  for (int suffix = next; suffix < kSuffixLimit; ++suffix) {
    const std::string name = CandidateName(base, extension, suffix);
    int error = 0;
    if (LinkAt(dir, partName.c_str(), dir, name.c_str()) != 0) {
      error = errno;
      if (LinkingUnsupported(error)) {
        // File systems without hard links: an atomic rename that refuses to
        // replace, else writing the new name exclusively.
        error = RenameNoReplaceAt(dir, partName.c_str(), dir, name.c_str()) == 0 ? 0 : errno;
        if (RenameNoReplaceUnsupported(error)) {
          const int fd = ::openat(dir, name.c_str(), kNewFileFlags, 0666);
          if (fd < 0) {
            error = errno;
          } else {
            error = WriteAll(fd, bytes);
            if (error == 0) error = CheckWrittenSize(fd, bytes.size());
            const int closeError = CloseChecked(fd);
            if (error == 0) error = closeError;
            if (error != 0) ::unlinkat(dir, name.c_str(), 0);
          }
        }
      }
    }
    if (error == EEXIST) continue;
    if (error != 0) return error;
    next = suffix + 1;
    finalName = name;
    return 0;
  }
  return EEXIST;
}

}  // namespace tidewell::service
