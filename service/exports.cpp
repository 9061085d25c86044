// The three functions libFerrant.so exports. No exception may leave them.
#include "service/ferrant_api.h"

#include "platform/result_codes.h"
#include "service/transfer_service.h"

using tidewell::service::LibraryService;

int GetObjectIF(NoticeWindow* hWnd, const char* port, int mode, const char* password, int kind,
                const char* folder, int* lastError, int outlook) {
  // Any exception, not only a failed allocation, is reported as RS_ERR_MEMORY.
  try {
    return LibraryService().GetObject(hWnd, port, mode, password, kind, folder, lastError, outlook);
  } catch (...) {
    return tidewell::RS_ERR_MEMORY;
  }
}

int PutObjectIF(NoticeWindow* hWnd, const char* port, int mode, const char* password, int kind,
                const char* files, int* lastError) {
  try {
    return LibraryService().PutObject(hWnd, port, mode, password, kind, files, lastError);
  } catch (...) {
    return tidewell::RS_ERR_MEMORY;
  }
}

// An exception here is reported as RS_ERR_DLLSYS rather than RS_ERR_MEMORY, which is the same code
// the binding returns when the engine has no AbortIF.
int AbortIF(void) {
  try {
    return LibraryService().Abort();
  } catch (...) {
    return tidewell::RS_ERR_DLLSYS;
  }
}
