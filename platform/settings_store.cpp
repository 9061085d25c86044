/*
 * Parses the settings file into a Document of Sections holding Values, and serializes it back.
 * Each right-hand side is kept as stored text and is interpreted only when it is read as a string
 * or a number. Each SettingsKey call loads the file again. Reads take no lock, while OpenOrCreate
 * and WriteValue take a WriteLock, reload under it, change the Document and write it through
 * ReplaceFile. Comments, spacing and line continuations in the file are lost on the next write,
 * because SerializeDocument rebuilds every line.
 */
#include "platform/settings_store.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>
#include <vector>

#include "platform/file_bytes.h"

namespace tidewell {
namespace {

// It must be the first line that is neither blank nor a ';' comment, and it must match exactly
// once trailing blanks are trimmed.
constexpr std::string_view kHeader = "REGEDIT4";
// The prefix is compared without regard to case, so "DWORD:1f" parses too.
constexpr std::string_view kNumberPrefix = "dword:";
// A writer holding the lock finishes within milliseconds; this only guards
// against a stuck process.
constexpr auto kLockWait = std::chrono::milliseconds(5000);
// With the 5000 ms wait this allows roughly a thousand attempts before giving up.
constexpr auto kLockRetry = std::chrono::milliseconds(5);
// The program keeps a handful of values; anything this large is not its file.
constexpr size_t kMaxFileBytes = 1024 * 1024;

// For the "@" value, isDefault is set and name stays empty.
struct Value {
  bool isDefault = false;  // the "@" value of a key
  std::string name;
  std::string text;  // right-hand side as stored: "\"...\"", "dword:...", "hex:..."
};

struct Section {
  std::string name;
  std::vector<Value> values;
};

struct Document {
  std::vector<Section> sections;
};

// Only ASCII letters are folded; other bytes, including UTF-8 sequences, must match exactly.
char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
  }
  return true;
}

std::string Quote(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the
// closing quote. Nothing when the quote is not closed.
std::optional<std::string> Unquote(std::string_view text, size_t& pos) {
  std::string out;
  for (size_t i = pos + 1; i < text.size(); ++i) {
    if (text[i] == '\\') {
      if (i + 1 >= text.size()) return std::nullopt;
      // Any escaped character is taken literally, so \n yields the letter n and not a line break.
      out.push_back(text[++i]);
    } else if (text[i] == '"') {
      pos = i + 1;
      return out;
    } else {
      out.push_back(text[i]);
    }
  }
  return std::nullopt;
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<uint32_t> ParseNumber(std::string_view text) {
  // At least one digit must follow the prefix, so "dword:" alone is refused.
  if (text.size() <= kNumberPrefix.size() || !SameIgnoringCase(text.substr(0, kNumberPrefix.size()), kNumberPrefix))
    return std::nullopt;
  const std::string_view digits = text.substr(kNumberPrefix.size());
  // At most eight hex digits, so the value always fits in 32 bits. "dword:1F" gives 31, and
  // "dword:123456789" is refused.
  if (digits.size() > 8) return std::nullopt;
  uint32_t value = 0;
  for (char c : digits) {
    if (!IsHexDigit(c)) return std::nullopt;
    const char lower = LowerAscii(c);
    const uint32_t digit = static_cast<uint32_t>(lower <= '9' ? lower - '0' : lower - 'a' + 10);
    value = (value << 4) | digit;
  }
  return value;
}

std::string FormatNumber(uint32_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out(kNumberPrefix);
  // Emits eight nibbles from the top down, always zero-padded and lower case: 255 becomes
  // "dword:000000ff".
  for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(value >> shift) & 0xF]);
  return out;
}

// A stored right-hand side must be a well-formed string or number, or another
// registry type that this store keeps but does not interpret.
bool IsWellFormedData(std::string_view text) {
  if (text.empty()) return false;
  if (text[0] == '"') {
    size_t pos = 0;
    // The closing quote must end the text, so "a"x is refused because pos stops at 3 of 4.
    return Unquote(text, pos).has_value() && pos == text.size();
  }
  // Text that starts like a number must be a valid one. Any hex form or a lone "-" is accepted and
  // kept as stored.
  if (SameIgnoringCase(text.substr(0, std::min(text.size(), kNumberPrefix.size())), kNumberPrefix))
    return ParseNumber(text).has_value();
  return text.substr(0, 3) == "hex" || text == "-";
}

std::string_view TrimRight(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
  return line;
}

std::string_view TrimLeft(std::string_view line) {
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

bool ParseValueLine(std::string_view line, Value& value) {
  size_t pos = 0;
  if (line.substr(0, 1) == "@") {
    value.isDefault = true;
    pos = 1;
  } else if (line.substr(0, 1) == "\"") {
    auto name = Unquote(line, pos);
    if (!name) return false;
    value.name = std::move(*name);
  } else {
    return false;
  }
  // No blanks are allowed before '='. After it the text is kept verbatim, so a leading space makes
  // IsWellFormedData refuse the line.
  if (pos >= line.size() || line[pos] != '=') return false;
  value.text = std::string(line.substr(pos + 1));
  return IsWellFormedData(value.text);
}

// EINVAL for text that is not a settings file.
int ParseDocument(std::string_view text, Document& document) {
  document.sections.clear();
  bool headerSeen = false;
  std::string pending;  // a binary value continued on the next line
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = TrimRight(text.substr(start, end - start));
    // A last line with no newline is handled because end was clamped to the text size.
    start = end + 1;
    std::string joined;
    if (!pending.empty()) {
      // A continuation loses its leading blanks: "hex:01,\" followed by "  02" joins to
      // "hex:01,02". A further trailing backslash keeps the join open.
      pending += TrimLeft(line);
      if (pending.back() == '\\') {
        pending.pop_back();
        continue;
      }
      joined = std::move(pending);
      pending.clear();
      line = joined;
    }
    // Blank lines and ';' comments are skipped everywhere, even before the header.
    if (line.empty() || line.front() == ';') continue;
    if (!headerSeen) {
      if (line != kHeader) return EINVAL;
      headerSeen = true;
      continue;
    }
    if (line.front() == '[') {
      // "[]" is refused by the size check. A repeated header adds a second section, and
      // FindSection only ever finds the first.
      if (line.back() != ']' || line.size() < 3) return EINVAL;
      document.sections.push_back({std::string(line.substr(1, line.size() - 2)), {}});
      continue;
    }
    if (line.back() == '\\' && pending.empty()) {
      pending = std::string(line.substr(0, line.size() - 1));
      continue;
    }
    Value value;
    // A value that comes before any section header makes the whole file invalid.
    if (document.sections.empty() || !ParseValueLine(line, value)) return EINVAL;
    document.sections.back().values.push_back(std::move(value));
  }
  // A file that ends in the middle of a continuation is refused.
  return pending.empty() ? 0 : EINVAL;
}

std::string SerializeDocument(const Document& document) {
  // The output is the header, a blank line, then each section as "[name]", one value per line and
  // a closing blank line.
  std::string out(kHeader);
  out += "\n\n";
  for (const Section& section : document.sections) {
    out += "[" + section.name + "]\n";
    for (const Value& value : section.values) {
      out += value.isDefault ? std::string("@") : Quote(value.name);
      out += "=" + value.text + "\n";
    }
    out += "\n";
  }
  return out;
}

// Loads the file; a file that does not exist yet is an empty store.
int LoadDocument(const std::filesystem::path& file, Document& document) {
  document.sections.clear();
  std::string text;
  // A missing file yields an empty Document with success; any other read error is passed back as
  // it is.
  if (const int error = ReadWholeFile(file, text, kMaxFileBytes); error != 0) return error == ENOENT ? 0 : error;
  return ParseDocument(text, document);
}

Section* FindSection(Document& document, std::string_view name) {
  for (Section& section : document.sections) {
    if (SameIgnoringCase(section.name, name)) return &section;
  }
  return nullptr;
}

// The empty name is the key's default value ("@").
bool IsNamed(const Value& value, std::string_view name) {
  // An empty name matches only the default value, and the default value matches only an empty
  // name.
  return value.isDefault ? name.empty() : SameIgnoringCase(value.name, name);
}

const Value* FindValue(const Section& section, std::string_view name) {
  for (const Value& value : section.values) {
    if (IsNamed(value, name)) return &value;
  }
  return nullptr;
}

// Writes the whole file beside the old one and renames it over it.
int ReplaceFile(const std::filesystem::path& file, std::string_view bytes) {
  // The temporary file sits in the same folder, so rename replaces the file in one step on the
  // same file system.
  std::string temp = file.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return errno;
  int error = WriteAll(fd, bytes);
  // fsync runs before rename so that the new name never points at data that has not reached the
  // disk.
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && ::rename(temp.c_str(), file.c_str()) != 0) error = errno;
  // On any failure the temporary file is removed and the old file stays as it was.
  if (error != 0) ::unlink(temp.c_str());
  return error;
}

// Holds an exclusive lock on "<file>.lock" for one read-modify-write.
class WriteLock {
 public:
  explicit WriteLock(const std::filesystem::path& file) {
    std::error_code ignored;
    // Creating the folder first lets the lock file, and later the settings file, appear in a
    // config home that does not exist yet.
    std::filesystem::create_directories(file.parent_path(), ignored);
    const std::string lockPath = file.string() + ".lock";
    fd_ = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ < 0) {
      error_ = errno;
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    // A non-blocking attempt is repeated every kLockRetry until the deadline. EINTR is retried, a
    // timeout is reported as ETIMEDOUT, and any other error at once.
    while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
        error_ = errno == EWOULDBLOCK ? ETIMEDOUT : errno;
        return;
      }
      std::this_thread::sleep_for(kLockRetry);
    }
    locked_ = true;
  }
  ~WriteLock() {
    // The lock file is never deleted; only the flock on it marks the holder.
    if (locked_) ::flock(fd_, LOCK_UN);
    if (fd_ >= 0) ::close(fd_);
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  int Error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
  bool locked_ = false;
};

std::filesystem::path ConfigHome() {
  const char* value = std::getenv("XDG_CONFIG_HOME");
  // Relative values are ignored. The fallbacks are $HOME/.config, then the system temporary
  // folder.
  if (value != nullptr && value[0] == '/') return value;
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::filesystem::path(home) / ".config";
  return std::filesystem::temp_directory_path();
}

}  // namespace

SettingsResult SettingsResult::Missing() { return {SettingsStatus::Missing, ENOENT}; }

SettingsStore::SettingsStore(SettingsRoot root, std::filesystem::path file, bool writable)
    : root_(root), file_(std::move(file)), writable_(writable) {}

SettingsStore SettingsStore::CurrentUser() {
  return SettingsStore(SettingsRoot::CurrentUser, ConfigHome() / "ZEV" / "registry.reg", true);
}

SettingsStore SettingsStore::LocalMachine() {
  return SettingsStore(SettingsRoot::LocalMachine, "/etc/xdg/ZEV/registry.reg", false);
}

const char* SettingsStore::RootName() const {
  return root_ == SettingsRoot::CurrentUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
}

SettingsResult SettingsKey::OpenOrCreate(const SettingsStore& store, std::string_view keyPath) {
  open_ = false;
  // An empty path, a bracket or a line break could not be written back as a "[...]" header line;
  // "a]b" would end the header early.
  if (keyPath.empty() || keyPath.find_first_of("[]\r\n") != std::string_view::npos)
    return SettingsResult::Failed(EINVAL);
  file_ = store.File();
  section_ = std::string(store.RootName()) + "\\" + std::string(keyPath);
  writable_ = store.Writable();

  Document document;
  if (const int error = LoadDocument(file_, document); error != 0) return SettingsResult::Failed(error);
  // A first check runs without the lock. If the key is missing, the file is reloaded under the
  // lock and checked again, so a key that another process created meanwhile is not added twice.
  if (FindSection(document, section_) == nullptr) {
    // In a read-only store the key stays closed and nothing is written.
    if (!writable_) return SettingsResult::Missing();
    WriteLock lock(file_);
    if (lock.Error() != 0) return SettingsResult::Failed(lock.Error());
    if (const int error = LoadDocument(file_, document); error != 0) return SettingsResult::Failed(error);
    if (FindSection(document, section_) == nullptr) {
      document.sections.push_back({section_, {}});
      if (const int error = ReplaceFile(file_, SerializeDocument(document)); error != 0)
        return SettingsResult::Failed(error);
    }
  }
  // open_ is set only on success, so after any failure every read or write returns EBADF.
  open_ = true;
  return SettingsResult::Success();
}

// The value's text as the file holds it (quoted string or number).
SettingsResult SettingsKey::ReadStoredText(std::string_view name, std::string& text) const {
  if (!open_) return SettingsResult::Failed(EBADF);
  Document document;
  if (const int error = LoadDocument(file_, document); error != 0) return SettingsResult::Failed(error);
  const Section* section = FindSection(document, section_);
  // Another process may have replaced the file without this key since it was opened.
  if (section == nullptr) return SettingsResult::Missing();
  const Value* stored = FindValue(*section, name);
  if (stored == nullptr) return SettingsResult::Missing();
  text = stored->text;
  return SettingsResult::Success();
}

SettingsResult SettingsKey::ReadString(std::string_view name, std::string& value, size_t capacity) const {
  std::string stored;
  if (const SettingsResult found = ReadStoredText(name, stored); !found.Ok()) return found;
  // Parsing refuses empty right-hand sides, so front() is valid. A number or hex value gives
  // WrongType.
  if (stored.front() != '"') return SettingsResult::WrongType();
  size_t pos = 0;
  std::optional<std::string> text = Unquote(stored, pos);
  if (!text) return SettingsResult::Failed(EINVAL);
  // capacity counts a terminating zero: with capacity 5, "abcd" fits but "hello" fails with
  // ERANGE.
  if (capacity != kUnlimited && text->size() >= capacity) return SettingsResult::Failed(ERANGE);
  value = std::move(*text);
  return SettingsResult::Success();
}

SettingsResult SettingsKey::ReadNumber(std::string_view name, uint32_t& value) const {
  std::string stored;
  if (const SettingsResult found = ReadStoredText(name, stored); !found.Ok()) return found;
  const std::optional<uint32_t> number = ParseNumber(stored);
  // A quoted string or a hex value gives WrongType instead of a number.
  if (!number) return SettingsResult::WrongType();
  value = *number;
  return SettingsResult::Success();
}

SettingsResult SettingsKey::WriteString(std::string_view name, std::string_view value) {
  // The explicit length 3 keeps the zero byte in the search set; a plain literal would end before
  // it.
  if (value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return SettingsResult::Failed(EINVAL);
  return WriteValue(name, Quote(value));
}

SettingsResult SettingsKey::WriteNumber(std::string_view name, uint32_t value) {
  return WriteValue(name, FormatNumber(value));
}

SettingsResult SettingsKey::WriteValue(std::string_view name, std::string_view text) {
  if (!open_) return SettingsResult::Failed(EBADF);
  if (!writable_) return SettingsResult::Failed(EACCES);
  if (name.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos)
    return SettingsResult::Failed(EINVAL);
  WriteLock lock(file_);
  if (lock.Error() != 0) return SettingsResult::Failed(lock.Error());
  Document document;
  if (const int error = LoadDocument(file_, document); error != 0) return SettingsResult::Failed(error);
  Section* section = FindSection(document, section_);
  // The section is added again if another process dropped it after this key was opened.
  if (section == nullptr) {
    document.sections.push_back({section_, {}});
    section = &document.sections.back();
  }
  bool replaced = false;
  for (Value& stored : section->values) {
    // The first match is rewritten in place, keeping the order of values. Its type can change, for
    // example from string to number.
    if (IsNamed(stored, name)) {
      stored.text = std::string(text);
      replaced = true;
      break;
    }
  }
  // An empty name creates the "@" default value. Any other new name is appended at the end of the
  // section.
  if (!replaced) section->values.push_back({name.empty(), std::string(name), std::string(text)});
  if (const int error = ReplaceFile(file_, SerializeDocument(document)); error != 0)
    return SettingsResult::Failed(error);
  return SettingsResult::Success();
}

// Close leaves the file alone; a second Close fails with EBADF.
SettingsResult SettingsKey::Close() {
  if (!open_) return SettingsResult::Failed(EBADF);
  open_ = false;
  return SettingsResult::Success();
}

}  // namespace tidewell
