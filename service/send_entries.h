// The entries of a send request: "\n"-separated paths, a media entry with an
// optional tab and handset folder name after its path.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tidewell::service {

// Longest entry taken: a full path plus a tab and a handset folder name.
inline constexpr size_t kMaxEntryLength = 4096 + 1 + 255;
inline constexpr size_t kMaxHandsetFolderLength = 255;

// A trailing "\n" ends the last entry; an empty list has none.
std::vector<std::string_view> SplitEntries(std::string_view list);

struct MediaEntry {
  std::string_view path;
  std::string_view handsetFolder;  // empty when the entry has no tab
};
MediaEntry SplitMediaEntry(std::string_view entry);

}  // namespace tidewell::service
