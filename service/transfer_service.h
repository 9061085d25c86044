// One whole transfer per call: port, argument checks, working files, object
// items, the engine call, and the conversions before sending or after
// receiving. The library holds one service; calls must not overlap, except
// Abort(), which may come from any thread at any time.
#pragma once

#include <optional>

#include "platform/notice_window.h"
#include "platform/private_work_folder.h"
#include "service/engine_binding.h"
#include "service/port_discovery.h"
#include "service/transfer_job.h"

namespace tidewell::service {

class TransferService {
 public:
  int GetObject(NoticeWindow* window, const char* port, int mode, const char* password, int kind,
                const char* folder, int* lastError, int outlook);
  int PutObject(NoticeWindow* window, const char* port, int mode, const char* password, int kind,
                const char* files, int* lastError);
  int Abort();

  // Tests search fake sysfs trees and registration folders.
  void SetDiscoveryRootsForTesting(std::optional<DiscoveryRoots> roots) { discoveryRoots_ = std::move(roots); }
  const TransferJob& Job() const { return job_; }

 private:
  std::string PortPath(const char* port) const;
  int CheckArguments(NoticeWindow* window, int mode, bool isGet, const char* password, int kind,
                     const char* folderOrFiles);
  int PrepareWorkFolder(int mode);
  void SetWorkingPaths(int mode, int kind, const char* folder);
  void FillItems(int mode, int kind);
  void DeleteWorkingFiles(int mode);
  void CleanUp(int mode);
  void ReportError(int result, int* lastError) const;

  TransferJob job_;
  PrivateWorkFolder workFolder_;
  EngineBinding engine_;
  std::optional<DiscoveryRoots> discoveryRoots_;
};

// The service behind the library's exports.
TransferService& LibraryService();

}  // namespace tidewell::service
