/*
 * Wraps the serial link for request and response exchanges: a request is finished and sent, the
 * reply is read into one reused buffer and parsed, and window notices are forwarded only when a
 * callback is present.
 */
#include "engine/obex_session.h"

#include "platform/result_codes.h"

namespace wirelet {

int MapResponse(uint8_t code) {
  // The final bit is forced so codes with and without it match; Success and Continue fall to the
  // unknown code like any unlisted one.
  switch (code | kFinalBit) {
    case response::kBadRequest: return tidewell::RS_ERR_BADREQ;
    case response::kUnauthorized: return tidewell::RS_ERR_UNAUTHORIZED;
    case response::kForbidden: return tidewell::RS_ERR_FORBIDDEN;
    case response::kDatabaseFull: return tidewell::RS_ERR_DBFULL;
    case response::kDatabaseLocked: return tidewell::RS_ERR_DBLOCK;
    default: return tidewell::RS_ERR_UNKNOWN_ERRCODE;
  }
}

int Session::SendRequest(Request& request) {
  const auto packet = request.Finish();
  // A request too long to finish is reported as a link error and never touches the link.
  if (packet.empty()) return tidewell::RS_ERR_COM;
  return link_.SendPacket(packet);
}

int Session::ReceiveConnectResponse(ResponseView& view, bool& wellFormed) {
  const int result = link_.ReceivePacket(response_);
  if (result != tidewell::RS_NORMAL) return result;
  // wellFormed is set only when the receive succeeded.
  wellFormed = ParseResponse(response_, true, view);
  return tidewell::RS_NORMAL;
}

int Session::Exchange(Request& request, ResponseView& view) {
  int result = SendRequest(request);
  if (result != tidewell::RS_NORMAL) return result;
  result = link_.ReceivePacket(response_);
  if (result != tidewell::RS_NORMAL) return result;
  return ParseResponse(response_, false, view) ? tidewell::RS_NORMAL : tidewell::RS_ERR_COM;
}

void Session::Post(unsigned int message, uintptr_t wParam, int64_t lParam) const {
  NoticeWindow* window = state_.window;
  if (window != nullptr && window->post != nullptr) window->post(window, message, wParam, static_cast<intptr_t>(lParam));
}

intptr_t Session::Send(unsigned int message, uintptr_t wParam, int64_t lParam) const {
  NoticeWindow* window = state_.window;
  if (window == nullptr || window->send == nullptr) return 0;
  return window->send(window, message, wParam, static_cast<intptr_t>(lParam));
}

}  // namespace wirelet
