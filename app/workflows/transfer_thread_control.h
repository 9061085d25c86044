// The transfer thread as the main window controls it. A thread cannot be
// suspended or killed safely from outside, so:
//  - it is created parked (suspend count 1) and starts its body on Resume;
//  - Suspend raises a count that the thread honours at its next synchronous
//    notice (WaitWhileSuspended, called from the notice window's send);
//  - Terminate aborts the transfer through the service, releases a parked
//    thread, and from then on the exit code reads 0; the thread itself runs
//    to its end and is joined by WaitForEnd or the destructor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace tidewell::app {

inline constexpr uint32_t kStillActive = 259;

class CTransThreadControl {
 public:
  using Body = std::function<uint32_t()>;

  CTransThreadControl();
  // Joins the thread: it has been terminated or has ended by then (the
  // workflow waits for it), so the join is short.
  ~CTransThreadControl();
  CTransThreadControl(const CTransThreadControl&) = delete;
  CTransThreadControl& operator=(const CTransThreadControl&) = delete;

  // Starts the thread parked before its body. False when it could not start.
  bool Create(Body body);

  // The previous suspend count, or -1 when there is no thread or it has ended.
  int Resume();
  int Suspend();

  // kStillActive while the body runs or waits to run, its result after, 0 once terminated.
  uint32_t ExitCode() const;
  bool HasEnded() const;
  bool IsTerminated() const;

  // Called on the transfer thread after a synchronous notice: waits while the
  // count is above 0. False when the thread was terminated meanwhile.
  bool WaitWhileSuspended();

  // Calls abort (the service's AbortIF) unless null and releases the thread.
  void Terminate(const std::function<void()>& abort);

  // Waits until the thread has ended, at most `timeout`, calling pump between
  // short slices so the caller's window stays alive. True once joined.
  bool WaitForEnd(std::chrono::milliseconds timeout, const std::function<void()>& pump);

 private:
  struct State;
  static void Run(const std::shared_ptr<State>& state, const Body& body);

  std::shared_ptr<State> m_state;
  std::thread m_thread;
};

}  // namespace tidewell::app
