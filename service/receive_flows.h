// Turns what the engine received into files in the user's folder: one file
// per contact, per event or to-do, per media file.
#pragma once

#include "platform/notice_window.h"
#include "service/transfer_job.h"

namespace tidewell::service {

// Runs the flow of `kind` for mode 2 or 3 on the job's working file. The
// abort flag is read before the flow starts and after every saved file.
// RS_NORMAL, RS_ERR_ABORT, RS_ERR_ANALYSIS or RS_ERR_FILEIO (job.lastError
// then holds the system error).
int ConvertReceived(TransferJob& job, NoticeWindow* window, int mode, int kind, const char* folder, bool outlook);

}  // namespace tidewell::service
