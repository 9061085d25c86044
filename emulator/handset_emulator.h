// The handset emulator: the handset's side of OBEX over the master end of a
// pseudo-terminal. Clients (the engine, a test, a demo) open PortPath() like a
// serial device; the emulator serves a store folder, authenticates the client
// and can misbehave on purpose (see FaultRule, AuthFaults, TransportFaults).
//
// Store layout (all paths relative to EmulatorConfig::store):
//   telecom/pb.vcf, telecom/cal.vcs, telecom/<backup store>.vnt ...
//       Whole objects: a GET of that name serves the file's bytes as they are.
//       A catalogue name without a file is served as an empty object
//       (Length 0, empty End of Body); any other missing name gets Not Found.
//   telecom/pn_vi/ pn_au/ pn_im/ pn_vo/ pn_mi/ pn_vc/ pn_ic/
//       Media folders holding plain files (hidden files and "info.log" are not
//       media). From them the emulator builds:
//         telecom/pn_xx_p.vnt   the list object: one vNote record per file in
//                               name order (SUMMARY the name without
//                               extension, then X-PN-FILENAME quoted-printable
//                               UTF-8, then X-PN-INDEX its 1-based position:
//                               the title list line reads title:name:index);
//         telecom/pn_xx/<n>.vnt the vNote envelope of file n (Base64 body);
//         telecom/pn_xx.vnt     all envelopes one after another, unless a file
//                               of that name exists.
//   telecom/<x>/info.log
//       Served from the file when it exists; else built as
//       "Total-Records:<n>\r\n": n = the media files of folder telecom/<x>/,
//       or the records ("END:VCARD", "END:VEVENT", "END:VTODO", "END:VNOTE"
//       lines) of the whole object telecom/<x>.<ext>, or 0.
// PUT objects are recorded (StoredObjects) and written into the store:
//   "pb.vcf" is appended to telecom/pb.vcf; the VEVENT and VTODO records of
//   a calendar ("cal.vcs", any name ending in ".vcs") join the stored
//   calendar object before its first END:VCALENDAR line (an empty store gets
//   "BEGIN:VCALENDAR", "VERSION:1.0", the records, "END:VCALENDAR"), so a
//   later GET serves one calendar holding every record, as a handset does; a
//   calendar object without a complete record is appended as it is;
//   a media kind's object ("pn_vi.vnt" ...) is unpacked: every vNote envelope
//   in it becomes a file in its media folder, named by X-PN-FILENAME (the
//   part after the last "\"; an existing file is replaced); any other bare
//   name is appended to telecom/<name>; a name with "/" is appended to that
//   path. Names that would leave the store (absolute, "..", empty parts) are
//   refused with Bad Request and nothing is written.
//
// Sessions: every CONNECT that does not answer our challenge starts a fresh
// session (configuration snapshot, counters, state). Any number of sessions
// may follow each other on the same pty; the emulator keeps its own slave
// descriptor open so the pty survives between clients. A kept slave would
// also keep a client's exclusive mode (TIOCEXCL) alive and lock out the next
// client, so the emulator clears that flag once a client has sent request
// bytes and when it closes the port: exclusivity of this pty holds only until
// a client's first request. Answers a client left unread are discarded when
// it closes the port and at every fresh CONNECT.
//
// Authentication, by what the first CONNECT carries:
//   Target "ZEV-OPERATOR" (modes 4, 5): Unauthorized + Authenticate Challenge
//     (16-byte nonce); the second CONNECT's digest must be MD5(nonce ":"
//     password); success carries Who "ZEV-OPERATOR", an Authenticate Response
//     MD5(client nonce ":" answerPassword) and the Connection Id.
//   Authenticate Challenge without Target (modes 2, 3): the same challenge;
//     success carries no header.
//   Neither (mode 1 style): Success at once when acceptWithoutChallenge, else
//     the same challenge as modes 2 and 3.
//   A wrong or missing digest is answered with Unauthorized and a new
//   challenge.
//   The client's own challenge must carry the nonce the engine makes (see
//   checkClientNonce); a CONNECT challenging with another one is refused with
//   Forbidden.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tidewell::emulator {

// OBEX wire constants the emulator and its tests speak in.
namespace obex {
inline constexpr uint8_t kFinalBit = 0x80;
inline constexpr uint8_t kOpConnect = 0x80;
inline constexpr uint8_t kOpDisconnect = 0x81;
inline constexpr uint8_t kOpPut = 0x02;
inline constexpr uint8_t kOpGet = 0x03;
inline constexpr uint8_t kOpSetPath = 0x85;
inline constexpr uint8_t kOpAbort = 0xFF;

inline constexpr uint8_t kRespContinue = 0x90;
inline constexpr uint8_t kRespSuccess = 0xA0;
inline constexpr uint8_t kRespBadRequest = 0xC0;
inline constexpr uint8_t kRespUnauthorized = 0xC1;
inline constexpr uint8_t kRespForbidden = 0xC3;
inline constexpr uint8_t kRespNotFound = 0xC4;
inline constexpr uint8_t kRespNotImplemented = 0xD1;
inline constexpr uint8_t kRespServiceUnavailable = 0xD3;
inline constexpr uint8_t kRespDatabaseFull = 0xE0;
inline constexpr uint8_t kRespDatabaseLocked = 0xE1;

inline constexpr uint8_t kHdrName = 0x01;
inline constexpr uint8_t kHdrDescription = 0x05;
inline constexpr uint8_t kHdrTarget = 0x46;
inline constexpr uint8_t kHdrBody = 0x48;
inline constexpr uint8_t kHdrEndOfBody = 0x49;
inline constexpr uint8_t kHdrWho = 0x4A;
inline constexpr uint8_t kHdrAuthChallenge = 0x4D;
inline constexpr uint8_t kHdrAuthResponse = 0x4E;
inline constexpr uint8_t kHdrLength = 0xC3;
inline constexpr uint8_t kHdrConnectionId = 0xCB;

inline constexpr char kServiceName[] = "ZEV-OPERATOR";  // 12 bytes on the wire
}  // namespace obex

using Nonce = std::array<uint8_t, 16>;

// Which requests a FaultRule watches. Put/Get count packets; PutObject and
// GetObject count objects (a PUT's first packet, a GET carrying a Name) and
// act on that first packet.
enum class RequestKind { Any, Connect, Disconnect, Put, Get, Abort, SetPath, PutObject, GetObject };

enum class FaultKind {
  Refuse,            // answer with `code` (final bit included) and no header (a CONNECT:
                     // the 7-byte form with version, flags, maximum packet length); the
                     // refused PUT or GET object is dropped
  Silence,           // answer neither this request nor any other until the next CONNECT
  HangUp,            // close the master instead of answering; serving ends
  Delay,             // wait `value` ms before answering normally
  Garbage,           // write `value` bytes of modem-style noise ("\r\nOK\r\n" repeated)
                     // before the normal answer
  BadHeaderLength,   // put a Body header whose length field is `value` first in the
                     // header area (0..2 is malformed; larger than the packet runs past it)
  ShortPacket,       // cut the answer to `value` bytes (at least 3) and write `value` into its
                     // length field (0..2: a length below 3; 5 on a CONNECT: shorter than 7)
  TruncatedPacket,   // send only the first `value` bytes; the length field promises the rest
};

struct FaultRule {
  RequestKind on = RequestKind::Any;
  int nth = 0;                     // 1-based, counted per session; 0 = every matching request
  FaultKind kind = FaultKind::Refuse;
  uint8_t code = obex::kRespForbidden;  // for Refuse
  uint32_t value = 0;              // see FaultKind
};

// Misbehaviour in the authentication dialogue and at DISCONNECT.
struct AuthFaults {
  bool noChallenge = false;              // first CONNECT answered with Success, whatever the client
  bool challengeWithoutHeader = false;   // Unauthorized carrying no Authenticate Challenge
  bool flagsNotZero = false;             // CONNECT responses carry flags 0x01
  int nonceLength = 16;                  // length of our challenge's nonce entry (0..64)
  std::vector<uint8_t> extraChallengeEntries;  // raw TLV bytes appended after the nonce entry
  bool authEntryPastHeader = false;      // nonce entry's length byte claims more than the header holds
  bool refuseCorrectDigest = false;      // second CONNECT answered Unauthorized even when right
  bool wrongDigest = false;              // our Authenticate Response digest is corrupted
  bool badWho = false;                   // Who "ZEV-OPERATOX"
  bool noWho = false;
  bool noConnectionId = false;
  bool extraHeaderOnConnectSuccess = false;  // a Description header added to every CONNECT success
  bool disconnectWithHeaders = false;    // DISCONNECT success carries a Connection Id header
};

// How the bytes of every answer are put on the wire.
struct TransportFaults {
  std::size_t chunkSize = 0;            // write answers in pieces of this many bytes; 0 = whole
  bool splitLengthBytes = false;        // code, length high byte, length low byte, rest: four writes
  std::chrono::milliseconds chunkPause{0};     // between pieces
  std::chrono::milliseconds responseDelay{0};  // before every answer
  long long hangUpAfterBytes = -1;      // close the master once this many answer bytes of a
                                        // session are written (the last write is cut there)
  std::size_t garbageBetweenPackets = 0;  // noise bytes (as FaultKind::Garbage) after every answer
  uint64_t bytesPerSecond = 0;          // answers leave no faster than this; 0 = unlimited
};

struct EmulatorConfig {
  std::filesystem::path store;          // must exist when Start() is called
  std::string password = "5863";        // checks the client's digest
  std::optional<std::string> answerPassword;  // answers the client's challenge; unset = password
  uint16_t maxPacket = 4096;            // announced in CONNECT responses; answers never exceed
                                        // min(this, the client's); values below 255 are honoured.
                                        // A longer PUT packet is refused with Bad Request (other
                                        // requests may use the 255 bytes OBEX always allows)
  bool acceptWithoutChallenge = true;   // mode-1 style CONNECT (no challenge) accepted at once
  bool sendLength = true;               // Length header in the first GET answer
  uint32_t connectionId = 0x0A0B0C0D;   // handed out in modes 4 and 5
  std::optional<Nonce> fixedNonce;      // our challenge's nonce; unset = random per challenge
  // The nonce of a client's challenge must be MD5 of one zero byte without
  // Target, and with Target MD5 of the UTC minute as "YYYYMMDDThhmm00:0419"
  // (this minute or the one before, for a challenge made as the minute
  // turned). Off for test clients that challenge with nonces of their own.
  bool checkClientNonce = true;
  std::function<std::time_t()> utcNow;  // clock of that check; unset = the system's
  bool keepRecords = true;              // false: requests are counted, not kept (long runs)
  std::vector<FaultRule> faults;
  AuthFaults auth;
  TransportFaults transport;
};

struct RecordedHeader {
  uint8_t id = 0;
  std::vector<uint8_t> value;   // 1-byte and 4-byte headers: their raw bytes
};

// One request as the emulator parsed it.
struct RecordedRequest {
  int session = 0;              // 1-based session number since Start()
  uint8_t opcode = 0;           // as received, final bit included
  bool final = false;
  uint16_t packetLength = 0;    // the packet's length field (= bytes received)
  std::vector<RecordedHeader> headers;  // in wire order; malformed tail not included
  bool malformed = false;       // header area did not parse cleanly
  // CONNECT only:
  uint8_t connectVersion = 0;
  uint8_t connectFlags = 0;
  uint16_t connectMaxPacket = 0;
  std::optional<std::string> name;          // Name decoded from UTF-16BE to UTF-8
  std::optional<uint32_t> connectionId;
  std::size_t bodyBytes = 0;    // value bytes of Body and End of Body headers
  bool hasBody = false;
  bool hasEndOfBody = false;
  uint8_t responseCode = 0;     // what was answered (its first byte); 0 = not answered
  std::size_t responseLength = 0;  // bytes of that answer as built (before transport faults)
};

// One PUT object received completely (its final packet answered Success).
struct StoredObject {
  int session = 0;
  std::string name;
  std::vector<uint8_t> bytes;
};

class HandsetEmulator {
 public:
  HandsetEmulator();
  explicit HandsetEmulator(EmulatorConfig config);
  ~HandsetEmulator();  // Stop()
  HandsetEmulator(const HandsetEmulator&) = delete;
  HandsetEmulator& operator=(const HandsetEmulator&) = delete;

  // Takes effect at the next session (next fresh CONNECT). Thread-safe.
  void SetConfig(EmulatorConfig config);
  EmulatorConfig Config() const;

  // Opens the pty (slave in raw mode before anyone opens it) and starts the
  // serving thread. False on failure, with the reason in LastError(). Start
  // after Stop gives a new pty.
  bool Start();
  // Ends serving, joins the thread, closes the pty. Safe to call twice.
  void Stop();
  bool Running() const;

  // The slave device path clients open ("/dev/pts/N"); empty before Start.
  std::string PortPath() const;
  std::string LastError() const;

  // Records (thread-safe copies).
  std::vector<RecordedRequest> Requests() const;
  std::vector<StoredObject> StoredObjects() const;
  int SessionCount() const;
  void ClearRecords();

  // Bounded waits for the serving thread: true once at least `count`
  // requests are recorded / once the emulator has hung up. A request is
  // recorded just before its answer is written, so a client holding an
  // answer always finds the request in Requests().
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;
  bool WaitForHangUp(std::chrono::milliseconds timeout) const;

  // Clients holding the port open, as the emulator has noticed so far (it
  // watches opens and closes of PortPath()). WaitForPortClosed is true once
  // the emulator has seen the last client close the port and has discarded
  // what it left unread, or once the emulator hung up. Both rely on inotify;
  // without it the count stays 0.
  int ClientCount() const;
  bool WaitForPortClosed(std::chrono::milliseconds timeout) const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tidewell::emulator
