/*
 * Splits a send request into views over the caller's text, which must outlive them. "a\n\nb"
 * yields "a", "", "b". A media entry splits only at its first tab.
 */
#include "service/send_entries.h"

namespace tidewell::service {

std::vector<std::string_view> SplitEntries(std::string_view list) {
  std::vector<std::string_view> entries;
  size_t start = 0;
  while (start < list.size()) {
    size_t end = list.find('\n', start);
    if (end == std::string_view::npos) end = list.size();
    entries.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

MediaEntry SplitMediaEntry(std::string_view entry) {
  const size_t tab = entry.find('\t');
  if (tab == std::string_view::npos) return {entry, {}};
  return {entry.substr(0, tab), entry.substr(tab + 1)};
}

}  // namespace tidewell::service
