// The caller's texts as views: a null pointer reads as empty text.
#pragma once

#include <string_view>

namespace wirelet {

inline std::string_view TextOf(const char* text) { return text == nullptr ? std::string_view{} : text; }

// Line `index` of a "\n"-separated path list; empty when there is none.
inline std::string_view PathLine(const char* paths, size_t index) {
  std::string_view rest = TextOf(paths);
  for (size_t i = 0; i < index; ++i) {
    const size_t end = rest.find('\n');
    if (end == std::string_view::npos) return {};
    rest.remove_prefix(end + 1);
  }
  return rest.substr(0, rest.find('\n'));
}

}  // namespace wirelet
