// Transfer result codes shared by the engine, the service and the GUI.
#pragma once

#include <cstdint>

namespace tidewell {

enum ResultCode : int32_t {
  RS_NORMAL = 0,
  RS_ERR_COM = -1,
  RS_ERR_MEMORY = -2,
  RS_ERR_TIMEOUT = -3,
  RS_ERR_ABORT = -4,
  RS_ERR_HANDLE = -5,
  RS_ERR_PORT = -6,
  RS_ERR_MODE = -7,
  RS_ERR_PASS = -8,
  RS_ERR_KIND = -9,
  RS_ERR_DLLSYS = -10,
  RS_ERR_FILEIO = -11,
  RS_ERR_AUTHORITY = -12,
  RS_ERR_NOSELECTDATA = -13,
  RS_ERR_ANALYSIS = -14,
  RS_ERR_DBFULL = -23,
  RS_ERR_DBLOCK = -24,
  RS_ERR_BADREQ = -26,
  RS_ERR_UNAUTHORIZED = -27,
  RS_ERR_FORBIDDEN = -28,
  RS_ERR_UNKNOWN_ERRCODE = -30,
};

// GUI-side codes reported where the service exports cannot be resolved or the
// GUI's own arguments are wrong.
inline constexpr int32_t UI_ERR_LPGETFUNC_OBEX = 0x14000001;
inline constexpr int32_t UI_ERR_LPPUTFUNC_OBEX = 0x14000002;
inline constexpr int32_t UI_ERR_PARAM = 0x14000003;

// The code's name ("RS_ERR_COM"), for logs and test messages; "RS_UNKNOWN" for
// values outside the table.
const char* ResultCodeName(int32_t code);

}  // namespace tidewell
