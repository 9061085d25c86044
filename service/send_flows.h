// Turns the files the user chose into working files in the handset's form
// before they are sent.
#pragma once

#include "platform/notice_window.h"
#include "service/transfer_job.h"

namespace tidewell::service {

// Mode 1: converts every "\n"-separated entry of `files` into a working file
// in the work folder, listed in job.sendList and counted in job.fileCount.
// Mode 4: the backup folder is taken as it is. RS_NORMAL, RS_ERR_ABORT,
// RS_ERR_MEMORY or RS_ERR_FILEIO (job.lastError then holds the system error).
int ConvertForSending(TransferJob& job, NoticeWindow* window, int mode, int kind, const char* files);

}  // namespace tidewell::service
