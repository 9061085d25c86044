/*
 * Runs the handset side of OBEX on one serving thread over a pty master. Serve reads incoming
 * bytes, frames packets by the length in their bytes 1 and 2, and passes each to HandsetSession,
 * which returns a Reply and fills a RecordedRequest; Record stores that under the mutex and wakes
 * waiters, then Deliver writes the answer through the transport-fault pipeline (delay, noise,
 * splitting, chunking, pacing, hang-up budget). Client opens and closes reported by the pty are
 * counted between reading and answering. The public methods lock the mutex and copy state; Start
 * resets it, opens the pty and spawns the thread, and Stop sets stopping, wakes the pty and joins.
 */
#include "emulator/handset_emulator.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

#include "emulator/handset_session.h"
#include "emulator/obex_packet.h"
#include "emulator/pty_endpoint.h"
#include "platform/system_error.h"

namespace tidewell::emulator {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Every wait is bounded by this slice, so stopping and hungUp are rechecked at least this often.
constexpr milliseconds kPollSlice{100};
// A client that stops reading for this long is treated as gone.
constexpr milliseconds kWriteStallLimit{30000};
// Half a packet left this long belongs to a client that went away mid-write.
constexpr milliseconds kStalePartialPacket{2000};
constexpr char kNoise[] = "\r\nOK\r\n";

std::vector<uint8_t> Noise(std::size_t count) {
  std::vector<uint8_t> bytes(count);
  // Repeats kNoise without its terminator; 8 bytes give "\r\nOK\r\n\r\n".
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(kNoise[i % (sizeof kNoise - 1)]);
  return bytes;
}

// The pieces an answer is written in, as TransportFaults asks.
std::vector<std::span<const uint8_t>> Pieces(std::span<const uint8_t> bytes, const TransportFaults& transport) {
  std::vector<std::span<const uint8_t>> coarse;
  // Only answers longer than 3 bytes are split: 10 bytes become pieces of 1, 1, 1 and 7.
  if (transport.splitLengthBytes && bytes.size() > 3) {
    coarse = {bytes.subspan(0, 1), bytes.subspan(1, 1), bytes.subspan(2, 1), bytes.subspan(3)};
  } else {
    coarse = {bytes};
  }
  if (transport.chunkSize == 0) return coarse;
  std::vector<std::span<const uint8_t>> fine;
  for (auto piece : coarse) {
    // Chunking works inside each coarse piece, so chunks never cross the split points: 10 bytes
    // with splitting and chunkSize 4 give 1, 1, 1, 4, 3.
    for (std::size_t at = 0; at < piece.size(); at += transport.chunkSize) {
      fine.push_back(piece.subspan(at, std::min(transport.chunkSize, piece.size() - at)));
    }
  }
  return fine;
}

}  // namespace

class HandsetEmulator::Impl {
 public:
  // Guards every field below except stopping, which is atomic so the write loops can poll it
  // without the lock; the condition variable wakes both public waits and Pause.
  mutable std::mutex mutex;
  mutable std::condition_variable changed;
  EmulatorConfig config;
  std::vector<RecordedRequest> requests;
  std::vector<StoredObject> stored;
  std::size_t recorded = 0;  // requests recorded since Start or ClearRecords
  int sessions = 0;
  std::string lastError;
  std::string portPath;
  bool running = false;
  bool hungUp = false;
  int clients = 0;          // clients holding the slave path open
  bool portClosed = true;   // no client holds it (as last seen)

  std::atomic<bool> stopping{false};
  PtyEndpoint pty;
  std::thread thread;

  void Serve();

 private:
  bool ReadAvailable(std::vector<uint8_t>& inbox);
  void HandlePacket(HandsetSession& session, std::span<const uint8_t> packet);
  void Record(RecordedRequest record, std::optional<StoredObject> object, bool keep);
  bool Deliver(const Reply& reply, const TransportFaults& transport);
  bool WriteCounted(std::span<const uint8_t> bytes, const TransportFaults& transport);
  bool WriteAll(std::span<const uint8_t> bytes);
  bool WritePaced(std::span<const uint8_t> bytes, uint64_t bytesPerSecond);
  bool Pause(milliseconds duration);
  void HangUp();
  void Fail(const std::string& why);
  bool TrackClients(const std::vector<bool>& events);

  // Touched only by the serving thread, so they are kept outside the mutex.
  long long sessionBytes_ = 0;
  bool orphaned_ = false;
};

bool HandsetEmulator::Impl::Pause(milliseconds duration) {
  // A zero or negative pause returns at once, reporting only whether Stop has begun.
  if (duration.count() <= 0) return !stopping;
  std::unique_lock lock(mutex);
  // Waiting on the condition variable lets Stop's notify_all cut a long pause short.
  changed.wait_for(lock, duration, [this] { return stopping.load(); });
  return !stopping;
}

void HandsetEmulator::Impl::Fail(const std::string& why) {
  std::lock_guard lock(mutex);
  lastError = why;
}

void HandsetEmulator::Impl::HangUp() {
  pty.HangUp();
  std::lock_guard lock(mutex);
  hungUp = true;
  changed.notify_all();
}

bool HandsetEmulator::Impl::WriteAll(std::span<const uint8_t> bytes) {
  auto lastProgress = Clock::now();
  while (!bytes.empty()) {
    if (stopping) return false;
    const ssize_t written = pty.Write(bytes);
    if (written > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(written));
      lastProgress = Clock::now();
      continue;
    }
    // Zero bytes written, EAGAIN and EINTR fall through to the stall check and a writability wait.
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
      Fail("write to pty: " + SystemErrorText(errno));
      return false;
    }
    // After the stall limit the error is noted but true is returned, so the caller carries on and
    // the rest of this answer is never written.
    if (Clock::now() - lastProgress > kWriteStallLimit) {
      Fail("client stopped reading; answer dropped");
      return true;
    }
    if (pty.WaitWritable(kPollSlice) == PtyEndpoint::Wait::Failed) return false;
  }
  return true;
}

// Writes and counts answer bytes; false once the line is hung up.
bool HandsetEmulator::Impl::WriteCounted(std::span<const uint8_t> bytes, const TransportFaults& transport) {
  // A negative limit means no hang-up budget.
  if (transport.hangUpAfterBytes >= 0) {
    // Remaining budget, clamped to 0 once spent: limit 100, 90 written, a 20-byte piece gets 10
    // bytes out, then the line is hung up. A piece exactly filling the budget also hangs up.
    const long long allowed = std::max(0LL, transport.hangUpAfterBytes - sessionBytes_);
    if (static_cast<long long>(bytes.size()) >= allowed) {
      WriteAll(bytes.subspan(0, static_cast<std::size_t>(allowed)));
      sessionBytes_ += allowed;
      HangUp();
      return false;
    }
  }
  sessionBytes_ += static_cast<long long>(bytes.size());
  return WritePaced(bytes, transport.bytesPerSecond);
}

// Slices of a fiftieth of a second keep a limited rate smooth.
bool HandsetEmulator::Impl::WritePaced(std::span<const uint8_t> bytes, uint64_t bytesPerSecond) {
  if (bytesPerSecond == 0) return WriteAll(bytes);
  constexpr uint64_t kSlicesPerSecond = 50;
  constexpr uint64_t kMillisecondsPerSecond = 1000;
  // 10000 bytes per second gives 200-byte slices, each followed by 200 * 1000 / 10000 = 20 ms.
  const std::size_t slice = static_cast<std::size_t>(std::max<uint64_t>(1, bytesPerSecond / kSlicesPerSecond));
  while (!bytes.empty()) {
    const std::span<const uint8_t> piece = bytes.first(std::min(slice, bytes.size()));
    if (!WriteAll(piece)) return false;
    bytes = bytes.subspan(piece.size());
    const auto pause = static_cast<milliseconds::rep>(piece.size() * kMillisecondsPerSecond / bytesPerSecond);
    // The pause is at least 1 ms; at 30 bytes per second slices are 1 byte and pauses 33 ms.
    if (!Pause(milliseconds(std::max<milliseconds::rep>(1, pause)))) return false;
  }
  return true;
}

bool HandsetEmulator::Impl::Deliver(const Reply& reply, const TransportFaults& transport) {
  // Both delays come before anything of the answer, noise included.
  if (!Pause(transport.responseDelay + reply.delay)) return false;
  if (reply.noiseBefore > 0 && !WriteCounted(Noise(reply.noiseBefore), transport)) return false;
  std::span<const uint8_t> bytes(reply.bytes);
  // Bytes past reply.sendOnly are not written.
  bytes = bytes.subspan(0, std::min(bytes.size(), reply.sendOnly));
  bool first = true;
  for (auto piece : Pieces(bytes, transport)) {
    // chunkPause separates pieces; none comes before the first.
    if (!first && !Pause(transport.chunkPause)) return false;
    first = false;
    if (!WriteCounted(piece, transport)) return false;
  }
  // Trailing noise counts toward the hang-up budget like answer bytes.
  if (transport.garbageBetweenPackets > 0) return WriteCounted(Noise(transport.garbageBetweenPackets), transport);
  return true;
}

void HandsetEmulator::Impl::Record(RecordedRequest record, std::optional<StoredObject> object, bool keep) {
  std::lock_guard lock(mutex);
  // Counted even when the record is not kept, so WaitForRequests still works with keepRecords off.
  ++recorded;
  if (keep) {
    requests.push_back(std::move(record));
    if (object) stored.push_back(std::move(*object));
  }
  changed.notify_all();
}

void HandsetEmulator::Impl::HandlePacket(HandsetSession& session, std::span<const uint8_t> packet) {
  // After the last client left, its queued requests are recorded bare and get no answer until a
  // CONNECT arrives; packet[0] exists since Serve only passes packets of 3 bytes or more.
  if (orphaned_ && packet[0] != obex::kOpConnect) {
    RecordedRequest record;
    record.session = session.SessionNumber();
    record.opcode = packet[0];
    record.final = (packet[0] & obex::kFinalBit) != 0;
    record.packetLength = static_cast<uint16_t>(packet.size());
    Record(std::move(record), std::nullopt, session.Config().keepRecords);
    return;
  }
  orphaned_ = false;
  RecordedRequest record;
  Reply reply = session.Handle(packet, record);
  if (reply.freshSession) {
    // A fresh session drops answers still unread from the previous one and restarts the hang-up
    // byte count.
    pty.DiscardUnreadAnswers();
    sessionBytes_ = 0;
  }
  {
    std::lock_guard lock(mutex);
    sessions = session.SessionNumber();
  }
  // Recorded before Deliver writes anything, so a client holding an answer already finds its
  // request counted.
  Record(std::move(record), std::move(reply.stored), session.Config().keepRecords);
  // A hang-up reply writes nothing.
  if (reply.hangUp) {
    HangUp();
    return;
  }
  // A false from Deliver ends only this answer; Serve's loop then checks stopping and hungUp.
  if (reply.answer) Deliver(reply, session.Config().transport);
}

bool HandsetEmulator::Impl::ReadAvailable(std::vector<uint8_t>& inbox) {
  uint8_t buffer[4096];
  for (;;) {
    // Drains everything available; a read of 0 or EAGAIN means the pty is empty for now.
    const ssize_t got = pty.Read(buffer, sizeof buffer);
    if (got > 0) {
      inbox.insert(inbox.end(), buffer, buffer + got);
      continue;
    }
    if (got == 0 || (got < 0 && (errno == EAGAIN || errno == EINTR))) return true;
    // EIO would mean no slave is open; ours always is, so this is a real fault.
    Fail("read from pty: " + SystemErrorText(errno));
    return false;
  }
}

void HandsetEmulator::Impl::Serve() {
  // The session reads the configuration through this lambda, copying it under the mutex, so a
  // SetConfig reaches it without a data race.
  HandsetSession session([this] {
    std::lock_guard lock(mutex);
    return config;
  });
  std::vector<uint8_t> inbox;
  auto lastByte = Clock::now();
  while (!stopping) {
    {
      std::lock_guard lock(mutex);
      if (hungUp) return;
    }
    const auto wait = pty.WaitReadable(kPollSlice);
    if (wait == PtyEndpoint::Wait::Failed) {
      Fail("wait on pty: " + SystemErrorText(errno));
      return;
    }
    if (wait == PtyEndpoint::Wait::Ready) {
      const std::size_t before = inbox.size();
      if (!ReadAvailable(inbox)) return;
      if (inbox.size() != before) {
        // A client that talks has set its exclusive mode by now; clearing it
        // here means it cannot outlive the client and lock out the next one.
        pty.ClearExclusive();
        lastByte = Clock::now();
      }
    }
    // When WatchingClients() is false, exclusive mode is cleared on every pass.
    if (!pty.WatchingClients()) pty.ClearExclusive();
    // Opens and closes happen before the bytes a client writes after them,
    // so taking them between reading and answering means no answer to a
    // newer client can be flushed with the ones an older client left unread.
    bool nobodyThere = false;
    if (TrackClients(pty.TakeClientEvents())) {
      session.ClientLeft();
      std::lock_guard lock(mutex);
      nobodyThere = clients == 0;
    }
    // Byte 0 is the opcode and bytes 1 and 2 the packet's total length, so 3 bytes are needed
    // before a length can be read.
    while (inbox.size() >= 3 && !stopping) {
      const uint16_t length = ReadU16(&inbox[1]);
      if (length < 3) {
        // Noise such as "\r\nOK" is skipped one byte at a time until a plausible length appears.
        inbox.erase(inbox.begin());  // not a packet start: resynchronise
        continue;
      }
      // An incomplete packet stays in the inbox until more bytes arrive.
      if (inbox.size() < length) break;
      const std::vector<uint8_t> packet(inbox.begin(), inbox.begin() + length);
      inbox.erase(inbox.begin(), inbox.begin() + length);
      HandlePacket(session, packet);
      // Checked after every packet, so serving ends right after a reply that hung up.
      std::lock_guard lock(mutex);
      if (hungUp) return;
    }
    // With nobody on the line, a half packet can only be a departed client's.
    if (!inbox.empty() && (nobodyThere || Clock::now() - lastByte > kStalePartialPacket)) inbox.clear();
  }
}

// True when the last client holding the port has closed it.
bool HandsetEmulator::Impl::TrackClients(const std::vector<bool>& events) {
  bool lastOneLeft = false;
  int count = 0;
  {
    std::lock_guard lock(mutex);
    for (const bool opened : events) {
      // Events are applied in order, true being an open; a close at count 0 is ignored so the
      // count never goes negative.
      if (opened) {
        ++clients;
      } else if (clients > 0) {
        --clients;
        // True if the count touched zero anywhere in the batch: close then open leaves one client
        // yet still reports the last one left.
        lastOneLeft = lastOneLeft || clients == 0;
      }
    }
    count = clients;
  }
  if (lastOneLeft) {
    pty.ClearExclusive();
    pty.DiscardUnreadAnswers();
    // Requests still queued from the client that left get no answer; the
    // next client starts with a CONNECT.
    orphaned_ = true;
  }
  // portClosed changes only when events arrived.
  if (!events.empty()) {
    std::lock_guard lock(mutex);
    portClosed = count == 0;
    changed.notify_all();
  }
  return lastOneLeft;
}

HandsetEmulator::HandsetEmulator() : impl_(std::make_unique<Impl>()) {}

HandsetEmulator::HandsetEmulator(EmulatorConfig config) : HandsetEmulator() { impl_->config = std::move(config); }

HandsetEmulator::~HandsetEmulator() { Stop(); }

void HandsetEmulator::SetConfig(EmulatorConfig config) {
  std::lock_guard lock(impl_->mutex);
  impl_->config = std::move(config);
}

EmulatorConfig HandsetEmulator::Config() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->config;
}

bool HandsetEmulator::Start() {
  // Stopping first joins any running thread and closes the old pty, so each Start gets a new one.
  Stop();
  std::unique_lock lock(impl_->mutex);
  impl_->requests.clear();
  impl_->stored.clear();
  impl_->recorded = 0;
  impl_->sessions = 0;
  impl_->lastError.clear();
  impl_->hungUp = false;
  impl_->clients = 0;
  impl_->portClosed = true;
  std::error_code error;
  // The error_code overload keeps a missing or unreadable store from throwing.
  if (!std::filesystem::is_directory(impl_->config.store, error)) {
    impl_->lastError = "store folder does not exist: " + impl_->config.store.string();
    return false;
  }
  std::string failure;
  if (!impl_->pty.Open(failure)) {
    impl_->lastError = failure;
    return false;
  }
  impl_->portPath = impl_->pty.SlavePath();
  // Reset before the thread starts; a value left by an earlier Stop would end Serve at once.
  impl_->stopping = false;
  impl_->running = true;
  // Released before spawning, since Serve and the session lambda take the same mutex.
  lock.unlock();
  try {
    // The thread holds a raw Impl pointer; the destructor calls Stop, which joins it before impl_
    // is destroyed.
    impl_->thread = std::thread([impl = impl_.get()] { impl->Serve(); });
  } catch (const std::system_error& e) {
    std::lock_guard relock(impl_->mutex);
    impl_->lastError = std::string("thread start: ") + e.what();
    impl_->running = false;
    impl_->pty.Close();
    return false;
  }
  return true;
}

void HandsetEmulator::Stop() {
  {
    std::lock_guard lock(impl_->mutex);
    // Set under the mutex before notifying, so a Pause checking its predicate cannot miss the
    // wake-up.
    impl_->stopping = true;
    impl_->changed.notify_all();
  }
  // Interrupts a pty wait that would otherwise last a full poll slice.
  impl_->pty.Wake();
  if (impl_->thread.joinable()) impl_->thread.join();
  impl_->pty.Close();
  std::lock_guard lock(impl_->mutex);
  impl_->running = false;
}

bool HandsetEmulator::Running() const {
  std::lock_guard lock(impl_->mutex);
  // False once hung up, although the thread stays joinable until Stop.
  return impl_->running && !impl_->hungUp;
}

std::string HandsetEmulator::PortPath() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->portPath;
}

std::string HandsetEmulator::LastError() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->lastError;
}

std::vector<RecordedRequest> HandsetEmulator::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::vector<StoredObject> HandsetEmulator::StoredObjects() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->stored;
}

int HandsetEmulator::SessionCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->sessions;
}

void HandsetEmulator::ClearRecords() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
  impl_->stored.clear();
  impl_->recorded = 0;
}

bool HandsetEmulator::WaitForRequests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  // Counts requests since Start or ClearRecords, kept or not.
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->recorded >= count; });
}

int HandsetEmulator::ClientCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->clients;
}

bool HandsetEmulator::WaitForPortClosed(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  // A hang-up also ends this wait, since no close event may follow it.
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->portClosed || impl_->hungUp; });
}

bool HandsetEmulator::WaitForHangUp(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->mutex);
  return impl_->changed.wait_for(lock, timeout, [&] { return impl_->hungUp; });
}

}  // namespace tidewell::emulator
