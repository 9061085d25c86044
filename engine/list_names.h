// The handset object names of the files the user kept in the list file:
// folder prefix + index + ".vnt", the index being the text after the last ":"
// of a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace wirelet {

// One name slot holds fewer than this many bytes.
inline constexpr size_t kNameSlotSize = 64;
inline constexpr size_t kMaxIndexLength = 9;

// Names for at most `maxCount` lines of `listText` ("\r\n" ends a line; text
// after the last line end is not a line). Empty lines and lines without ":"
// are skipped, as are names that would not fit a slot.
std::vector<std::string> MakeNames(std::string_view prefix, std::string_view listText, size_t maxCount);

}  // namespace wirelet
