// One OBEX conversation over the serial link: composes nothing itself, but
// sends a finished request, reads and parses its response, and carries what
// every exchange of the call needs (mode, Connection Id, notices).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/engine_state.h"
#include "engine/obex_codec.h"
#include "engine/serial_link.h"

namespace wirelet {

class Session {
 public:
  Session(EngineState& state, SerialLink& link, const EngineHooks& hooks, int mode)
      : state_(state), link_(link), hooks_(hooks), mode_(mode) {}

  EngineState& State() { return state_; }
  const EngineHooks& Hooks() const { return hooks_; }
  int Mode() const { return mode_; }
  // Modes 4 and 5 address the service and name the connection in requests.
  bool UsesConnectionId() const { return mode_ == TRANSFER_MODE_RESTORE || mode_ == TRANSFER_MODE_BACKUP; }

  void AddConnectionId(Request& request) const { request.AddFourBytes(header::kConnectionId, state_.connectionId); }

  // Sends the request and reads its response into `view` (valid until the
  // next exchange). Link failures give their code; a response that is not
  // well formed gives RS_ERR_COM.
  int Exchange(Request& request, ResponseView& view);

  // The two halves, for CONNECT, which posts notices in between. A CONNECT
  // response that is not well formed is handed back with `wellFormed` false
  // for the connection logic to judge.
  int SendRequest(Request& request);
  int ReceiveConnectResponse(ResponseView& view, bool& wellFormed);

  void Post(unsigned int message, uintptr_t wParam, int64_t lParam) const;
  void PostData(unsigned int message, int64_t lParam) const { Post(message, static_cast<uintptr_t>(state_.kind), lParam); }
  intptr_t Send(unsigned int message, uintptr_t wParam, int64_t lParam) const;

 private:
  EngineState& state_;
  SerialLink& link_;
  const EngineHooks& hooks_;
  const int mode_;
  std::vector<uint8_t> response_;
};

// The transfer result of an OBEX error response.
int MapResponse(uint8_t code);

}  // namespace wirelet
