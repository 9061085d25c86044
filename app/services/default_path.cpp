/*
 * Reads and writes the DefaultPath string under the program's settings key, opening or creating
 * the key on each call.
 */
#include "app/services/default_path.h"

#include <algorithm>

namespace tidewell {
namespace {

constexpr size_t kStoredPathCapacity = 261;  // at most 260 bytes and the terminator

}  // namespace

bool GetDefaultPath(std::span<char, kDefaultPathBufferSize> buffer) {
  return GetDefaultPath(buffer, SettingsStore::CurrentUser());
}

bool GetDefaultPath(std::span<char, kDefaultPathBufferSize> buffer, const SettingsStore& store) {
  SettingsKey key;
  if (!key.OpenOrCreate(store, kProgramSettingsKey).Ok()) return false;
  std::string value;
  const bool read = key.ReadString("DefaultPath", value, kStoredPathCapacity).Ok();
  // The key is closed before the read result is checked, so it is closed on both outcomes; a
  // failed close is not reported here.
  key.Close();
  if (!read) return false;
  // A stored value of 250 bytes fills bytes 0..245, with the terminator at 246; a shorter value
  // leaves all remaining bytes zero.
  const size_t length = std::min(value.size(), kDefaultPathBufferSize - 1);
  std::copy_n(value.begin(), length, buffer.begin());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(length), buffer.end(), '\0');
  return true;
}

bool SetDefaultPath(const std::string& path) { return SetDefaultPath(path, SettingsStore::CurrentUser()); }

bool SetDefaultPath(const std::string& path, const SettingsStore& store) {
  SettingsKey key;
  if (!key.OpenOrCreate(store, kProgramSettingsKey).Ok()) return false;
  const bool written = key.WriteString("DefaultPath", path).Ok();
  // Close runs even after a failed write; both must succeed for true.
  const bool closed = key.Close().Ok();
  return written && closed;
}

}  // namespace tidewell
