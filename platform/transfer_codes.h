/* Numbers that cross the libraries' exports: transfer result codes, transfer
 * modes and the service's object kinds. Part of the public interface of both
 * libraries; every caller uses these names. */
#ifndef TIDEWELL_PLATFORM_TRANSFER_CODES_H
#define TIDEWELL_PLATFORM_TRANSFER_CODES_H

#ifdef __cplusplus
extern "C" {
#endif

/* What a transfer call returns: RS_NORMAL or a negative RS_ERR_* code. */
enum TransferResult {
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
  RS_ERR_UNKNOWN_ERRCODE = -30
};

/* Codes of the program itself: a service export it could not call, or
 * arguments it could not build. */
enum ProgramResult {
  UI_ERR_LPGETFUNC_OBEX = 0x14000001,
  UI_ERR_LPPUTFUNC_OBEX = 0x14000002,
  UI_ERR_PARAM = 0x14000003
};

/* The mode argument of every transfer call. */
enum TransferMode {
  TRANSFER_MODE_SEND = 1,
  TRANSFER_MODE_RECEIVE_ALL = 2,
  TRANSFER_MODE_RECEIVE_SELECTED = 3,
  TRANSFER_MODE_RESTORE = 4,
  TRANSFER_MODE_BACKUP = 5
};

/* The kind argument of the service's calls (and wParam of data notices). */
enum ServiceKind {
  SERVICE_KIND_CONTACTS = 1,
  SERVICE_KIND_CALENDAR = 2,
  /* The notes store: in the catalogue and counted in records by the engine,
   * but no transfer call accepts it as its kind (RS_ERR_KIND). */
  SERVICE_KIND_NOTES = 3,
  SERVICE_KIND_VIDEO = 4,
  SERVICE_KIND_AUDIO = 5,
  SERVICE_KIND_IMAGE = 6,
  SERVICE_KIND_VOICE = 7,
  SERVICE_KIND_ANY_FILES = 17,
  SERVICE_KIND_TODO = 18,
  SERVICE_KIND_MY_VIDEO = 24,
  SERVICE_KIND_MY_IMAGE = 25
};

#ifdef __cplusplus
}
#endif

#endif
