/*
 * Runs the OBEX session steps of a Session: Connect, SendAbort and Disconnect. Connect sends one
 * or two CONNECT requests, and by mode it answers the handset's digest challenge and checks the
 * handset's answer to its own. It stores peerMaxPacket, and sometimes connectionId, in the
 * session's state. SendAbort and Disconnect send a single request, carrying the Connection Id when
 * the session uses one. Each returns an RS_ code, and unexpected handset responses go through
 * MapResponse.
 */
#include "engine/connection.h"

#include <algorithm>
#include <ctime>

#include "engine/digest_auth.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"

namespace wirelet {
namespace {

using tidewell::RS_ERR_AUTHORITY;
using tidewell::RS_NORMAL;

// Responses are compared with the final bit cleared, so codes with and without it match.
constexpr uint8_t kSuccessCode = response::kSuccess & ~kFinalBit;
constexpr uint8_t kUnauthorizedCode = response::kUnauthorized & ~kFinalBit;
constexpr uint16_t kLargestPacket = 0xFFFF;

uint8_t Masked(uint8_t code) { return static_cast<uint8_t>(code & ~kFinalBit); }

std::span<const uint8_t> ServiceNameBytes() {
  return {reinterpret_cast<const uint8_t*>(kServiceName.data()), kServiceName.size()};
}

Digest NewEngineNonce(const Session& session) {
  // The utcNow hook, when set, replaces the system clock as the nonce's time source.
  const std::time_t now = session.Hooks().utcNow ? session.Hooks().utcNow() : std::time(nullptr);
  return EngineNonce(session.Mode(), now);
}

// The password that answers the handset's challenge, and the one the
// handset's answer to ours must be made with.
struct Passwords {
  std::string answer;
  std::string expected;
};

Passwords PasswordsOf(int mode, std::string_view text) {
  switch (mode) {
    // Send mode answers with an empty password and expects none.
    case TRANSFER_MODE_SEND: return {};
    case TRANSFER_MODE_RESTORE:
    // Restore and backup take two fields of the text: index 0 answers the handset, index 1 checks
    // the handset's answer.
    case TRANSFER_MODE_BACKUP: return {PasswordField(text, 0), PasswordField(text, 1)};
    default: return {std::string(text), {}};
  }
}

// The first CONNECT: modes 2 and 3 challenge the handset, modes 4 and 5 also
// name the service; mode 1 (and anything unknown) carries no header.
Request FirstConnect(const Session& session) {
  Request request = Request::Connect(kLargestPacket);
  const int mode = session.Mode();
  if (mode == TRANSFER_MODE_RESTORE || mode == TRANSFER_MODE_BACKUP) {
    request.AddBytes(header::kTarget, ServiceNameBytes());
  }
  if (mode >= TRANSFER_MODE_RECEIVE_ALL && mode <= TRANSFER_MODE_BACKUP) {
    request.AddBytes(header::kAuthChallenge, DigestEntry(NewEngineNonce(session)));
  }
  return request;
}

int ReadChallenge(const ResponseView& view, Digest& handsetNonce) {
  handsetNonce = {};
  for (const HeaderEntry& entry : view.headers) {
    // Any header other than a challenge, or a challenge entry that is refused, fails the whole
    // response.
    if (entry.id != header::kAuthChallenge) return RS_ERR_AUTHORITY;
    if (ReadHandsetChallenge(entry.Value(), handsetNonce) == EntryCheck::Refused) return RS_ERR_AUTHORITY;
  }
  return RS_NORMAL;
}

// The final response of the authenticated modes: Who names the service, the
// handset's digest answers our nonce, and the Connection Id is kept.
int CheckServiceResponse(Session& session, const ResponseView& view, const Digest& expected) {
  for (const HeaderEntry& entry : view.headers) {
    switch (entry.id) {
      case header::kWho:
        // Who must equal the service name byte for byte.
        if (!std::ranges::equal(entry.Value(), ServiceNameBytes())) return RS_ERR_AUTHORITY;
        break;
      case header::kAuthResponse:
        if (CheckHandsetAnswer(entry.Value(), expected) == EntryCheck::Refused) return RS_ERR_AUTHORITY;
        break;
      case header::kConnectionId:
        std::copy_n(entry.value, 4, session.State().connectionId.begin());
        break;
      // Any header outside these three refuses the response.
      default: return RS_ERR_AUTHORITY;
    }
  }
  return RS_NORMAL;
}

int SendAndRead(Session& session, Request& request, unsigned int notice, ResponseView& view, bool& wellFormed) {
  int result = session.SendRequest(request);
  if (result != RS_NORMAL) return result;
  // The listener gets the same notice twice per round, with 0 after sending and 1 after the
  // response.
  session.Post(notice, 0, 0);
  result = session.ReceiveConnectResponse(view, wellFormed);
  if (result != RS_NORMAL) return result;
  session.Post(notice, 1, 0);
  return RS_NORMAL;
}

}  // namespace

int Connect(Session& session, std::string_view password) {
  EngineState& state = session.State();
  const int mode = session.Mode();
  const Passwords passwords = PasswordsOf(mode, password);

  Request first = FirstConnect(session);
  ResponseView view;
  bool wellFormed = false;
  int result = SendAndRead(session, first, tidewell::WM_STATUSNOTICE_AUTHCHALLENGE, view, wellFormed);
  if (result != RS_NORMAL) return result;
  const uint8_t firstCode = Masked(view.code);
  // Only Success or Unauthorized may answer the first CONNECT; anything else is mapped to its own
  // result.
  if (firstCode != kSuccessCode && firstCode != kUnauthorizedCode) return MapResponse(view.code);
  if (!wellFormed || view.flags != 0) return RS_ERR_AUTHORITY;
  // Below the OBEX minimum a PUT would have no room for data.
  state.peerMaxPacket = std::max(view.maxPacket, kMinimumPeerPacket);
  // A success without a challenge is accepted only in send mode. In send mode an Unauthorized
  // still goes on to answer the challenge, using an empty password.
  if (firstCode == kSuccessCode) return mode == TRANSFER_MODE_SEND ? RS_NORMAL : RS_ERR_AUTHORITY;

  Digest handsetNonce;
  result = ReadChallenge(view, handsetNonce);
  if (result != RS_NORMAL) return result;

  // The second CONNECT offers the packet size the handset announced.
  Request second = Request::Connect(state.peerMaxPacket);
  Digest engineNonce{};
  if (session.UsesConnectionId()) {
    // A fresh nonce is made for this round, and it is this nonce, not the first CONNECT's, that
    // the handset's answer is checked against below.
    engineNonce = NewEngineNonce(session);
    second.AddBytes(header::kTarget, ServiceNameBytes());
    second.AddBytes(header::kAuthChallenge, DigestEntry(engineNonce));
  }
  second.AddBytes(header::kAuthResponse, DigestEntry(AnswerDigest(handsetNonce, passwords.answer)));
  result = SendAndRead(session, second, tidewell::WM_STATUSNOTICE_RESPONSE, view, wellFormed);
  if (result != RS_NORMAL) return result;
  const uint8_t secondCode = Masked(view.code);
  // Unauthorized here means the answer to the handset's challenge was refused.
  if (secondCode == kUnauthorizedCode) return RS_ERR_AUTHORITY;
  if (secondCode != kSuccessCode) return MapResponse(view.code);
  if (!wellFormed) return RS_ERR_AUTHORITY;

  if (mode == TRANSFER_MODE_RECEIVE_ALL || mode == TRANSFER_MODE_RECEIVE_SELECTED) {
    // Receive modes expect a bare response of only the fixed part, with no headers.
    return view.length == kConnectFixedPart ? RS_NORMAL : RS_ERR_AUTHORITY;
  }
  if (session.UsesConnectionId()) {
    return CheckServiceResponse(session, view, AnswerDigest(engineNonce, passwords.expected));
  }
  return RS_NORMAL;
}

int SendAbort(Session& session) {
  Request request(opcode::kAbort);
  if (session.UsesConnectionId()) session.AddConnectionId(request);
  ResponseView view;
  const int result = session.Exchange(request, view);
  if (result != RS_NORMAL) return result;
  // A successful abort still returns RS_ERR_ABORT, so the caller sees the transfer as aborted.
  return Masked(view.code) == kSuccessCode ? tidewell::RS_ERR_ABORT : MapResponse(view.code);
}

int Disconnect(Session& session, int previousResult) {
  Request request(opcode::kDisconnect);
  if (session.UsesConnectionId()) session.AddConnectionId(request);
  ResponseView view;
  const int result = session.Exchange(request, view);
  if (result != RS_NORMAL) return result;
  if (Masked(view.code) != kSuccessCode) return MapResponse(view.code);
  // A disconnect response that carries any headers beyond the fixed part counts as a communication
  // error.
  if (view.length != kPacketFixedPart) return tidewell::RS_ERR_COM;
  // After a clean disconnect only an earlier abort survives: a previousResult of RS_ERR_ABORT is
  // returned as it is, and any other becomes RS_NORMAL.
  return previousResult == tidewell::RS_ERR_ABORT ? tidewell::RS_ERR_ABORT : RS_NORMAL;
}

}  // namespace wirelet
