/*
 * Calls the engine's get or put export once per Run. The library is loaded and the export looked
 * up under mutex_, the lock is released for the transfer itself, and the library is taken again to
 * unload. Abort() takes the same lock, so it can reach AbortIF only while a transfer has the
 * engine loaded. The library name comes from WIRELET_LIBRARY_FILE unless a test override is set.
 */
#include "service/engine_binding.h"

#include <type_traits>

#include "engine/wirelet_api.h"
#include "platform/result_codes.h"

namespace tidewell::service {
namespace {

// Get and put share one signature.
static_assert(std::is_same_v<GetObjectDataFunction, PutObjectDataFunction>);
using TransferFunction = GetObjectDataFunction;

std::mutex gNameMutex;
// Shared by every binding, so that a test override applies to all of them.
std::string gLibraryNameOverride;

std::string LibraryName() {
  std::lock_guard lock(gNameMutex);
  return gLibraryNameOverride.empty() ? std::string(WIRELET_LIBRARY_FILE) : gLibraryNameOverride;
}

}  // namespace

void EngineBinding::SetLibraryNameForTesting(const std::string& name) {
  std::lock_guard lock(gNameMutex);
  gLibraryNameOverride = name;
}

bool EngineBinding::IsLoaded() const {
  std::lock_guard lock(mutex_);
  return library_.IsLoaded();
}

int EngineBinding::Run(EngineCall call, const std::atomic<bool>& abortRequested, NoticeWindow* window,
                       const char* port, int mode, const char* password, TransferItem* items,
                       int count, int* detail) {
  bool loaded = false;
  TransferFunction transfer = nullptr;
  {
    std::lock_guard lock(mutex_);
    loaded = library_.Load(LibraryName());
    if (loaded) {
      transfer = library_.FunctionNamed<TransferFunction>(call == EngineCall::Get ? "GetObjectDataIF"
                                                                                 : "PutObjectDataIF");
    }
  }
  int result = RS_NORMAL;
  // The abort flag is checked only after the load, so an abort that came during the load returns
  // RS_ERR_ABORT rather than RS_ERR_DLLSYS.
  if (abortRequested.load()) {
    result = RS_ERR_ABORT;
  } else if (!loaded || transfer == nullptr) {
    result = RS_ERR_DLLSYS;
  } else {
    // The call runs without the lock, so that Abort() can lock mutex_ and reach the engine while
    // it runs.
    result = transfer(window, port, mode, password, items, count, detail);
  }
  // The unload runs on every path, including an abort and a failed lookup, so each Run starts from
  // a freshly loaded engine.
  std::lock_guard lock(mutex_);
  library_.Unload();
  return result;
}

int EngineBinding::Abort() {
  std::lock_guard lock(mutex_);
  // With no engine loaded there is nothing to stop, so this counts as success.
  if (!library_.IsLoaded()) return RS_NORMAL;
  const auto abort = library_.FunctionNamed<AbortFunction>("AbortIF");
  if (abort == nullptr) return RS_ERR_DLLSYS;
  // The lock is still held, so Run cannot unload the library during this call.
  abort();
  return RS_NORMAL;
}

}  // namespace tidewell::service
