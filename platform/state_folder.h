// Where the program keeps what it writes: $XDG_STATE_HOME/tidewell (default
// ~/.local/state/tidewell). Its "temp" sub folder is the work folder of the
// engine and the service.
#pragma once

#include <filesystem>
#include <system_error>

namespace tidewell {

std::filesystem::path StateFolder();
std::filesystem::path WorkFolder();

// Creates the work folder (and the state folder above it) when missing.
std::error_code EnsureWorkFolder();

}  // namespace tidewell
