// The receive flow of each object kind; ConvertReceived picks one.
#pragma once

#include <string>

#include "platform/notice_window.h"
#include "service/transfer_job.h"

namespace tidewell::service {

int ReceiveContacts(TransferJob& job, NoticeWindow* window, const std::string& folder, bool outlook);
int ReceiveCalendar(TransferJob& job, NoticeWindow* window, int kind, const std::string& folder, bool outlook);
int ReceiveMedia(TransferJob& job, NoticeWindow* window, int mode, int kind, const std::string& folder);

// Contacts for the PC's contact application: the name line loses the escapes
// it cannot show ("\;" goes, "\<", "\>" and "\\" keep the character).
std::string CleanNameLines(const std::string& card);

}  // namespace tidewell::service
