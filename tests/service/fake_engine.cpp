// A stand-in for libWirelet.so: it forwards every call to handlers that the
// test program exports, so each test scripts what "the engine" does.
#include <dlfcn.h>

#include "platform/export.h"
#include "platform/notice_window.h"
#include "platform/transfer_item.h"

namespace {

using TransferHandler = int (*)(int isGet, NoticeWindow*, const char*, int, const char*, TransferItem*, int, int*);
using AbortHandler = int (*)();

// RTLD_DEFAULT searches the process's global symbols, so this finds handlers the test program
// exports; it is null when none is exported. The lookup is repeated on every call.
template <typename Function>
Function Handler(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

}  // namespace

// Forwards with isGet 1; with no FakeEngineTransfer handler it returns -30.
TIDEWELL_EXPORT int GetObjectDataIF(NoticeWindow* window, const char* port, int mode, const char* password,
                                    TransferItem* items, int count, int* detail) {
  const auto handler = Handler<TransferHandler>("FakeEngineTransfer");
  return handler != nullptr ? handler(1, window, port, mode, password, items, count, detail) : -30;
}

// Same as GetObjectDataIF but with isGet 0.
TIDEWELL_EXPORT int PutObjectDataIF(NoticeWindow* window, const char* port, int mode, const char* password,
                                    TransferItem* items, int count, int* detail) {
  const auto handler = Handler<TransferHandler>("FakeEngineTransfer");
  return handler != nullptr ? handler(0, window, port, mode, password, items, count, detail) : -30;
}

#ifndef FAKE_ENGINE_WITHOUT_ABORT
// Builds with FAKE_ENGINE_WITHOUT_ABORT export no AbortIF; without a FakeEngineAbort handler this
// returns 0.
TIDEWELL_EXPORT int AbortIF(void) {
  const auto handler = Handler<AbortHandler>("FakeEngineAbort");
  return handler != nullptr ? handler() : 0;
}
#endif
