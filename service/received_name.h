// File names made from what the handset sends (FN, SUMMARY, X-PN-FILENAME).
// Whatever the handset says, the result is a plain name inside the target
// folder: never empty, never "." or "..", without "/" or control characters.
// Input is the handset's text as UTF-8 (bytes that are no UTF-8 are taken as
// Windows-1252); results are UTF-8 file names with every other character of
// the input, short enough that a "(n)" suffix and an extension still fit the
// file system.
#pragma once

#include <string>
#include <string_view>

namespace tidewell::service {

inline constexpr const char* kNoName = "NoName";

// Contacts and calendar entries: characters the PC refuses in names are
// removed (the yen sign too); an empty result is "NoName".
std::string RecordFileBaseName(std::string_view text);

// A media file "name" or "folder\name": `folder` is one plain sub folder name
// or empty (a folder part that is empty, "." or ".." is dropped), `name` is a
// plain name ("NoName" when nothing usable is left).
struct MediaFileName {
  std::string folder;
  std::string name;
};
MediaFileName SplitMediaFileName(std::string_view text);

}  // namespace tidewell::service
