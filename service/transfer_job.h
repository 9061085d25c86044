// The state of one service call: what the flows produce and what the engine
// receives. One job exists per loaded library; it is reset at the start of
// every call and its working files are gone when the call returns.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/transfer_item.h"

namespace tidewell::service {

inline constexpr size_t kMaxTransferItems = 47;

struct TransferJob {
  // Set by AbortIF from another thread; read by the flows and the binding.
  std::atomic<bool> abortRequested{false};
  // Working files built before a send, in send order.
  std::vector<std::string> sendList;
  int fileCount = 0;
  int itemCount = 0;
  std::array<TransferItem, kMaxTransferItems> items{};
  // System error number of the last failed file operation.
  int lastError = 0;
  std::array<std::string, kMaxTransferItems> paths;

  void Reset();
};

}  // namespace tidewell::service
