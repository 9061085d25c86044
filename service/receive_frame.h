// What the three receive flows share: the working file read in text mode,
// the open target folder, progress notices, saving files under free names,
// and the rule that a failed save lets the flow go on but fails its result.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "platform/notice_window.h"
#include "service/file_byte_source.h"
#include "service/received_file_writer.h"
#include "service/transfer_job.h"

namespace tidewell::service {

class ReceiveFrame {
 public:
  ReceiveFrame(TransferJob& job, NoticeWindow* window, int kind) : job_(job), window_(window), kind_(kind) {}

  // RS_NORMAL, or RS_ERR_FILEIO with the job's last error set. Posts the
  // first progress notice once both are open.
  int Open(const std::filesystem::path& workingFile, const std::filesystem::path& targetFolder);

  formats::ByteSource& Source() { return source_; }
  const FolderHandle& Target() const { return target_; }

  void Save(const FolderHandle& folder, const std::string& base, const std::string& extension,
            std::string_view bytes);

  // The target folder ("" ) or its sub folder `subfolder`, created when
  // missing; dead part files in a sub folder are removed when it is first
  // used. nullptr when it cannot be opened: the job's last error says why.
  // The handle stays valid until the next call.
  const FolderHandle* FolderFor(const std::string& subfolder);
  // A file written block by block: a part file made in `folder`, published
  // under a free name in another (or the same) folder as Save does.
  void CreatePart(const FolderHandle& folder, PartFile& part);
  void Publish(PartFile& part, const FolderHandle& folder, const std::string& base, const std::string& extension);
  // Records a failure that lets the flow go on.
  void Fail(int error);

  // Posts progress for a record ending at `position` and tells whether the
  // flow must stop because of an abort.
  bool RecordDone(uint64_t position);
  // Posts progress for the working file read up to `position`.
  void Progress(uint64_t position);
  bool AbortRequested() const;

  // The flow's result from `stopResult` (RS_NORMAL when it ran to the end)
  // and the failed saves; posts 100 on success.
  int Finish(int stopResult);

 private:
  TransferJob& job_;
  NoticeWindow* window_;
  int kind_;
  TextFileByteSource source_;
  FolderHandle target_;
  ReceivedFileWriter writer_;
  std::string subfolderName_;
  FolderHandle subfolder_;
  std::set<std::string> cleanedSubfolders_;
  bool saveFailed_ = false;
};

}  // namespace tidewell::service
