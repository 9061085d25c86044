/*
 * Saves received files without replacing existing ones. The part file is finished, then
 * hard-linked under each candidate name in turn. Where links are refused, the writer falls back to
 * a rename that refuses to replace. Where that is refused too, it creates the name exclusively and
 * copies the part into it. EEXIST moves on to the next suffix, and any other error stops. The part
 * file is removed afterwards in every case. The link and rename calls go through hooks held in
 * atomics.
 */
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

// A null hook means the system call is used.
std::atomic<ReceivedFileWriter::LinkFunction> gLink{nullptr};
std::atomic<ReceivedFileWriter::RenameFunction> gRename{nullptr};

int LinkAt(int fromDir, const char* from, int toDir, const char* to) {
  const ReceivedFileWriter::LinkFunction hook = gLink.load();
  return hook != nullptr ? hook(fromDir, from, toDir, to, 0) : ::linkat(fromDir, from, toDir, to, 0);
}

int RenameNoReplaceAt(int fromDir, const char* from, int toDir, const char* to) {
  const ReceivedFileWriter::RenameFunction hook = gRename.load();
  return hook != nullptr ? hook(fromDir, from, toDir, to, RENAME_NOREPLACE)
                         : ::renameat2(fromDir, from, toDir, to, RENAME_NOREPLACE);
}

// close can report a delayed write error, so its errno counts as a failed save.
int CloseChecked(int fd) { return ::close(fd) == 0 ? 0 : errno; }

// These errors mean a link cannot be made here, not that the name is taken, so publishing falls
// back to rename; EEXIST is not among them.
bool LinkingUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV;
}

// EXDEV: the part file lies in another folder on another file system.
bool RenameNoReplaceUnsupported(int error) {
  return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == EXDEV;
}

std::string CandidateName(const std::string& base, const std::string& extension, int suffix) {
  if (suffix == 0) return base + extension;
  return base + "(" + std::to_string(suffix) + ")" + extension;
}

// Device and inode identify the folder whatever path reached it, so two handles on one folder
// share suffix counters. "?" is returned when fstat fails.
std::string FolderKey(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return "?";
  return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino);
}

// Suffixes run from 0 to 999999, so "(n)" adds at most eight bytes, within the room
// received_name.cpp keeps free.
constexpr int kSuffixLimit = 1000000;
// O_EXCL makes any existing name, a dangling symbolic link included, fail with EEXIST, so the loop
// moves on to the next suffix.
constexpr int kNewFileFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

FolderHandle::~FolderHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// The moved-from handle is left at -1, so its destructor closes nothing.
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
  // An existing entry is accepted here. openat with O_DIRECTORY and O_NOFOLLOW then refuses it if
  // it is a symbolic link or not a folder.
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
  // The old descriptor is closed only after the new open has succeeded, so a failed reopen keeps
  // the previous folder usable.
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
  error_ = 0;
  return true;
}

void ReceivedFileWriter::SetWriteFunctionForTesting(WriteFunction write) { SetReceivedWriteFunction(write); }
void ReceivedFileWriter::SetLinkFunctionForTesting(LinkFunction link) { gLink.store(link); }
void ReceivedFileWriter::SetRenameFunctionForTesting(RenameFunction rename) { gRename.store(rename); }

SaveOutcome ReceivedFileWriter::Save(const FolderHandle& folder, const std::string& base,
                                     const std::string& extension, std::string_view bytes) {
  PartFile part;
  // When creation fails nothing is written. The part keeps the creation error, which Finish
  // returns to Publish.
  if (CreatePart(folder, part) == 0) part.Write(bytes);
  return Publish(part, folder, base, extension);
}

int ReceivedFileWriter::CreatePart(const FolderHandle& folder, PartFile& part) {
  return part.Create(folder, partCounter_);
}

SaveOutcome ReceivedFileWriter::Publish(PartFile& part, const FolderHandle& folder, const std::string& base,
                                        const std::string& extension) {
  SaveOutcome outcome;
  outcome.error = part.Finish();
  if (outcome.error == 0) outcome.error = PublishUnderFreeName(part, folder, base, extension, outcome.name);
  // After a link the published name stays valid when the part is removed. After a rename the
  // part's name is already gone.
  part.Remove();
  outcome.saved = outcome.error == 0;
  return outcome;
}

int ReceivedFileWriter::PublishUnderFreeName(const PartFile& part, const FolderHandle& folder,
                                             const std::string& base, const std::string& extension,
                                             std::string& finalName) {
  const int dir = folder.Descriptor();
  const int partDir = part.FolderDescriptor();
  const char* partName = part.Name().c_str();
  const std::string key = FolderKey(dir) + "/" + base + extension;
  // The reference is advanced only on success. With next at 0 and "a.txt" and "a(1).txt" taken,
  // the file becomes "a(2).txt" and next becomes 3.
  int& next = nextSuffix_[key];
  for (int suffix = next; suffix < kSuffixLimit; ++suffix) {
    const std::string name = CandidateName(base, extension, suffix);
    int error = 0;
    if (LinkAt(partDir, partName, dir, name.c_str()) != 0) {
      error = errno;
      if (LinkingUnsupported(error)) {
        // File systems without hard links: an atomic rename that refuses to
        // replace, else writing the new name exclusively.
        error = RenameNoReplaceAt(partDir, partName, dir, name.c_str()) == 0 ? 0 : errno;
        if (RenameNoReplaceUnsupported(error)) {
          const int fd = ::openat(dir, name.c_str(), kNewFileFlags, 0666);
          if (fd < 0) {
            error = errno;
          } else {
            error = part.CopyTo(fd);
            // After copying, the new file's size is checked against the part's size.
            if (error == 0) error = CheckWrittenSize(fd, part.Size());
            const int closeError = CloseChecked(fd);
            if (error == 0) error = closeError;
            // A failed copy removes the partly written file, so no final name is left holding
            // incomplete content.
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
  // Every suffix up to the limit was taken.
  return EEXIST;
}

}  // namespace tidewell::service
