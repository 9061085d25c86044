#include "engine/engine.h"

#include <span>
#include <string>
#include <string_view>

#include "engine/connection.h"
#include "engine/local_file.h"
#include "engine/object_receiver.h"
#include "engine/object_sender.h"
#include "engine/obex_session.h"
#include "engine/text_fields.h"
#include "platform/result_codes.h"

namespace wirelet {
namespace {

using tidewell::RS_ERR_ABORT;
using tidewell::RS_ERR_FILEIO;
using tidewell::RS_NORMAL;

constexpr size_t kPortTagLength = 8;

// Temporary record names carry the port's "COMn" part when it has one.
std::string PortTagOf(std::string_view port) {
  const size_t com = port.find("COM");
  if (com == std::string_view::npos) return {};
  return std::string(port.substr(com, kPortTagLength));
}

int RunFlow(Session& session, bool get, std::span<const TransferItem> items) {
  switch (session.Mode()) {
    case TRANSFER_MODE_SEND: return get ? RS_NORMAL : SendFiles(session, items);
    case TRANSFER_MODE_RECEIVE_ALL: return get ? ReceiveObjects(session, items) : RS_NORMAL;
    case TRANSFER_MODE_RECEIVE_SELECTED: return get ? ReceiveListedFiles(session, items) : RS_NORMAL;
    case TRANSFER_MODE_RESTORE: return get ? RS_NORMAL : SendRecords(session, items);
    case TRANSFER_MODE_BACKUP: return get ? ReceiveBackup(session, items) : RS_NORMAL;
    default: return RS_NORMAL;
  }
}

// Removes the local files of the first `tried` items; a file that is already
// gone is fine. RS_ERR_FILEIO with `lastError` when one cannot be removed.
int RemoveItemFiles(EngineState& state, std::span<const TransferItem> items, size_t tried, int result) {
  for (size_t i = 0; i < tried && i < items.size(); ++i) {
    if (const int error = RemoveFileIfPresent(std::string(TextOf(items[i].paths))); error != 0) {
      state.lastError = error;
      result = RS_ERR_FILEIO;
    }
  }
  return result;
}

}  // namespace

int Engine::GetObjectData(NoticeWindow* window, const char* port, int mode, const char* password,
                          const TransferItem* items, int count, int* detail) {
  return Run(Direction::Get, window, port, mode, password, items, count, detail);
}

int Engine::PutObjectData(NoticeWindow* window, const char* port, int mode, const char* password,
                          const TransferItem* items, int count, int* detail) {
  return Run(Direction::Put, window, port, mode, password, items, count, detail);
}

void Engine::Abort() {
  state_.abortRequested = true;
  // Only CONNECT's waits are cut short; later exchanges finish and the flow
  // stops before its next request.
  if (state_.connecting) link_.RaiseAbort();
}

int Engine::Run(Direction direction, NoticeWindow* window, const char* port, int mode, const char* password,
                const TransferItem* items, int count, int* detail) {
  if (busy_.exchange(true)) return tidewell::RS_ERR_COM;
  struct Release {
    std::atomic<bool>& flag;
    ~Release() { flag = false; }
  } release{busy_};
  try {
    return RunCall(direction, window, port, mode, password, items, count, detail);
  } catch (...) {
    // Out of memory, or a thread that could not start: end the call cleanly.
    link_.Close();
    state_.connecting = false;
    if (detail != nullptr) *detail = state_.lastError;
    return tidewell::RS_ERR_MEMORY;
  }
}

int Engine::RunCall(Direction direction, NoticeWindow* window, const char* port, int mode, const char* password,
                const TransferItem* items, int count, int* detail) {
  if (window == nullptr || port == nullptr || mode == 0 || password == nullptr || detail == nullptr || count == 0 ||
      items == nullptr) {
    return tidewell::RS_ERR_MODE;
  }
  const std::span<const TransferItem> itemList(items, count > 0 ? static_cast<size_t>(count) : 0);
  state_.portTag = PortTagOf(port);
  state_.window = window;
  state_.itemCount = static_cast<uint32_t>(count);
  state_.objectsTried = 0;
  state_.lastError = 0;

  Session session(state_, link_, hooks_, mode);
  int result = link_.Open(port);
  // The user can only fix a port that will not open when told why.
  if (result != RS_NORMAL) state_.lastError = link_.OpenError();
  if (result == RS_NORMAL) {
    state_.connecting = true;
    state_.connectionId = {};
    result = Connect(session, password);
    if (result == RS_NORMAL) state_.connecting = false;
    if (result != RS_NORMAL && state_.connecting && state_.abortRequested) {
      // Cancelled while connecting: nothing to abort or disconnect.
      link_.Close();
      *detail = state_.lastError;
      return RS_ERR_ABORT;
    }
    if (result == RS_NORMAL) result = RunFlow(session, direction == Direction::Get, itemList);
    if (result == RS_ERR_ABORT) result = SendAbort(session);
    if (result == RS_NORMAL || result == RS_ERR_ABORT) result = Disconnect(session, result);
  }
  link_.Close();
  result = direction == Direction::Get ? CleanUpAfterGet(result, mode, itemList)
                                       : CleanUpAfterPut(result, mode, itemList);
  *detail = state_.lastError;
  return result;
}

int Engine::CleanUpAfterGet(int result, int mode, std::span<const TransferItem> items) {
  if (result == RS_NORMAL) return result;
  if (mode == TRANSFER_MODE_RECEIVE_ALL || mode == TRANSFER_MODE_BACKUP) {
    // A failed receive leaves no received file behind, completed ones included.
    return RemoveItemFiles(state_, items, static_cast<size_t>(std::max(state_.objectsTried, 0)), result);
  }
  if (mode == TRANSFER_MODE_RECEIVE_SELECTED && !items.empty()) {
    RemoveFileIfPresent(std::string(PathLine(items[0].paths, 1)));
  }
  return result;
}

int Engine::CleanUpAfterPut(int result, int mode, std::span<const TransferItem> items) {
  if (result != RS_NORMAL || mode != TRANSFER_MODE_RESTORE) return result;
  // A completed restore consumes its source files.
  return RemoveItemFiles(state_, items, items.size(), result);
}

}  // namespace wirelet
