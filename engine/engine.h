// The OBEX engine behind libWirelet.so: one transfer call at a time over the
// handset's serial port, with cancellation from any thread. The library holds
// one Engine for as long as it is loaded; tests build their own, with hooks.
#pragma once

#include <atomic>

#include "engine/engine_state.h"
#include "engine/serial_link.h"
#include "platform/notice_window.h"
#include "platform/transfer_item.h"

namespace wirelet {

class Engine {
 public:
  explicit Engine(EngineHooks hooks = {}) : hooks_(std::move(hooks)), link_(hooks_.timing) {}
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Fetches objects (modes 2, 3, 5) into local files. Returns RS_NORMAL or an
  // RS_ERR_* code; `detail` receives the system error of the last failed file
  // operation. Missing arguments give RS_ERR_MODE with `detail` untouched.
  // After a failure the local files of the objects tried are removed.
  // A second call while one runs (from another thread, or from inside a
  // notice handler) is refused with RS_ERR_COM and touches nothing.
  int GetObjectData(NoticeWindow* window, const char* port, int mode, const char* password, const TransferItem* items,
                    int count, int* detail);
  // Sends local files (mode 1) or the records of store files (mode 4, whose
  // source files are removed after success). In mode 1 `detail` receives the
  // number of files of the last item sent.
  int PutObjectData(NoticeWindow* window, const char* port, int mode, const char* password, const TransferItem* items,
                    int count, int* detail);
  // Cancels the running call (and every later one of this engine). Any thread.
  void Abort();

 private:
  enum class Direction { Get, Put };
  int Run(Direction direction, NoticeWindow* window, const char* port, int mode, const char* password,
          const TransferItem* items, int count, int* detail);
  int RunCall(Direction direction, NoticeWindow* window, const char* port, int mode, const char* password,
              const TransferItem* items, int count, int* detail);
  int CleanUpAfterGet(int result, int mode, std::span<const TransferItem> items);
  int CleanUpAfterPut(int result, int mode, std::span<const TransferItem> items);

  EngineHooks hooks_;
  // One call at a time: the state and the link are single instances.
  std::atomic<bool> busy_{false};
  EngineState state_;
  SerialLink link_;
};

}  // namespace wirelet
