/*
 * Turns the kept list lines back into handset object names, one for each usable line.
 */
#include "engine/list_names.h"

namespace wirelet {

// maxCount limits the names made, not the lines read, so skipped lines do not count. With prefix
// "P/" the line "Trip:7" gives "P/7.vnt"; rfind keeps colons inside a title out of the index.
std::vector<std::string> MakeNames(std::string_view prefix, std::string_view listText, size_t maxCount) {
  std::vector<std::string> names;
  for (size_t end = listText.find("\r\n"); end != std::string_view::npos && names.size() < maxCount;
       end = listText.find("\r\n")) {
    const std::string_view line = listText.substr(0, end);
    listText.remove_prefix(end + 2);
    const size_t colon = line.rfind(':');
    if (line.empty() || colon == std::string_view::npos) continue;
    const std::string_view index = line.substr(colon + 1, kMaxIndexLength);
    std::string name;
    name.reserve(prefix.size() + index.size() + 4);
    name.append(prefix).append(index).append(".vnt");
    if (name.size() < kNameSlotSize) names.push_back(std::move(name));
  }
  return names;
}

}  // namespace wirelet
