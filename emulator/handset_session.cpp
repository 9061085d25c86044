/*
 * Turns each raw OBEX request into the reply of a simulated handset. Handle parses the packet,
 * fills the caller's record, counts the request and applies any matching fault rules from the
 * config; otherwise it passes the request to Respond. Respond dispatches by opcode to the connect
 * handshake (with an optional challenge and digest exchange), disconnect, abort, and chunked PUT
 * and GET transfers backed by an ObjectStore on the configured folder. State kept between calls
 * includes the connection state, the per-session counters that fault rules key on, the silent
 * flag, both nonces and the PUT and GET buffers. A CONNECT that is not answering a challenge
 * resets all of it and rereads the config.
 */
#include "emulator/handset_session.h"

#include <algorithm>
#include <ctime>

#include "emulator/object_store.h"

namespace tidewell::emulator {

namespace {

// The version byte sent in every CONNECT answer, including refusals and challenges.
constexpr uint8_t kObexVersion = 0x10;
// Tag 0 carries our nonce in a challenge, the client's nonce in its challenge, and the 16-byte
// digest in an auth response.
constexpr uint8_t kTagDigestOrNonce = 0x00;
// The code used for store failures.
constexpr uint8_t kRespInternalError = 0xD0;
// Room for the envelope of a media file of 500 MB and more (Base64 adds a third).
constexpr std::size_t kMaxPutObject = 1024u * 1024 * 1024;
// Caps the nonce entry that Challenge sends.
constexpr int kMaxNonceEntry = 64;
// Pads the nonce entry when the configured nonce length is longer than the nonce.
constexpr uint8_t kNonceFiller = 0xA5;
// Compared byte for byte with a CONNECT's Target, and sent back as Who to Operator-style clients.
const std::string kService = obex::kServiceName;

// counters_ is indexed by enum value and sized to GetObject + 1, so every counted kind must have a
// value no greater than GetObject.
std::size_t KindIndex(RequestKind kind) { return static_cast<std::size_t>(kind); }

// Walks the tag-length-value entries of an authentication header; nullopt
// when tag 0 is absent or an entry runs past the value.
std::optional<std::vector<uint8_t>> TagZero(const std::vector<uint8_t>& value) {
  std::size_t at = 0;
  while (at + 2 <= value.size()) {
    const uint8_t tag = value[at];
    const std::size_t length = value[at + 1];
    if (at + 2 + length > value.size()) return std::nullopt;
    if (tag == kTagDigestOrNonce) {
      return std::vector<uint8_t>(value.begin() + static_cast<std::ptrdiff_t>(at + 2),
                                  value.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
    }
    at += 2 + length;
  }
  return std::nullopt;
}

uint8_t StoreStatusCode(ObjectStore::Status status) {
  switch (status) {
    case ObjectStore::Status::Ok: return obex::kRespSuccess;
    case ObjectStore::Status::NotFound: return obex::kRespNotFound;
    case ObjectStore::Status::BadName: return obex::kRespBadRequest;
    case ObjectStore::Status::Full: return obex::kRespDatabaseFull;
    case ObjectStore::Status::Failed: return kRespInternalError;
  }
  return kRespInternalError;
}

// packetLength is cut to 16 bits. With several Name headers the last one is kept. Body and
// EndOfBody sizes add into bodyBytes, and a ConnectionId is recorded only when it is exactly 4
// bytes long.
void FillRecord(const ParsedRequest& request, std::size_t size, RecordedRequest& record) {
  record.opcode = request.opcode;
  record.final = (request.opcode & obex::kFinalBit) != 0;
  record.packetLength = static_cast<uint16_t>(size);
  record.headers = request.headers;
  record.malformed = request.malformed;
  record.connectVersion = request.version;
  record.connectFlags = request.flags;
  record.connectMaxPacket = request.maxPacket;
  for (const auto& header : request.headers) {
    switch (header.id) {
      case obex::kHdrName: record.name = Utf16BeToUtf8(header.value); break;
      case obex::kHdrConnectionId:
        if (header.value.size() == 4) record.connectionId = ReadU32(header.value.data());
        break;
      case obex::kHdrBody:
        record.hasBody = true;
        record.bodyBytes += header.value.size();
        break;
      case obex::kHdrEndOfBody:
        record.hasEndOfBody = true;
        record.bodyBytes += header.value.size();
        break;
      default: break;
    }
  }
}

// Rewrites a finished answer the way a FaultRule asks.
void Deform(const FaultRule& rule, bool connectAnswer, Reply& reply) {
  auto& bytes = reply.bytes;
  switch (rule.kind) {
    case FaultKind::BadHeaderLength: {
      // The header goes in after the 3-byte opcode and length, or after the 7 bytes a CONNECT
      // answer carries. For example, value 0x1234 inserts {Body, 0x12, 0x34}, which announces a
      // length the packet does not hold.
      const std::size_t at = connectAnswer ? 7 : 3;
      if (bytes.size() < at) break;
      const uint8_t header[] = {obex::kHdrBody, static_cast<uint8_t>(rule.value >> 8), static_cast<uint8_t>(rule.value)};
      bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), std::begin(header), std::end(header));
      // The packet's own length field is updated to the new size only while that size fits 16
      // bits.
      if (bytes.size() <= 0xFFFF) WriteU16(&bytes[1], static_cast<uint16_t>(bytes.size()));
      break;
    }
    case FaultKind::ShortPacket: {
      // At least 3 bytes are kept, yet the length field states rule.value even when that value is
      // below 3.
      const std::size_t keep = std::max<std::size_t>(rule.value, 3);
      if (bytes.size() > keep) bytes.resize(keep);
      WriteU16(&bytes[1], static_cast<uint16_t>(rule.value));
      break;
    }
    // The cut itself is left to whoever sends the reply, through sendOnly.
    case FaultKind::TruncatedPacket: reply.sendOnly = rule.value; break;
    default: break;
  }
}

}  // namespace

HandsetSession::HandsetSession(std::function<EmulatorConfig()> currentConfig)
    : currentConfig_(std::move(currentConfig)), config_(currentConfig_()) {
  // One counter per RequestKind, all starting at zero.
  counters_.assign(KindIndex(RequestKind::GetObject) + 1, 0);
}

// Rereading the config here means changes take effect from the next fresh CONNECT; session_
// numbers sessions in the records.
void HandsetSession::StartSession() {
  config_ = currentConfig_();
  ++session_;
  state_ = State::Idle;
  silent_ = false;
  clientNonce_.reset();
  connectionIdIssued_ = false;
  std::fill(counters_.begin(), counters_.end(), 0);
  EndTransfers();
}

// Keeps the config, counters and session number; only the connection state and transfers are
// reset.
void HandsetSession::ClientLeft() {
  state_ = State::Idle;
  EndTransfers();
}

void HandsetSession::EndTransfers() {
  putActive_ = false;
  putName_.clear();
  putBytes_.clear();
  getActive_ = false;
  pendingGetName_.reset();
  getBytes_.clear();
  getOffset_ = 0;
}

// Runs before MatchingRules, so a rule's nth includes the current request: nth 2 on Put matches
// the second PUT packet of the session. PutObject counts only the first packet of each object,
// while no PUT is under way. Masking with 0x7F makes PUT and final PUT count alike.
void HandsetSession::CountRequest(const ParsedRequest& request) {
  const auto count = [this](RequestKind kind) { ++counters_[KindIndex(kind)]; };
  count(RequestKind::Any);
  const uint8_t op = request.opcode;
  if (op == obex::kOpConnect) count(RequestKind::Connect);
  else if (op == obex::kOpDisconnect) count(RequestKind::Disconnect);
  else if (op == obex::kOpAbort) count(RequestKind::Abort);
  else if (op == obex::kOpSetPath) count(RequestKind::SetPath);
  else if ((op & 0x7F) == obex::kOpPut) {
    count(RequestKind::Put);
    if (!putActive_) count(RequestKind::PutObject);
  } else if ((op & 0x7F) == obex::kOpGet) {
    count(RequestKind::Get);
    if (request.Find(obex::kHdrName) != nullptr) count(RequestKind::GetObject);
  }
}

// A rule with nth 0 matches every request of its kind; otherwise it matches only when that kind's
// counter equals nth.
std::vector<const FaultRule*> HandsetSession::MatchingRules(const ParsedRequest& request) const {
  const uint8_t op = request.opcode;
  const bool isPut = (op & 0x7F) == obex::kOpPut;
  const bool isGet = (op & 0x7F) == obex::kOpGet;
  std::vector<const FaultRule*> matches;
  for (const auto& rule : config_.faults) {
    bool applies = false;
    switch (rule.on) {
      case RequestKind::Any: applies = true; break;
      case RequestKind::Connect: applies = op == obex::kOpConnect; break;
      case RequestKind::Disconnect: applies = op == obex::kOpDisconnect; break;
      case RequestKind::Abort: applies = op == obex::kOpAbort; break;
      case RequestKind::SetPath: applies = op == obex::kOpSetPath; break;
      case RequestKind::Put: applies = isPut; break;
      case RequestKind::Get: applies = isGet; break;
      case RequestKind::PutObject: applies = isPut && !putActive_; break;
      case RequestKind::GetObject: applies = isGet && request.Find(obex::kHdrName) != nullptr; break;
    }
    if (applies && (rule.nth == 0 || counters_[KindIndex(rule.on)] == rule.nth)) matches.push_back(&rule);
  }
  return matches;
}

Reply HandsetSession::Handle(std::span<const uint8_t> packet, RecordedRequest& record) {
  const ParsedRequest request = ParseRequest(packet);
  Reply reply;
  // A CONNECT carrying an auth response while challenged continues the same session. Any other
  // CONNECT starts a new session, which resets the counters before this request is counted.
  const bool answersChallenge =
      state_ == State::Challenged && request.Find(obex::kHdrAuthResponse) != nullptr;
  if (request.opcode == obex::kOpConnect && !answersChallenge) {
    StartSession();
    reply.freshSession = true;
  }
  FillRecord(request, packet.size(), record);
  record.session = session_;
  // Once silent, requests are still recorded but never answered; only a new CONNECT clears the
  // flag, through StartSession above.
  if (silent_) {
    reply.answer = false;
    return reply;
  }

  CountRequest(request);
  const FaultRule* deform = nullptr;
  // Delay and Garbage add up over all matching rules, while Silence and HangUp act at the first
  // one met in config order. For the remaining rules, the first Refuse outranks any earlier rule;
  // otherwise the first rule wins. For example, [ShortPacket, Refuse] yields a refusal.
  for (const FaultRule* rule : MatchingRules(request)) {
    switch (rule->kind) {
      case FaultKind::Delay: reply.delay += std::chrono::milliseconds(rule->value); break;
      case FaultKind::Garbage: reply.noiseBefore += rule->value; break;
      case FaultKind::Silence:
        silent_ = true;
        reply.answer = false;
        return reply;
      case FaultKind::HangUp:
        reply.hangUp = true;
        reply.answer = false;
        return reply;
      case FaultKind::Refuse:
        if (deform == nullptr || deform->kind != FaultKind::Refuse) deform = rule;
        break;
      default:
        if (deform == nullptr) deform = rule;
        break;
    }
  }

  const bool isConnect = request.opcode == obex::kOpConnect;
  // A refusal replaces the whole answer without running Respond, so nothing is stored or read.
  if (deform != nullptr && deform->kind == FaultKind::Refuse) {
    if (isConnect) state_ = State::Idle;
    if ((request.opcode & 0x7F) == obex::kOpPut || (request.opcode & 0x7F) == obex::kOpGet) EndTransfers();
    reply.bytes = isConnect ? ConnectRefusal(deform->code) : Simple(deform->code);
  } else {
    reply.bytes = Respond(request, reply);
    if (deform != nullptr) Deform(*deform, isConnect, reply);
  }
  // The response code is recorded as 0 when there are no reply bytes.
  record.responseCode = reply.bytes.empty() ? 0 : reply.bytes[0];
  record.responseLength = reply.bytes.size();
  return reply;
}

std::vector<uint8_t> HandsetSession::Respond(const ParsedRequest& request, Reply& reply) {
  const uint8_t op = request.opcode;
  // CONNECT is handled in any state, and even a malformed one is answered with the connect fields.
  if (op == obex::kOpConnect) return request.malformed ? ConnectRefusal(obex::kRespBadRequest) : Connect(request);
  if (request.malformed) return Simple(obex::kRespBadRequest);
  if (op == obex::kOpDisconnect) return Disconnect();
  if (op == obex::kOpAbort) {
    EndTransfers();
    return Simple(obex::kRespSuccess);
  }
  // Until connected, every request except CONNECT, DISCONNECT and ABORT is answered Unauthorized.
  if (state_ != State::Connected) return Simple(obex::kRespUnauthorized);
  // A request that is too long also abandons any transfer under way.
  if (request.length > AcceptedRequestLength(op)) {
    EndTransfers();
    return Simple(obex::kRespBadRequest);
  }
  // Checked only after an id has been issued; a request with no ConnectionId header still passes.
  if (ConnectionIdMismatch(request)) return Simple(obex::kRespServiceUnavailable);
  if ((op & 0x7F) == obex::kOpPut) return Put(request, reply);
  if ((op & 0x7F) == obex::kOpGet) return Get(request);
  return Simple(obex::kRespNotImplemented);
}

std::vector<uint8_t> HandsetSession::Simple(uint8_t code) const { return ResponseBuilder(code).Finish(); }

std::vector<uint8_t> HandsetSession::ConnectRefusal(uint8_t code) const {
  return ResponseBuilder(code).ConnectFields(kObexVersion, ConnectFlags(), config_.maxPacket).Finish();
}

bool HandsetSession::ConnectionIdMismatch(const ParsedRequest& request) const {
  if (!connectionIdIssued_) return false;
  const RecordedHeader* id = request.Find(obex::kHdrConnectionId);
  return id != nullptr && (id->value.size() != 4 || ReadU32(id->value.data()) != config_.connectionId);
}

// A PUT must fit our announced maximum exactly: that is how a client's body
// chunking is checked. Other requests may use the 255 bytes every OBEX peer
// accepts, as a Name can need more room than a tiny maximum leaves.
std::size_t HandsetSession::AcceptedRequestLength(uint8_t opcode) const {
  constexpr std::size_t kObexMinimumPacket = 255;
  if ((opcode & 0x7F) == obex::kOpPut) return config_.maxPacket;
  return std::max<std::size_t>(config_.maxPacket, kObexMinimumPacket);
}

// clientMaxPacket_ is set by Connect; our answers never exceed either side's maximum.
std::size_t HandsetSession::ResponseLimit() const {
  return std::min<std::size_t>(config_.maxPacket, clientMaxPacket_);
}

std::vector<uint8_t> HandsetSession::Connect(const ParsedRequest& request) {
  clientMaxPacket_ = request.maxPacket;
  if (const RecordedHeader* challenge = request.Find(obex::kHdrAuthChallenge)) {
    const auto nonce = TagZero(challenge->value);
    if (config_.checkClientNonce && !ClientNonceAccepted(request, nonce)) {
      state_ = State::Idle;
      return ConnectRefusal(obex::kRespForbidden);
    }
    if (nonce) {
      Nonce copy{};
      // A longer client nonce is cut to the Nonce size, and a shorter one is padded with zeros.
      std::copy_n(nonce->begin(), std::min(nonce->size(), copy.size()), copy.begin());
      clientNonce_ = copy;
    }
  }
  // StartSession returns every other CONNECT to Idle, so this branch is reached only with an auth
  // response in hand.
  if (state_ == State::Challenged) return AnswerChallenge(request);

  const RecordedHeader* target = request.Find(obex::kHdrTarget);
  if (target != nullptr) {
    // The Target must equal the service name exactly; a matching Target makes the client
    // Operator-style, which shapes ConnectSuccess.
    if (std::string(target->value.begin(), target->value.end()) != kService) {
      return ConnectRefusal(obex::kRespServiceUnavailable);
    }
    style_ = ClientStyle::Operator;
  } else {
    style_ = request.Find(obex::kHdrAuthChallenge) != nullptr ? ClientStyle::Plain : ClientStyle::Bare;
  }
  // The client connects without a challenge when challenges are turned off, or when a Bare client
  // is allowed without one.
  if (config_.auth.noChallenge || (style_ == ClientStyle::Bare && config_.acceptWithoutChallenge)) {
    state_ = State::Connected;
    auto response = ResponseBuilder(obex::kRespSuccess).ConnectFields(kObexVersion, ConnectFlags(), config_.maxPacket);
    if (config_.auth.extraHeaderOnConnectSuccess) response.Text(obex::kHdrDescription, "emulator");
    return response.Finish();
  }
  return Challenge();
}

std::vector<uint8_t> HandsetSession::Challenge() {
  state_ = State::Challenged;
  // Each challenge, including a repeat after a wrong digest, uses a new nonce unless a fixed one
  // is configured.
  ourNonce_ = config_.fixedNonce ? *config_.fixedNonce : RandomNonce();
  auto response = ResponseBuilder(obex::kRespUnauthorized).ConnectFields(kObexVersion, ConnectFlags(), config_.maxPacket);
  if (config_.auth.challengeWithoutHeader) return response.Finish();

  const auto& auth = config_.auth;
  // A negative length becomes 0 and anything above 64 becomes 64; positions past the nonce are
  // filled with 0xA5.
  const int length = std::clamp(auth.nonceLength, 0, kMaxNonceEntry);
  std::vector<uint8_t> value{kTagDigestOrNonce, static_cast<uint8_t>(length)};
  for (int i = 0; i < length; ++i) {
    value.push_back(i < static_cast<int>(ourNonce_.size()) ? ourNonce_[static_cast<std::size_t>(i)] : kNonceFiller);
  }
  // This replaces the length-based entry built above and uses the first 8 nonce bytes.
  if (auth.authEntryPastHeader) {
    // The entry promises 16 bytes; the header ends after 8 of them.
    value = {kTagDigestOrNonce, 16};
    value.insert(value.end(), ourNonce_.begin(), ourNonce_.begin() + 8);
  }
  // Extra entries follow the tag-0 entry in both cases.
  value.insert(value.end(), auth.extraChallengeEntries.begin(), auth.extraChallengeEntries.end());
  return response.Bytes(obex::kHdrAuthChallenge, value).Finish();
}

// The minute before counts too: the client may have made its nonce just
// before the minute turned.
bool HandsetSession::ClientNonceAccepted(const ParsedRequest& request,
                                         const std::optional<std::vector<uint8_t>>& nonce) const {
  constexpr std::time_t kMinute = 60;
  if (!nonce) return false;
  const bool serviceNamed = request.Find(obex::kHdrTarget) != nullptr;
  // An injected clock replaces time(nullptr) when one is set.
  const std::time_t now = config_.utcNow ? config_.utcNow() : std::time(nullptr);
  for (const std::time_t when : {now, now - kMinute}) {
    const Nonce expected = EngineChallengeNonce(serviceNamed, when);
    // The four-argument equal makes a nonce of a different length fail.
    if (std::equal(expected.begin(), expected.end(), nonce->begin(), nonce->end())) return true;
  }
  return false;
}

// The digest must be a tag-0 entry of exactly 16 bytes and equal ObexDigest of our last nonce and
// the password.
bool HandsetSession::DigestMatches(const ParsedRequest& request) const {
  const RecordedHeader* answer = request.Find(obex::kHdrAuthResponse);
  if (answer == nullptr) return false;
  const auto digest = TagZero(answer->value);
  if (!digest || digest->size() != 16) return false;
  const Digest expected = ObexDigest(ourNonce_, config_.password);
  return std::equal(expected.begin(), expected.end(), digest->begin());
}

std::vector<uint8_t> HandsetSession::AnswerChallenge(const ParsedRequest& request) {
  // refuseCorrectDigest re-challenges even a correct digest, so the client never gets connected.
  if (!DigestMatches(request) || config_.auth.refuseCorrectDigest) return Challenge();
  return ConnectSuccess(request);
}

std::vector<uint8_t> HandsetSession::ConnectSuccess(const ParsedRequest& request) {
  (void)request;
  state_ = State::Connected;
  const auto& auth = config_.auth;
  auto response = ResponseBuilder(obex::kRespSuccess).ConnectFields(kObexVersion, ConnectFlags(), config_.maxPacket);
  // Who, the auth response and the connection id go only to Operator-style clients.
  if (style_ == ClientStyle::Operator) {
    if (!auth.noWho) response.Text(obex::kHdrWho, auth.badWho ? "ZEV-OPERATOX" : kService);
    if (clientNonce_) {
      // Answers the client's own challenge with answerPassword, or with password when
      // answerPassword is unset.
      Digest digest = ObexDigest(*clientNonce_, config_.answerPassword.value_or(config_.password));
      if (auth.wrongDigest) digest[0] ^= 0xFF;
      std::vector<uint8_t> value{kTagDigestOrNonce, 16};
      value.insert(value.end(), digest.begin(), digest.end());
      response.Bytes(obex::kHdrAuthResponse, value);
    }
    if (!auth.noConnectionId) {
      response.U32(obex::kHdrConnectionId, config_.connectionId);
      connectionIdIssued_ = true;
    }
  }
  if (auth.extraHeaderOnConnectSuccess) response.Text(obex::kHdrDescription, "emulator");
  return response.Finish();
}

// Counters and the session number are kept; after this, requests other than CONNECT, DISCONNECT
// and ABORT are Unauthorized.
std::vector<uint8_t> HandsetSession::Disconnect() {
  EndTransfers();
  const bool withId = config_.auth.disconnectWithHeaders;
  state_ = State::Idle;
  auto response = ResponseBuilder(obex::kRespSuccess);
  if (withId) response.U32(obex::kHdrConnectionId, config_.connectionId);
  return response.Finish();
}

std::vector<uint8_t> HandsetSession::Put(const ParsedRequest& request, Reply& reply) {
  const bool final = (request.opcode & obex::kFinalBit) != 0;
  if (!putActive_) {
    // Starting a PUT abandons any GET.
    getActive_ = false;
    const RecordedHeader* name = request.Find(obex::kHdrName);
    if (name == nullptr) return Simple(obex::kRespBadRequest);
    putName_ = Utf16BeToUtf8(name->value);
    // Both a missing Name and an unsafe name are refused before any body bytes are kept.
    if (!ObjectStore::IsSafeName(putName_)) return Simple(obex::kRespBadRequest);
    putActive_ = true;
    putBytes_.clear();
  }
  for (const auto& header : request.headers) {
    if (header.id != obex::kHdrBody && header.id != obex::kHdrEndOfBody) continue;
    // The size check runs before appending, so the buffer never grows beyond kMaxPutObject; going
    // over ends the transfer.
    if (putBytes_.size() + header.value.size() > kMaxPutObject) {
      EndTransfers();
      return Simple(obex::kRespDatabaseFull);
    }
    putBytes_.insert(putBytes_.end(), header.value.begin(), header.value.end());
  }
  if (!final) return Simple(obex::kRespContinue);

  // The store is written only once, at the final packet; reply.stored carries what was written.
  const auto status = ObjectStore(config_.store).Put(putName_, putBytes_);
  if (status == ObjectStore::Status::Ok) reply.stored = StoredObject{session_, putName_, putBytes_};
  putActive_ = false;
  putBytes_.clear();
  return Simple(StoreStatusCode(status));
}

std::vector<uint8_t> HandsetSession::Get(const ParsedRequest& request) {
  putActive_ = false;
  const RecordedHeader* name = request.Find(obex::kHdrName);
  if (name != nullptr) {
    getActive_ = false;
    // A new Name replaces any pending or active GET.
    pendingGetName_ = Utf16BeToUtf8(name->value);
  }
  // A GET without the final bit still has request headers to come.
  if ((request.opcode & obex::kFinalBit) == 0) return Simple(obex::kRespContinue);
  if (pendingGetName_) {
    auto object = ObjectStore(config_.store).Get(*pendingGetName_);
    pendingGetName_.reset();
    if (object.status != ObjectStore::Status::Ok) return Simple(StoreStatusCode(object.status));
    getBytes_ = std::move(object.bytes);
    getOffset_ = 0;
    getActive_ = true;
    getFirstPacket_ = true;
  }
  // A final GET with no pending name and no transfer under way is refused; otherwise each final
  // GET fetches the next chunk.
  if (!getActive_) return Simple(obex::kRespBadRequest);
  return NextGetPacket();
}

std::vector<uint8_t> HandsetSession::NextGetPacket() {
  const bool withLength = getFirstPacket_ && config_.sendLength;
  // Overhead is the 3-byte response head, a 5-byte Length header on the first packet, and a 3-byte
  // body header. With a limit of 255, the first packet carries up to 244 body bytes and later ones
  // up to 249.
  const std::size_t overhead = 3 + (withLength ? 5 : 0) + 3;
  const std::size_t limit = ResponseLimit();
  // Below any sensible size, one body byte per packet still makes progress.
  const std::size_t room = limit > overhead ? limit - overhead : 1;
  const std::size_t chunk = std::min(room, getBytes_.size() - getOffset_);
  // An empty object gives chunk 0 and last at once: a single Success reply with an empty
  // EndOfBody.
  const bool last = getOffset_ + chunk == getBytes_.size();

  ResponseBuilder response(last ? obex::kRespSuccess : obex::kRespContinue);
  if (withLength) response.U32(obex::kHdrLength, static_cast<uint32_t>(getBytes_.size()));
  response.Bytes(last ? obex::kHdrEndOfBody : obex::kHdrBody,
                 std::span<const uint8_t>(getBytes_.data() + getOffset_, chunk));
  getOffset_ += chunk;
  getFirstPacket_ = false;
  if (last) {
    getActive_ = false;
    getBytes_.clear();
    getOffset_ = 0;
  }
  return response.Finish();
}

}  // namespace tidewell::emulator
