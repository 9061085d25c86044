/*
 * Turns the service's progress notices into console output. The libraries call Post or Send with
 * the window pointer they were given, and those hand the notice to Handle. Handle, under the one
 * mutex, either names every notice (verbose), drops it (quiet), or updates the object and overall
 * percentages and redraws. It redraws as a carriage-return bar on a terminal, or as occasional
 * plain lines otherwise. Finish ends a drawn bar so the caller's next output starts on its own
 * line.
 */
#include "tools/cli_progress.h"

#include <algorithm>

#include "platform/status_messages.h"

namespace tidewell::cli {
namespace {

// At 50% the bar is 50 * 30 / 100 = 15 '#' followed by 15 '-'.
constexpr int kBarWidth = 30;
constexpr long kFullPercent = 100;
// Without a terminal a line every quarter is enough to see it moving.
constexpr long kPlainStep = 25;
// A rate over less time than this says nothing yet.
constexpr std::chrono::milliseconds kRateAfter{1000};

// Notices carry any value in lParam; 140 shows as 100% and -3 as 0%.
long ClampPercent(intptr_t value) { return std::clamp<long>(static_cast<long>(value), 0, kFullPercent); }

}  // namespace

// channel_ stores this, which is why the reporter can be neither copied nor assigned: a copy's
// window would still lead back to the original.
ProgressReporter::ProgressReporter(Verbosity verbosity, bool terminal, std::FILE* out, std::string activity)
    : channel_{{&ProgressReporter::Post, &ProgressReporter::Send}, this},
      verbosity_(verbosity),
      terminal_(terminal),
      out_(out),
      activity_(std::move(activity)) {}

// The window is Channel's first member, so the pointer handed back is the Channel's own address
// and gives its owner; a posted notice has no reply.
void ProgressReporter::Post(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  reinterpret_cast<Channel*>(self)->owner->Handle(message, wParam, lParam);
}

// A sent notice updates the display like a posted one, then the reply comes from the send handler,
// or 0 when none was set.
intptr_t ProgressReporter::Send(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam) {
  ProgressReporter* owner = reinterpret_cast<Channel*>(self)->owner;
  owner->Handle(message, wParam, lParam);
  return owner->sendHandler_ ? owner->sendHandler_(message, wParam, lParam) : 0;
}

void ProgressReporter::Handle(unsigned int message, uintptr_t wParam, intptr_t lParam) {
  std::lock_guard lock(mutex_);
  // Verbose output ends an unfinished bar line first so the notice's name does not land on the
  // bar.
  if (verbosity_ == Verbosity::Verbose) {
    const char* name = StatusMessageName(message);
    if (barShown_) std::fputc('\n', out_);
    barShown_ = false;
    std::fprintf(out_, "  %s wParam=%ju lParam=%jd\n", name != nullptr ? name : "(unknown notice)",
                 static_cast<uintmax_t>(wParam), static_cast<intmax_t>(lParam));
    std::fflush(out_);
    return;
  }
  if (verbosity_ == Verbosity::Quiet) return;
  switch (message) {
    // A new object restarts the plain steps, so its first DATAOBJECT prints "  0%" even if the
    // last object reached 100%.
    case WM_STATUSNOTICE_DATASTART:
      objectPercent_ = 0;
      lastPlainStep_ = -1;
      break;
    case WM_STATUSNOTICE_DATAOBJECT:
    case WM_STATUSNOTICE_MAKEFILELIST:
      objectPercent_ = ClampPercent(lParam);
      break;
    case WM_STATUSNOTICE_DATATOTAL:
      totalPercent_ = ClampPercent(lParam);
      break;
    case WM_STATUSNOTICE_DATAEND:
      objectPercent_ = kFullPercent;
      break;
    // Only the first DATACHANGE switches to the converting phase; it restarts the plain steps so
    // conversion is counted from its own start.
    case WM_STATUSNOTICE_DATACHANGE:
      if (!converting_) {
        lastPlainStep_ = -1;
        if (!terminal_) PrintLine("Converting...");
      }
      converting_ = true;
      objectPercent_ = ClampPercent(lParam);
      break;
    // Other notices change nothing, so nothing is redrawn or printed for them.
    default:
      return;
  }
  // The activity line is printed once, only without a terminal (the bar carries it) and only if
  // conversion has not already been announced.
  if (!announced_ && !terminal_ && !converting_) PrintLine(activity_ + "...");
  announced_ = true;
  if (terminal_) {
    DrawBar();
    return;
  }
  // Steps of 25: 0–24 is 0, 25–49 is 1, 100 is 4, so an object prints at most five lines, each
  // showing the percentage that first reached the step (say 37%).
  const long step = objectPercent_ / kPlainStep;
  if (message != WM_STATUSNOTICE_DATASTART && step != lastPlainStep_) {
    lastPlainStep_ = step;
    PrintLine("  " + std::to_string(objectPercent_) + "%");
  }
}

void ProgressReporter::DrawBar() {
  // kBarWidth * percent stays small because percentages are clamped to 0..100.
  const int filled = static_cast<int>(objectPercent_ * kBarWidth / kFullPercent);
  std::string bar(static_cast<size_t>(filled), '#');
  bar.append(static_cast<size_t>(kBarWidth - filled), '-');
  std::string line = "\r" + (converting_ ? std::string("Converting") : activity_) + " [" + bar + "] " +
                     std::to_string(objectPercent_) + "%";
  // totalPercent_ stays -1 until a DATATOTAL arrives, so transfers without one show no overall
  // figure.
  if (totalPercent_ >= 0) line += ", overall " + std::to_string(totalPercent_) + "%";
  line += ByteFigures();
  line += "\x1b[K";  // clear what a longer line left
  std::fputs(line.c_str(), out_);
  std::fflush(out_);
  barShown_ = true;
}

// The done figure comes from the meter for the current percentage. With no known total it reads
// "received". The rate is bytes done over seconds since construction: 3,000,000 bytes after 2 s
// give 1,500,000 per second before formatting.
std::string ProgressReporter::ByteFigures() {
  if (meter_ == nullptr) return {};
  const uint64_t done = meter_->Done(objectPercent_);
  const uint64_t total = meter_->Total();
  std::string figures = ", " + FormatBytes(done);
  figures += total != 0 ? " of " + FormatBytes(total) : std::string(" received");
  const auto elapsed = std::chrono::steady_clock::now() - started_;
  if (elapsed >= kRateAfter) {
    const double seconds = std::chrono::duration<double>(elapsed).count();
    figures += ", " + FormatBytes(static_cast<uint64_t>(static_cast<double>(done) / seconds)) + "/s";
  }
  return figures;
}

// Flushed at once so lines appear while output is piped; callers already hold the mutex.
void ProgressReporter::PrintLine(const std::string& line) {
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
}

// Locked because notices may still be arriving on the service's threads.
void ProgressReporter::Finish() {
  std::lock_guard lock(mutex_);
  if (barShown_) std::fputc('\n', out_);
  barShown_ = false;
  std::fflush(out_);
}

}  // namespace tidewell::cli
