/*
 * Maps a result code to the name of its constant, for logs and messages. Codes without a case give
 * "RS_UNKNOWN", a different name from RS_ERR_UNKNOWN_ERRCODE, which is itself a listed code.
 */
#include "platform/result_codes.h"

namespace tidewell {

// Returns string literals of static storage, so callers may keep the pointer and must not free it.
const char* ResultCodeName(int32_t code) {
  switch (code) {
    case RS_NORMAL: return "RS_NORMAL";
    case RS_ERR_COM: return "RS_ERR_COM";
    case RS_ERR_MEMORY: return "RS_ERR_MEMORY";
    case RS_ERR_TIMEOUT: return "RS_ERR_TIMEOUT";
    case RS_ERR_ABORT: return "RS_ERR_ABORT";
    case RS_ERR_HANDLE: return "RS_ERR_HANDLE";
    case RS_ERR_PORT: return "RS_ERR_PORT";
    case RS_ERR_MODE: return "RS_ERR_MODE";
    case RS_ERR_PASS: return "RS_ERR_PASS";
    case RS_ERR_KIND: return "RS_ERR_KIND";
    case RS_ERR_DLLSYS: return "RS_ERR_DLLSYS";
    case RS_ERR_FILEIO: return "RS_ERR_FILEIO";
    case RS_ERR_AUTHORITY: return "RS_ERR_AUTHORITY";
    case RS_ERR_NOSELECTDATA: return "RS_ERR_NOSELECTDATA";
    case RS_ERR_ANALYSIS: return "RS_ERR_ANALYSIS";
    case RS_ERR_DBFULL: return "RS_ERR_DBFULL";
    case RS_ERR_DBLOCK: return "RS_ERR_DBLOCK";
    case RS_ERR_BADREQ: return "RS_ERR_BADREQ";
    case RS_ERR_UNAUTHORIZED: return "RS_ERR_UNAUTHORIZED";
    case RS_ERR_FORBIDDEN: return "RS_ERR_FORBIDDEN";
    case RS_ERR_UNKNOWN_ERRCODE: return "RS_ERR_UNKNOWN_ERRCODE";
    case UI_ERR_LPGETFUNC_OBEX: return "UI_ERR_LPGETFUNC_OBEX";
    case UI_ERR_LPPUTFUNC_OBEX: return "UI_ERR_LPPUTFUNC_OBEX";
    case UI_ERR_PARAM: return "UI_ERR_PARAM";
    // Any value not listed above, including negative or out-of-range numbers, lands here.
    default: return "RS_UNKNOWN";
  }
}

}  // namespace tidewell
