/*
 * Maps a transfer result code to the name of its constant for log lines, using a linear scan of a
 * fixed table. The table covers the RS_ codes listed and three UI_ codes. Any other value yields
 * nullptr, so a caller must check the result before printing it.
 */
#include "app/workflows/transfer_result_name.h"

#include "platform/transfer_codes.h"

namespace tidewell::app {
namespace {

struct ResultName {
  int result;
  const char* name;
};

constexpr ResultName kResultNames[] = {
    {RS_NORMAL, "RS_NORMAL"},
    {RS_ERR_COM, "RS_ERR_COM"},
    {RS_ERR_MEMORY, "RS_ERR_MEMORY"},
    {RS_ERR_TIMEOUT, "RS_ERR_TIMEOUT"},
    {RS_ERR_ABORT, "RS_ERR_ABORT"},
    {RS_ERR_HANDLE, "RS_ERR_HANDLE"},
    {RS_ERR_PORT, "RS_ERR_PORT"},
    {RS_ERR_MODE, "RS_ERR_MODE"},
    {RS_ERR_PASS, "RS_ERR_PASS"},
    {RS_ERR_KIND, "RS_ERR_KIND"},
    {RS_ERR_DLLSYS, "RS_ERR_DLLSYS"},
    {RS_ERR_FILEIO, "RS_ERR_FILEIO"},
    {RS_ERR_AUTHORITY, "RS_ERR_AUTHORITY"},
    {RS_ERR_NOSELECTDATA, "RS_ERR_NOSELECTDATA"},
    {RS_ERR_ANALYSIS, "RS_ERR_ANALYSIS"},
    {RS_ERR_DBFULL, "RS_ERR_DBFULL"},
    {RS_ERR_DBLOCK, "RS_ERR_DBLOCK"},
    {RS_ERR_BADREQ, "RS_ERR_BADREQ"},
    {RS_ERR_UNAUTHORIZED, "RS_ERR_UNAUTHORIZED"},
    {RS_ERR_FORBIDDEN, "RS_ERR_FORBIDDEN"},
    {RS_ERR_UNKNOWN_ERRCODE, "RS_ERR_UNKNOWN_ERRCODE"},
    {UI_ERR_LPGETFUNC_OBEX, "UI_ERR_LPGETFUNC_OBEX"},
    {UI_ERR_LPPUTFUNC_OBEX, "UI_ERR_LPPUTFUNC_OBEX"},
    {UI_ERR_PARAM, "UI_ERR_PARAM"},
};

}  // namespace

const char* TransferResultName(int result) {
  // The first match wins: if two listed constants shared a value, the earlier name would be
  // returned.
  for (const ResultName& entry : kResultNames) {
    if (entry.result == result) return entry.name;
  }
  return nullptr;
}

}  // namespace tidewell::app
