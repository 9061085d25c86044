// What the send list accepts for each object kind of the main window: the
// text that describes the files, the file-open dialog's pattern list and the
// most files one send may hold.
#pragma once

#include <string>
#include <string_view>

namespace tidewell::app {

struct SendRestriction {
  int descriptionId = 0;        // base string id of the kind's description
  std::string_view filterText;  // " (*.vcf)|*.vcf|": shown patterns | patterns |
  int maxFiles = 0;
};

// Kinds 9 and 10 share the video and image rows; a kind outside 1..10 gets
// the Any Files row.
SendRestriction SetRestriction(int objectKind);

// The patterns of a filter text ("*.mp4;*.3gp") as a blank-separated list
// ("*.mp4 *.3gp"). "*.*" becomes "*": on Linux a file name need not hold a dot.
std::string FilterPatterns(std::string_view filterText);

// The file-open dialog's filter: "Video (*.mp4 *.3gp *.wmv *.asf)".
std::string NameFilter(const std::string& description, std::string_view filterText);

}  // namespace tidewell::app
