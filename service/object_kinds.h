// Object kinds and transfer modes as the service's callers pass them.
#pragma once

#include <cstdint>

namespace tidewell::service {

enum ObjectKind : int32_t {
  kKindContacts = 1,
  kKindCalendar = 2,
  kKindVideo = 4,
  kKindAudio = 5,
  kKindImage = 6,
  kKindVoice = 7,
  kKindAnyFiles = 17,
  kKindToDo = 18,
  kKindMyVideo = 24,
  kKindMyImage = 25,
};

enum TransferMode : int32_t {
  kModeSend = 1,
  kModeReceiveAll = 2,
  kModeReceiveSelected = 3,
  kModeRestore = 4,
  kModeBackup = 5,
};

// Kinds whose objects are files wrapped in vNote envelopes.
constexpr bool IsMediaKind(int kind) {
  switch (kind) {
    case kKindVideo: case kKindAudio: case kKindImage: case kKindVoice:
    case kKindAnyFiles: case kKindMyVideo: case kKindMyImage:
      return true;
    default:
      return false;
  }
}

constexpr bool IsRecordKind(int kind) {
  return kind == kKindContacts || kind == kKindCalendar || kind == kKindToDo;
}

// Send, receive all and receive selected work on one kind each; restore and
// backup move the fixed backup list and accept any kind.
constexpr bool KindAcceptedByMode(int mode, int kind) {
  switch (mode) {
    case kModeSend:
    case kModeReceiveAll:
      return IsRecordKind(kind) || IsMediaKind(kind);
    case kModeReceiveSelected:
      return IsMediaKind(kind);
    default:
      return true;
  }
}

}  // namespace tidewell::service
