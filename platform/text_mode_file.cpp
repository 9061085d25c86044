/*
 * Converts text between LF line ends in memory and CRLF on disk. TextModeFile opens a descriptor
 * with flags chosen per mode and wraps it in a binary stdio stream. Write encodes, while GetLine
 * and ReadAll decode while reading. Every failing call stores its errno for later.
 */
#include "platform/text_mode_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace tidewell {

std::string EncodeWindowsText(std::string_view text) {
  std::string out;
  // The extra room assumes about one line break per 16 characters; more only costs a reallocation.
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string DecodeWindowsText(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Only a CR directly before LF is dropped. "a\r\nb\r" decodes to "a\nb\r".
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out.push_back(bytes[i]);
  }
  return out;
}

TextModeFile::~TextModeFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool TextModeFile::Open(const std::filesystem::path& path, Mode mode) {
  if (file_ != nullptr) Close();
  int flags = O_CLOEXEC;
  const char* stdioMode = "rb";
  switch (mode) {
    case Mode::Read: flags |= O_RDONLY; break;
    // The stdio mode must agree with the descriptor's flags; binary mode keeps stdio from
    // translating anything itself.
    case Mode::Write: flags |= O_WRONLY | O_CREAT | O_TRUNC; stdioMode = "wb"; break;
    case Mode::Append: flags |= O_WRONLY | O_CREAT | O_APPEND; stdioMode = "ab"; break;
    // O_EXCL fails with EEXIST when anything exists at the path, a symbolic link included.
    case Mode::CreateNew: flags |= O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW; stdioMode = "wb"; break;
  }
  // 0666 is reduced by the process umask.
  const int fd = ::open(path.c_str(), flags, 0666);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  file_ = ::fdopen(fd, stdioMode);
  if (file_ == nullptr) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  error_ = 0;
  return true;
}

bool TextModeFile::Write(std::string_view text) {
  if (file_ == nullptr) {
    error_ = EBADF;
    return false;
  }
  const std::string bytes = EncodeWindowsText(text);
  if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
    error_ = errno;
    return false;
  }
  return true;
}

bool TextModeFile::GetLine(std::string& line, size_t maxChars) {
  line.clear();
  if (file_ == nullptr) {
    error_ = EBADF;
    return false;
  }
  // maxChars counts a terminating zero like fgets: with maxChars 5 at most four characters are
  // read, and with 0 or 1 nothing is read and false is returned.
  while (line.size() + 1 < maxChars) {
    int c = std::getc(file_);
    if (c == EOF) break;
    if (c == '\r') {
      const int next = std::getc(file_);
      // A CRLF pair becomes one '\n'. A lone CR is kept, and the byte after it is pushed back.
      if (next == '\n') {
        c = '\n';
      } else if (next != EOF) {
        std::ungetc(next, file_);
      }
    }
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  if (std::ferror(file_)) {
    error_ = errno;
    return false;
  }
  return !line.empty();
}

bool TextModeFile::ReadAll(std::string& text) {
  text.clear();
  if (file_ == nullptr) {
    error_ = EBADF;
    return false;
  }
  std::string bytes;
  char buffer[65536];
  size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file_)) > 0) bytes.append(buffer, got);
  if (std::ferror(file_)) {
    error_ = errno;
    return false;
  }
  text = DecodeWindowsText(bytes);
  return true;
}

long long TextModeFile::SizeOnDisk() {
  if (file_ == nullptr) return -1;
  const long here = std::ftell(file_);
  // The size is found by seeking to the end, then the old position is restored.
  if (here < 0 || std::fseek(file_, 0, SEEK_END) != 0) {
    error_ = errno;
    return -1;
  }
  const long size = std::ftell(file_);
  std::fseek(file_, here, SEEK_SET);
  return size;
}

bool TextModeFile::Close() {
  if (file_ == nullptr) return true;
  const bool flushed = std::fflush(file_) == 0;
  // errno is saved because fclose may overwrite it. A flush error is reported before a close
  // error.
  const int flushError = errno;
  const bool closed = std::fclose(file_) == 0;
  file_ = nullptr;
  if (!flushed || !closed) {
    error_ = flushed ? errno : flushError;
    return false;
  }
  return true;
}

}  // namespace tidewell
