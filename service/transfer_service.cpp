/*
 * Drives one transfer per call. GetObject and PutObject each reset the job, resolve the port and
 * check the arguments, then prepare the private work folder, run a conversion (after receiving or
 * before sending), fill the item table and call the engine. Once they pass the argument checks,
 * they delete the working files and clean up whatever the result. The items point into the job's
 * path strings, so SetWorkingPaths must run before FillItems, and those strings must stay
 * unchanged until the engine returns. Abort only sets a flag and forwards to the engine, so it can
 * run beside a call.
 */
#include "service/transfer_service.h"

#include <filesystem>
#include <new>
#include <system_error>

#include "platform/result_codes.h"
#include "platform/serial_port.h"
#include "platform/state_folder.h"
#include "service/backup_files.h"
#include "service/object_catalogue.h"
#include "service/object_kinds.h"
#include "service/receive_flows.h"
#include "service/restore_copies.h"
#include "service/send_flows.h"

namespace tidewell::service {
namespace {

namespace fs = std::filesystem;

// Conversions hold whole records and files in memory; running out of it ends
// the conversion with its own code, and the working files are still removed.
template <typename Conversion>
int RunConversion(Conversion conversion) {
  // A std::bad_alloc anywhere in the conversion becomes RS_ERR_MEMORY, and the caller still
  // deletes the working files afterwards; other exceptions are not caught here.
  try {
    return conversion();
  } catch (const std::bad_alloc&) {
    return RS_ERR_MEMORY;
  }
}

// Modes numbered from send to restore build their files in the private work folder; backup writes
// into the user's folder instead.
bool UsesWorkFolder(int mode) { return mode >= TRANSFER_MODE_SEND && mode <= TRANSFER_MODE_RESTORE; }

bool ModeBelongsToGet(int mode) {
  return mode == TRANSFER_MODE_RECEIVE_ALL || mode == TRANSFER_MODE_RECEIVE_SELECTED || mode == TRANSFER_MODE_BACKUP;
}

void RemoveQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove(path, ignored);
}

}  // namespace

TransferService& LibraryService() {
  static TransferService service;
  return service;
}

// An explicit port name maps straight to its device path. Without one, the handset is searched for
// under the test roots if they are set, else under the system's. An empty result makes both calls
// return RS_ERR_PORT.
std::string TransferService::PortPath(const char* port) const {
  if (port != nullptr) return SerialPort::DevicePath(port);
  return FindHandsetPort(discoveryRoots_ ? *discoveryRoots_ : SystemDiscoveryRoots());
}

// The checks run in a fixed order and the first failure decides the code. Only an empty folder or
// file list also sets lastError (EINVAL), because callers read it only for RS_ERR_FILEIO.
int TransferService::CheckArguments(NoticeWindow* window, int mode, bool isGet, const char* password, int kind,
                                    const char* folderOrFiles) {
  if (window == nullptr) return RS_ERR_HANDLE;
  if (mode < TRANSFER_MODE_SEND || mode > TRANSFER_MODE_BACKUP) return RS_ERR_MODE;
  if (ModeBelongsToGet(mode) != isGet) return RS_ERR_MODE;
  if (password == nullptr) return RS_ERR_PASS;
  if (!KindAcceptedByMode(mode, kind)) return RS_ERR_KIND;
  if (folderOrFiles == nullptr || folderOrFiles[0] == '\0') {
    job_.lastError = EINVAL;
    return RS_ERR_FILEIO;
  }
  return RS_NORMAL;
}

int TransferService::PrepareWorkFolder(int mode) {
  if (!UsesWorkFolder(mode)) return RS_NORMAL;
  const std::error_code error = workFolder_.Create();
  if (!error) return RS_NORMAL;
  job_.lastError = error.value();
  return RS_ERR_FILEIO;
}

// Fills job_.paths, whose c_str pointers FillItems hands to the engine. A send joins all its
// working files with "\n" into one string: ["/w/a.vcf", "/w/b.vcf"] becomes "/w/a.vcf\n/w/b.vcf".
// Receive selected puts the folder argument first, then a newline, then the working file.
void TransferService::SetWorkingPaths(int mode, int kind, const char* folder) {
  const KindObjects* objects = ObjectsOfKind(kind);
  switch (mode) {
    case TRANSFER_MODE_SEND: {
      std::string joined;
      for (const std::string& path : job_.sendList) {
        if (!joined.empty()) joined += '\n';
        joined += path;
      }
      job_.paths[0] = std::move(joined);
      job_.itemCount = 1;
      break;
    }
    case TRANSFER_MODE_RECEIVE_ALL:
      job_.paths[0] = (workFolder_.Path() / objects->localName).string();
      job_.itemCount = 1;
      break;
    case TRANSFER_MODE_RECEIVE_SELECTED:
      job_.paths[0] = std::string(folder) + "\n" + (workFolder_.Path() / objects->localName).string();
      job_.itemCount = 1;
      break;
    case TRANSFER_MODE_RESTORE:
    // Each store's path sits at its store index. Backup uses BackupPartName names inside the
    // user's folder; restore uses the copies that MakeRestoreCopies made.
    case TRANSFER_MODE_BACKUP: {
      const fs::path base = mode == TRANSFER_MODE_RESTORE ? RestoreCopiesFolder() : fs::path(folder);
      for (size_t index = 0; index < kBackupStoreCount; ++index) {
        const std::string name = BackupStores()[index].localName;
        job_.paths[index] = (base / (mode == TRANSFER_MODE_BACKUP ? BackupPartName(name) : name)).string();
      }
      job_.itemCount = static_cast<int>(kBackupItemCount);
      break;
    }
    default:
      break;
  }
}

// Backup and restore get one item per position of BackupItemOrder, each pointing at the path of
// the store that position names. The other modes fill only item 0, and a send reports fileCount
// paths inside its one joined string.
void TransferService::FillItems(int mode, int kind) {
  if (mode == TRANSFER_MODE_RESTORE || mode == TRANSFER_MODE_BACKUP) {
    for (size_t position = 0; position < kBackupItemCount; ++position) {
      const size_t index = BackupItemOrder()[position];
      const BackupStore& store = BackupStores()[index];
      TransferItem& item = job_.items[position];
      item.paths = job_.paths[index].c_str();
      item.pathCount = 1;
      item.objectName = mode == TRANSFER_MODE_RESTORE ? store.localName : store.handsetObject;
      item.infoName = store.infoObject;
      item.recordEnd = store.recordEnd;
      item.kind = store.kind;
    }
    return;
  }
  const KindObjects* objects = ObjectsOfKind(kind);
  TransferItem& item = job_.items[0];
  item.paths = job_.paths[0].c_str();
  item.pathCount = mode == TRANSFER_MODE_SEND ? job_.fileCount : 1;
  // Send names the local object, receive all names the handset object, and receive selected names
  // the handset folder, with its list object as the info name.
  item.objectName = mode == TRANSFER_MODE_SEND          ? objects->localName
                    : mode == TRANSFER_MODE_RECEIVE_ALL ? objects->handsetObject
                                                        : objects->handsetFolder;
  item.infoName = mode == TRANSFER_MODE_RECEIVE_SELECTED ? objects->listObject : objects->infoObject;
  item.recordEnd = objects->recordEnd;
  item.kind = kind;
}

// The working files hold the user's data and are removed whatever the
// outcome; a file the engine already removed is no error.
void TransferService::DeleteWorkingFiles(int mode) {
  switch (mode) {
    case TRANSFER_MODE_SEND:
      for (const std::string& path : job_.sendList) RemoveQuietly(path);
      break;
    case TRANSFER_MODE_RECEIVE_ALL:
      RemoveQuietly(job_.paths[0]);
      break;
    case TRANSFER_MODE_RECEIVE_SELECTED: {
      // Only the text after the newline is a working file; the part before it is the caller's
      // folder argument and must not be removed.
      const size_t newline = job_.paths[0].find('\n');
      if (newline != std::string::npos) RemoveQuietly(job_.paths[0].substr(newline + 1));
      break;
    }
    case TRANSFER_MODE_RESTORE:
      RemoveRestoreCopies();
      break;
    default:
      break;
  }
}

// The items are cleared together with the strings they point into, so no pointer to freed text
// stays in the table between calls.
void TransferService::CleanUp(int mode) {
  if (UsesWorkFolder(mode)) workFolder_.Remove();
  job_.sendList.clear();
  job_.sendList.shrink_to_fit();
  for (std::string& path : job_.paths) {
    path.clear();
    path.shrink_to_fit();
  }
  job_.items.fill(TransferItem{});
}

// lastError carries the system error only for RS_ERR_FILEIO; any other code leaves the caller's
// value as it is.
void TransferService::ReportError(int result, int* lastError) const {
  if (result == RS_ERR_FILEIO && lastError != nullptr) *lastError = job_.lastError;
}

int TransferService::GetObject(NoticeWindow* window, const char* port, int mode, const char* password, int kind,
                               const char* folder, int* lastError, int outlook) {
  job_.Reset();
  const std::string portPath = PortPath(port);
  if (portPath.empty()) return RS_ERR_PORT;
  int result = CheckArguments(window, mode, true, password, kind, folder);
  if (result != RS_NORMAL) return result;

  result = PrepareWorkFolder(mode);
  if (result == RS_NORMAL && mode == TRANSFER_MODE_BACKUP) RemoveDeadBackupParts(folder);
  if (result == RS_NORMAL) {
    SetWorkingPaths(mode, kind, folder);
    FillItems(mode, kind);
    // The caller's value goes in and the engine's comes back. A later conversion or publish
    // failure can still overwrite it through ReportError.
    int detail = lastError != nullptr ? *lastError : 0;
    result = engine_.Run(EngineCall::Get, job_.abortRequested, window, portPath.c_str(), mode, password,
                         job_.items.data(), job_.itemCount, &detail);
    if (lastError != nullptr) *lastError = detail;
    if (result == RS_NORMAL && (mode == TRANSFER_MODE_RECEIVE_ALL || mode == TRANSFER_MODE_RECEIVE_SELECTED)) {
      // Only the low byte counts: 0x101 selects the Outlook form, 0x102 does not.
      const bool forOutlook = (outlook & 0xFF) == 1;
      result = RunConversion([&] { return ConvertReceived(job_, window, mode, kind, folder, forOutlook); });
      ReportError(result, lastError);
    }
    // A backup is published only after the engine succeeded, but its part files are removed either
    // way.
    if (mode == TRANSFER_MODE_BACKUP) {
      if (result == RS_NORMAL) {
        result = PublishBackupFiles(folder, job_.lastError);
        ReportError(result, lastError);
      }
      RemoveBackupParts(folder);
    }
  } else {
    ReportError(result, lastError);
  }
  DeleteWorkingFiles(mode);
  CleanUp(mode);
  return result;
}

int TransferService::PutObject(NoticeWindow* window, const char* port, int mode, const char* password, int kind,
                               const char* files, int* lastError) {
  job_.Reset();
  const std::string portPath = PortPath(port);
  if (portPath.empty()) return RS_ERR_PORT;
  int result = CheckArguments(window, mode, false, password, kind, files);
  if (result != RS_NORMAL) return result;

  result = PrepareWorkFolder(mode);
  // For a restore ConvertForSending returns at once; MakeRestoreCopies then puts the working
  // copies where SetWorkingPaths expects them.
  if (result == RS_NORMAL) result = RunConversion([&] { return ConvertForSending(job_, window, mode, kind, files); });
  if (result == RS_NORMAL && mode == TRANSFER_MODE_RESTORE) {
    result = MakeRestoreCopies(files, job_.lastError);
  }
  ReportError(result, lastError);
  if (result == RS_NORMAL) {
    SetWorkingPaths(mode, kind, files);
    FillItems(mode, kind);
    int detail = lastError != nullptr ? *lastError : 0;
    result = engine_.Run(EngineCall::Put, job_.abortRequested, window, portPath.c_str(), mode, password,
                         job_.items.data(), job_.itemCount, &detail);
    if (lastError != nullptr) *lastError = detail;
  }
  DeleteWorkingFiles(mode);
  CleanUp(mode);
  return result;
}

// The flag is set before the engine is told, so a conversion loop that checks it stops even when
// the engine is not running.
int TransferService::Abort() {
  job_.abortRequested.store(true);
  return engine_.Abort();
}

}  // namespace tidewell::service
