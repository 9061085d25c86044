// Where the program keeps what it writes: $XDG_STATE_HOME/tidewell (default
// ~/.local/state/tidewell). Its "temp" sub folder holds the private working
// folders of the transfers (platform/private_work_folder.h).
#pragma once

#include <filesystem>

namespace tidewell {

// The user's state folder; empty when neither XDG_STATE_HOME nor HOME is set.
std::filesystem::path UserStateFolder();
// UserStateFolder(), or a folder under the system's temporary folder when
// the user has none (for files that are not private, such as the log).
std::filesystem::path StateFolder();
// The private working folder of the transfer running in this module; empty
// when none runs.
std::filesystem::path WorkFolder();

}  // namespace tidewell
