// The command line's notice window: turns the service's progress notices into
// a bar on a terminal (object and overall percentage, bytes and rate from a
// ByteMeter), a few plain lines otherwise, nothing with --quiet, and
// every notice by name with --verbose. Notices arrive on the service's
// threads; everything here is serialised by one mutex.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "platform/notice_window.h"
#include "tools/cli_byte_meter.h"

namespace tidewell::cli {

enum class Verbosity { Quiet, Normal, Verbose };

class ProgressReporter {
 public:
  // Sent notices (the handset's title list) go to onSend; its value is returned.
  using SendHandler = std::function<intptr_t(unsigned int message, uintptr_t wParam, intptr_t lParam)>;

  ProgressReporter(Verbosity verbosity, bool terminal, std::FILE* out, std::string activity);
  ProgressReporter(const ProgressReporter&) = delete;
  ProgressReporter& operator=(const ProgressReporter&) = delete;

  NoticeWindow* Window() { return &channel_.window; }
  void SetSendHandler(SendHandler handler) { sendHandler_ = std::move(handler); }
  // The bar's bytes and rate; the meter must outlive the transfer.
  void SetByteMeter(ByteMeter* meter) { meter_ = meter; }
  // Ends the bar's line so that what follows starts on a fresh one.
  void Finish();

 private:
  struct Channel {
    NoticeWindow window;  // first member: the libraries see only this
    ProgressReporter* owner;
  };

  static void Post(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam);
  static intptr_t Send(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam);
  void Handle(unsigned int message, uintptr_t wParam, intptr_t lParam);
  void DrawBar();
  std::string ByteFigures();
  void PrintLine(const std::string& line);

  Channel channel_;
  Verbosity verbosity_;
  bool terminal_;
  std::FILE* out_;
  std::string activity_;
  SendHandler sendHandler_;
  ByteMeter* meter_ = nullptr;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  std::mutex mutex_;
  long objectPercent_ = 0;
  long totalPercent_ = -1;  // -1: the transfer has no overall figure
  bool announced_ = false;
  bool barShown_ = false;
  bool converting_ = false;
  long lastPlainStep_ = -1;
};

}  // namespace tidewell::cli
