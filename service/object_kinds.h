// What the service makes of the object kinds and transfer modes its callers
// pass (the numbers are in the public header).
#pragma once

#include "platform/transfer_codes.h"

namespace tidewell::service {

// Kinds whose objects are files wrapped in vNote envelopes.
constexpr bool IsMediaKind(int kind) {
  switch (kind) {
    case SERVICE_KIND_VIDEO: case SERVICE_KIND_AUDIO: case SERVICE_KIND_IMAGE: case SERVICE_KIND_VOICE:
    case SERVICE_KIND_ANY_FILES: case SERVICE_KIND_MY_VIDEO: case SERVICE_KIND_MY_IMAGE:
      return true;
    default:
      return false;
  }
}

// Kinds the service converts record by record (vCard, vCalendar). The notes
// store is not one of them: no transfer call accepts it.
constexpr bool IsRecordKind(int kind) {
  return kind == SERVICE_KIND_CONTACTS || kind == SERVICE_KIND_CALENDAR || kind == SERVICE_KIND_TODO;
}

// Send, receive all and receive selected work on one kind each; restore and
// backup move the fixed backup list and accept any kind.
constexpr bool KindAcceptedByMode(int mode, int kind) {
  switch (mode) {
    case TRANSFER_MODE_SEND:
    case TRANSFER_MODE_RECEIVE_ALL:
      return IsRecordKind(kind) || IsMediaKind(kind);
    case TRANSFER_MODE_RECEIVE_SELECTED:
      return IsMediaKind(kind);
    default:
      return true;
  }
}

}  // namespace tidewell::service
