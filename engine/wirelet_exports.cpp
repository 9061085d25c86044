// The three entry points of libWirelet.so. The engine lives here, in the
// loaded library, so that loading the library again starts afresh.
#include "engine/engine.h"
#include "engine/wirelet_api.h"
#include "platform/result_codes.h"

namespace {

wirelet::Engine theEngine;

}  // namespace

int GetObjectDataIF(NoticeWindow* window, const char* port, int mode, const char* password,
                    TransferItem* items, int count, int* detail) {
  try {
    return theEngine.GetObjectData(window, port, mode, password, items, count, detail);
  } catch (...) {
    return tidewell::RS_ERR_MEMORY;
  }
}

int PutObjectDataIF(NoticeWindow* window, const char* port, int mode, const char* password,
                    TransferItem* items, int count, int* detail) {
  try {
    return theEngine.PutObjectData(window, port, mode, password, items, count, detail);
  } catch (...) {
    return tidewell::RS_ERR_MEMORY;
  }
}

int AbortIF() {
  theEngine.Abort();
  return 0;
}
