// The base folder of the last quick backup or receive, kept as "DefaultPath"
// under the program's settings key.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/settings_store.h"

namespace tidewell {

inline constexpr char kProgramSettingsKey[] = "Software\\ZEV\\ZEVOrrinXfer";
inline constexpr size_t kDefaultPathBufferSize = 247;

// Copies the stored value into buffer, cut to 246 bytes and zero-terminated.
// False when the key cannot be opened or the value cannot be read as a string
// of at most 260 bytes (buffer is then untouched).
bool GetDefaultPath(std::span<char, kDefaultPathBufferSize> buffer);
bool GetDefaultPath(std::span<char, kDefaultPathBufferSize> buffer, const SettingsStore& store);

// True only when the value was written.
bool SetDefaultPath(const std::string& path);
bool SetDefaultPath(const std::string& path, const SettingsStore& store);

}  // namespace tidewell
