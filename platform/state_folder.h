// Where the program keeps what it writes: $XDG_STATE_HOME/tidewell (default
// ~/.local/state/tidewell). Its "temp" sub folder holds the private working
// folders of the transfers (platform/private_work_folder.h).
#pragma once

#include <filesystem>
#include <system_error>

namespace tidewell {

// The user's state folder; empty when neither XDG_STATE_HOME nor HOME is set.
std::filesystem::path UserStateFolder();

// UserStateFolder(); without one, the state folder under the home the
// password database names for this user; failing that, this user's private
// folder "tidewell-<uid>" in the system's temporary folder, created 0700.
// Empty, with the reason, when none is usable: what the program writes here
// (its log, its lock) is read by no one else.
std::filesystem::path StateFolder(std::error_code& reason);
std::filesystem::path StateFolder();
// StateFolder() with the temporary folder given; tests pass their own.
std::filesystem::path StateFolderUnder(const std::filesystem::path& tempRoot, std::error_code& reason);

// The home directory the password database names for this user; empty when
// there is no entry or it names no existing absolute folder.
std::filesystem::path AccountHome();
// tempRoot/tidewell-<uid>, created 0700 when missing; empty, with the reason,
// unless OpenPrivateFolder accepts it.
std::filesystem::path PrivateTempStateFolder(const std::filesystem::path& tempRoot, std::error_code& reason);

// Creates folder (0700, with missing parents) unless it exists, then opens it:
// the descriptor, or -errno. Only a real folder (not a symbolic link) owned by
// this user that neither group nor others may write into is opened: others
// could plant or swap files in any other.
int OpenPrivateFolder(const std::filesystem::path& folder);

// The private working folder of the transfer running in this module; empty
// when none runs.
std::filesystem::path WorkFolder();

}  // namespace tidewell
