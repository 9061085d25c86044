// Loads the OBEX engine library anew for every transfer and unloads it after,
// so that each transfer starts with a fresh engine state.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "platform/dynamic_library.h"
#include "platform/notice_window.h"
#include "platform/transfer_item.h"

namespace tidewell::service {

enum class EngineCall { Get, Put };

class EngineBinding {
 public:
  // Runs GetObjectDataIF or PutObjectDataIF once. An abort requested before or
  // while the library loads wins over a load failure. Returns the engine's
  // result, RS_ERR_ABORT, or RS_ERR_DLLSYS when the library or its export is
  // missing.
  int Run(EngineCall call, const std::atomic<bool>& abortRequested, NoticeWindow* window,
          const char* port, int mode, const char* password, TransferItem* items, int count,
          int* detail);

  // Forwards to the engine's own AbortIF while a transfer has the engine
  // loaded. RS_ERR_DLLSYS when the loaded engine has no AbortIF.
  int Abort();

  bool IsLoaded() const;

  // Tests load a stand-in engine; "" restores the real one.
  static void SetLibraryNameForTesting(const std::string& name);

 private:
  // Guards the library against being unloaded while Abort() calls into it.
  mutable std::mutex mutex_;
  DynamicLibrary library_;
};

}  // namespace tidewell::service
