// The system error number of the last failed call (errno) and its text.
#pragma once

#include <cerrno>
#include <string>

namespace tidewell {

inline constexpr int kErrorFileNotFound = ENOENT;
inline constexpr int kErrorAlreadyExists = EEXIST;
inline constexpr int kErrorDiskFull = ENOSPC;

inline int LastSystemError() { return errno; }

// The system's text for an error number ("No such file or directory").
std::string SystemErrorText(int error);

}  // namespace tidewell
