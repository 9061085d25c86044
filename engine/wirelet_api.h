/* libWirelet.so: the OBEX engine, loaded anew for every transfer.
 *
 * GetObjectDataIF fetches objects from the handset into local files (modes 2,
 * 3, 5); PutObjectDataIF sends local files (modes 1, 4). Both block until the
 * connection is closed and return 0 (RS_NORMAL) or a negative RS_ERR_* code;
 * *detail receives the system error of the last failed file operation (mode
 * 1: the number of files of the last item sent). window, port, mode,
 * password, items, detail and count must be given (RS_ERR_MODE otherwise,
 * detail untouched). Progress goes to window as WM_STATUSNOTICE_* notices.
 * The caller owns every text and array for the length of the call.
 *
 * AbortIF cancels the running call from any thread; it stays in force for
 * the life of the loaded library. Its return value carries no meaning. */
#ifndef TIDEWELL_ENGINE_WIRELET_API_H
#define TIDEWELL_ENGINE_WIRELET_API_H

#include "platform/export.h"
#include "platform/notice_window.h"
#include "platform/transfer_item.h"

#ifdef __cplusplus
extern "C" {
#endif

#define WIRELET_API TIDEWELL_VISIBLE

WIRELET_API int GetObjectDataIF(NoticeWindow* window, const char* port, int mode, const char* password,
                                TransferItem* items, int count, int* detail);
WIRELET_API int PutObjectDataIF(NoticeWindow* window, const char* port, int mode, const char* password,
                                TransferItem* items, int count, int* detail);
WIRELET_API int AbortIF(void);

/* The same, as the service resolves them after loading the library. */
typedef int (*GetObjectDataFunction)(NoticeWindow* window, const char* port, int mode, const char* password,
                                     TransferItem* items, int count, int* detail);
typedef int (*PutObjectDataFunction)(NoticeWindow* window, const char* port, int mode, const char* password,
                                     TransferItem* items, int count, int* detail);
typedef int (*AbortFunction)(void);

/* File name of the library, as the service loads it from beside itself. */
#define WIRELET_LIBRARY_FILE "libWirelet.so"

#ifdef __cplusplus
}
#endif

#endif
