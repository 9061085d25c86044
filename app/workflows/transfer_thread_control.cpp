/*
 * Runs a body on a std::thread that starts parked, and lets the owner release it, count
 * suspensions, abort it and wait for it. All flags live in a shared State guarded by one mutex,
 * and the thread holds its own shared_ptr to that State. Run waits until Resume brings
 * suspendCount from 1 to 0, then calls the body once and records its result. Terminate raises
 * terminated and may call an abort callback. WaitForEnd joins the thread once it has ended,
 * pumping the caller's loop meanwhile, and the destructor joins any thread not yet joined.
 */
#include "app/workflows/transfer_thread_control.h"

#include <system_error>
#include <utility>

namespace tidewell::app {

namespace {
// How often WaitForEnd hands control back to the caller's event loop.
constexpr std::chrono::milliseconds kPumpSlice{10};
}  // namespace

struct CTransThreadControl::State {
  mutable std::mutex mutex;
  std::condition_variable changed;
  // Starting at 1 keeps a newly created thread parked until the first Resume.
  int suspendCount = 1;
  bool started = false;
  bool ended = false;
  bool terminated = false;
  uint32_t result = kStillActive;
};

CTransThreadControl::CTransThreadControl() : m_state(std::make_shared<State>()) {}

CTransThreadControl::~CTransThreadControl() {
  if (!m_thread.joinable()) return;
  {
    // A thread still parked must not wait for a Resume that never comes.
    std::lock_guard lock(m_state->mutex);
    m_state->terminated = true;
  }
  m_state->changed.notify_all();
  // Raising terminated only releases a parked thread. If the body is already running, the join
  // blocks until it returns.
  m_thread.join();
}

bool CTransThreadControl::Create(Body body) {
  // Only one thread per object: Create fails while a thread is joinable.
  if (m_thread.joinable()) return false;
  try {
    m_thread = std::thread([state = m_state, body = std::move(body)] { Run(state, body); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void CTransThreadControl::Run(const std::shared_ptr<State>& state, const Body& body) {
  {
    std::unique_lock lock(state->mutex);
    // A thread terminated before its first Resume never runs the body, but it still sets ended so
    // that waiters wake.
    state->changed.wait(lock, [&] { return state->suspendCount == 0 || state->terminated; });
    if (state->terminated) {
      state->ended = true;
      state->changed.notify_all();
      return;
    }
    state->started = true;
  }
  const uint32_t result = body();
  std::lock_guard lock(state->mutex);
  state->result = result;
  state->ended = true;
  state->changed.notify_all();
}

// Returns the count before the decrement: 1 means this call released the thread, 0 that it was
// already released. It returns -1 when there is no thread or the thread has ended.
int CTransThreadControl::Resume() {
  int previous = -1;
  {
    std::lock_guard lock(m_state->mutex);
    if (!m_thread.joinable() || m_state->ended) return -1;
    previous = m_state->suspendCount;
    if (m_state->suspendCount > 0) --m_state->suspendCount;
  }
  m_state->changed.notify_all();
  return previous;
}

int CTransThreadControl::Suspend() {
  std::lock_guard lock(m_state->mutex);
  if (!m_thread.joinable() || m_state->ended) return -1;
  // Raising the count holds a released body only where it calls WaitWhileSuspended.
  return m_state->suspendCount++;
}

uint32_t CTransThreadControl::ExitCode() const {
  std::lock_guard lock(m_state->mutex);
  // After Terminate the exit code reads 0, whatever the body returned.
  if (m_state->terminated) return 0;
  return m_state->ended ? m_state->result : kStillActive;
}

bool CTransThreadControl::HasEnded() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->ended;
}

bool CTransThreadControl::IsTerminated() const {
  std::lock_guard lock(m_state->mutex);
  return m_state->terminated;
}

bool CTransThreadControl::WaitWhileSuspended() {
  std::unique_lock lock(m_state->mutex);
  m_state->changed.wait(lock, [&] { return m_state->suspendCount == 0 || m_state->terminated; });
  return !m_state->terminated;
}

void CTransThreadControl::Terminate(const std::function<void()>& abort) {
  bool stillRunning = false;
  {
    // Whether the transfer still runs is decided where the flag is raised:
    // once released, the thread may end before the abort is called.
    std::lock_guard lock(m_state->mutex);
    // Without a thread nothing is raised and abort is not called.
    if (!m_thread.joinable()) return;
    m_state->terminated = true;
    stillRunning = !m_state->ended;
  }
  m_state->changed.notify_all();
  // abort runs outside the lock, so the callback may itself call methods that take the mutex.
  if (abort && stillRunning) abort();
}

bool CTransThreadControl::WaitForEnd(std::chrono::milliseconds timeout, const std::function<void()>& pump) {
  if (!m_thread.joinable()) return true;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    {
      std::unique_lock lock(m_state->mutex);
      const auto now = std::chrono::steady_clock::now();
      // Each wait lasts at most kPumpSlice or the time left. With a 25 ms timeout the waits are
      // 10, 10 and 5 ms, with the pump run after each of the first two.
      const auto slice = std::min<std::chrono::steady_clock::duration>(kPumpSlice, deadline - now);
      if (slice > std::chrono::steady_clock::duration::zero()) {
        m_state->changed.wait_for(lock, slice, [&] { return m_state->ended; });
      }
      if (m_state->ended) break;
      // On timeout the thread stays joinable and may still be running; a later WaitForEnd or the
      // destructor joins it.
      if (std::chrono::steady_clock::now() >= deadline) return false;
    }
    if (pump) pump();
  }
  m_thread.join();
  return true;
}

}  // namespace tidewell::app
