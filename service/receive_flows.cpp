/*
 * Sends a received working file to the contacts, calendar or media flow chosen by its kind, after
 * checking for an abort.
 */
#include "service/receive_flows.h"

#include "platform/result_codes.h"
#include "service/object_kinds.h"
#include "service/receive_flow_kinds.h"

namespace tidewell::service {

int ConvertReceived(TransferJob& job, NoticeWindow* window, int mode, int kind, const char* folder, bool outlook) {
  if (job.abortRequested.load()) return RS_ERR_ABORT;
  if (kind == SERVICE_KIND_CONTACTS) return ReceiveContacts(job, window, folder, outlook);
  // Calendar and to-do share one flow, which is passed the kind. A kind that matches no flow
  // returns RS_NORMAL without touching the file.
  if (kind == SERVICE_KIND_CALENDAR || kind == SERVICE_KIND_TODO) {
    return ReceiveCalendar(job, window, kind, folder, outlook);
  }
  if (IsMediaKind(kind)) return ReceiveMedia(job, window, mode, kind, folder);
  return RS_NORMAL;
}

}  // namespace tidewell::service
