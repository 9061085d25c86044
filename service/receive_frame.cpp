/*
 * Holds the state that the receive flows share, and Open must be called first. Each Save or
 * Publish goes through one writer, and a failure there only records the error and lets the flow go
 * on. Finish folds read errors and recorded failures into the flow's result. Sub folders are
 * opened on demand, with one sub folder handle held at a time.
 */
#include "service/receive_frame.h"

#include "platform/result_codes.h"
#include "service/dead_part_files.h"
#include "service/progress_notice.h"

namespace tidewell::service {

int ReceiveFrame::Open(const std::filesystem::path& workingFile, const std::filesystem::path& targetFolder) {
  if (!source_.Open(workingFile)) {
    job_.lastError = source_.Error();
    return RS_ERR_FILEIO;
  }
  if (!target_.Open(targetFolder)) {
    job_.lastError = target_.Error();
    return RS_ERR_FILEIO;
  }
  // Part files left in the target folder are removed before this flow creates any of its own.
  RemoveDeadPartFiles(target_.Descriptor());
  PostDataChange(window_, kind_, 0);
  return RS_NORMAL;
}

void ReceiveFrame::Save(const FolderHandle& folder, const std::string& base, const std::string& extension,
                        std::string_view bytes) {
  const SaveOutcome outcome = writer_.Save(folder, base, extension, bytes);
  if (!outcome.saved) Fail(outcome.error);
}

const FolderHandle* ReceiveFrame::FolderFor(const std::string& subfolder) {
  if (subfolder.empty()) return &target_;
  // The name is cleared before reopening. If the open then fails while the old handle stays open,
  // a later call with the old name cannot match that handle.
  if (subfolder_.IsOpen() && subfolderName_ == subfolder) return &subfolder_;
  subfolderName_.clear();
  if (!subfolder_.OpenSubfolder(target_, subfolder)) {
    job_.lastError = subfolder_.Error();
    return nullptr;
  }
  subfolderName_ = subfolder;
  // insert reports true only for a name not seen before, so the cleanup runs once per sub folder
  // even when flows switch back and forth.
  if (cleanedSubfolders_.insert(subfolder).second) RemoveDeadPartFiles(subfolder_.Descriptor());
  return &subfolder_;
}

void ReceiveFrame::CreatePart(const FolderHandle& folder, PartFile& part) { writer_.CreatePart(folder, part); }

void ReceiveFrame::Publish(PartFile& part, const FolderHandle& folder, const std::string& base,
                           const std::string& extension) {
  const SaveOutcome outcome = writer_.Publish(part, folder, base, extension);
  if (!outcome.saved) Fail(outcome.error);
}

void ReceiveFrame::Fail(int error) {
  job_.lastError = error;
  saveFailed_ = true;
}

bool ReceiveFrame::RecordDone(uint64_t position) {
  Progress(position);
  return AbortRequested();
}

bool ReceiveFrame::AbortRequested() const { return job_.abortRequested.load(); }

void ReceiveFrame::Progress(uint64_t position) {
  // The percentage is of the working file's size: position 300 of 1200 posts 25.
  PostDataChange(window_, kind_, Percent(static_cast<int64_t>(position), source_.Size()));
}

// A stop result other than RS_NORMAL wins. Next comes a read error of the working file, which sets
// the job's last error. Then come recorded save failures, whose error Fail already stored.
int ReceiveFrame::Finish(int stopResult) {
  int result = stopResult;
  if (result == RS_NORMAL && source_.Error() != 0) {
    job_.lastError = source_.Error();
    result = RS_ERR_FILEIO;
  }
  if (result == RS_NORMAL && saveFailed_) result = RS_ERR_FILEIO;
  if (result == RS_NORMAL) PostDataChange(window_, kind_, 100);
  return result;
}

}  // namespace tidewell::service
