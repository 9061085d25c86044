// How the send list splits a chosen file into its two columns and joins them
// back: the folder is the path up to the last "/", and a file at the root
// has the folder "/" (joined back as "/" + name, never "//" + name).
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tidewell::app {

// Paths of this many bytes or more are refused (the handset side keeps
// full paths in 260-byte buffers).
inline constexpr size_t kMaxSendPathBytes = 260;

struct SendListEntry {
  std::string name;
  std::string folder;
};

// nullopt when the path holds no "/" or ends with one.
std::optional<SendListEntry> SplitSendPath(const std::string& path);
std::string JoinSendPath(const SendListEntry& entry);

}  // namespace tidewell::app
