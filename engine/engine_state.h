// What one loaded engine remembers: the job of the current call, its
// progress counters and the two abort flags.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/link_timing.h"
#include "platform/notice_window.h"
#include "platform/transfer_codes.h"

namespace wirelet {

// Seams for tests; a default-constructed set is what the library uses.
struct EngineHooks {
  LinkTiming timing = kLinkTiming;
  // UTC clock of the authenticated modes' nonce; null means the system clock.
  std::function<std::time_t()> utcNow;
  // Where temporary record files go; empty means the program's work folder.
  std::filesystem::path workFolder;
};

// The record kinds (vCard, vCalendar, vNote records) have their progress
// counted in records against the handset's record total; all other kinds are
// counted in bytes.
constexpr bool CountsProgressInRecords(int32_t k) {
  return k == SERVICE_KIND_CONTACTS || k == SERVICE_KIND_CALENDAR || k == SERVICE_KIND_NOTES ||
         k == SERVICE_KIND_TODO;
}

struct EngineState {
  int32_t noDataCount = 0;
  std::atomic<bool> connecting{false};
  int32_t lastError = 0;
  uint16_t peerMaxPacket = 0;
  std::array<uint8_t, 4> connectionId{};  // wire order, re-sent as received
  NoticeWindow* window = nullptr;
  int32_t kind = 0;
  int32_t objectsTried = 0;
  uint32_t itemCount = 0;
  uint32_t recordsSeen = 0;
  uint32_t recordsExpected = 0;
  int64_t bytesReceived = 0;
  uint32_t objectLength = 0;
  std::atomic<bool> abortRequested{false};
  uint64_t fileSize = 0;
  uint64_t bytesSent = 0;
  // The port text from "COM" on, at most 8 bytes: part of temporary names.
  std::string portTag;
};

// Integer percentage numerator * 100 / denominator in 64 bits, truncated and
// not clamped; a zero denominator gives `whenEmpty`.
constexpr int64_t Percent(int64_t numerator, int64_t denominator, int64_t whenEmpty = 0) {
  return denominator == 0 ? whenEmpty : numerator * 100 / denominator;
}

}  // namespace wirelet
