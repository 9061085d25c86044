// One transfer as the main window holds it: the thread's parameter object,
// the notice channel the libraries report through, and the thread itself.
// Kept together so that an abandoned transfer keeps all three alive until
// its thread has ended.
#pragma once

#include <memory>

#include "app/qt_notice_window.h"
#include "app/workflows/transfer_thread.h"
#include "app/workflows/transfer_thread_control.h"

namespace tidewell::app {

struct CTransferRun {
  CTransThread request;
  std::shared_ptr<CNoticeChannel> channel;
  CTransThreadControl control;
};

}  // namespace tidewell::app
