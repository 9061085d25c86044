/*
 * Reads a file into a string with one open, an fstat that turns a folder into EISDIR, and a loop
 * of 64 KiB reads until end of file.
 */
#include "service/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tidewell::service {

int ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
  bytes.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  struct stat info {};
  int error = 0;
  if (::fstat(fd, &info) != 0) {
    error = errno;
  } else if (S_ISDIR(info.st_mode)) {
    error = EISDIR;
  } else {
    // The stat size only reserves room. The loop reads until read returns 0, so a file whose size
    // changed is still read whole, and an error can leave part of the bytes in place.
    bytes.reserve(static_cast<size_t>(info.st_size));
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0) {
        if (errno == EINTR) continue;
        error = errno;
        break;
      }
      if (got == 0) break;
      bytes.append(buffer, static_cast<size_t>(got));
    }
  }
  ::close(fd);
  return error;
}

}  // namespace tidewell::service
