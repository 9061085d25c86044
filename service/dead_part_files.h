// Hidden part files (".ferrant-<pid>-....part") stay behind when a process
// dies while it writes into a folder. They are removed the next time a
// transfer writes into that folder, once their process is gone.
#pragma once

#include <string_view>

namespace tidewell::service {

// The process id in a part file's name; 0 when the name is no part file's.
int PartFileOwner(std::string_view name);

// Removes the part files in the open folder `folderFd` whose process no
// longer runs; those of living processes stay.
void RemoveDeadPartFiles(int folderFd);

}  // namespace tidewell::service
