/* libFerrant.so: the transfer service the program loads once at start.
 *
 * GetObjectIF receives objects of one kind from the handset into a folder
 * (modes 2, 3 and 5); PutObjectIF sends files to it (modes 1 and 4). Both
 * block until the transfer has ended and return RS_NORMAL or a negative
 * RS_ERR_* code; *lastError receives the system error (errno) behind an
 * RS_ERR_FILEIO or behind an RS_ERR_COM from a port that would not open
 * (EACCES, EBUSY, ENOENT, ...), or a count where the mode says so. port may be NULL or ""
 * to let the service find the handset. Progress goes to hWnd as
 * WM_STATUSNOTICE_* notices. The caller owns every text for the length of
 * the call.
 *
 * AbortIF cancels the running call from any thread. */
#ifndef TIDEWELL_SERVICE_FERRANT_API_H
#define TIDEWELL_SERVICE_FERRANT_API_H

#include "platform/export.h"
#include "platform/notice_window.h"
#include "platform/transfer_codes.h"

#ifdef __cplusplus
extern "C" {
#endif

#define FERRANT_API TIDEWELL_VISIBLE

FERRANT_API int GetObjectIF(NoticeWindow* hWnd, const char* port, int mode, const char* password, int kind,
                            const char* folder, int* lastError, int outlook);
FERRANT_API int PutObjectIF(NoticeWindow* hWnd, const char* port, int mode, const char* password, int kind,
                            const char* files, int* lastError);
FERRANT_API int AbortIF(void);

/* The same, as a caller resolves them after loading the library. */
typedef int (*FerrantGetObjectFunction)(NoticeWindow* hWnd, const char* port, int mode, const char* password,
                                        int kind, const char* folder, int* lastError, int outlook);
typedef int (*FerrantPutObjectFunction)(NoticeWindow* hWnd, const char* port, int mode, const char* password,
                                        int kind, const char* files, int* lastError);
typedef int (*FerrantAbortFunction)(void);

/* File name of the library, as the program loads it from beside itself. */
#define FERRANT_LIBRARY_FILE "libFerrant.so"

#ifdef __cplusplus
}
#endif

#endif
