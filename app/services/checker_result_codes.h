// Result codes of the application's checkers and of the selection file list
// (the 0x11000000 family). UI_ERR_PARAM comes from platform/result_codes.h.
#pragma once

#include <cstdint>

#include "platform/result_codes.h"

namespace tidewell {

inline constexpr int32_t UI_ERR_FILESIZE = 0x11000001;
inline constexpr int32_t UI_ERR_TOTALSIZE = 0x11000002;
inline constexpr int32_t UI_ERR_INVALIDFILE = 0x11000003;
inline constexpr int32_t UI_ERR_NOTEXIST = 0x11000004;
inline constexpr int32_t UI_ERR_TMPFILE = 0x11000005;
inline constexpr int32_t UI_ERR_ALREADY_EXISTS = 0x11000006;
inline constexpr int32_t UI_ERR_GETLIST = 0x11000008;
inline constexpr int32_t UI_ERR_UPDATELIST = 0x11000009;
inline constexpr int32_t UI_ERR_MAXFILENUM = 0x1100000a;
inline constexpr int32_t UI_ERR_MKDIR = 0x1100000b;
inline constexpr int32_t UI_ERR_MAXFOLDERNUM = 0x1100000c;

}  // namespace tidewell
