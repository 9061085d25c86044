#include "platform/result_codes.h"
#include "service/formats/envelope_reader.h"
#include "service/object_kinds.h"
#include "service/receive_flow_kinds.h"
#include "service/receive_frame.h"
#include "service/received_name.h"

namespace tidewell::service {
namespace {

namespace fs = std::filesystem;

// Mode 3 lists the working file after the list file, and the files land
// beside the list file.
std::string WorkingFileOf(const TransferJob& job, int mode) {
  const std::string& paths = job.paths[0];
  if (mode != TRANSFER_MODE_RECEIVE_SELECTED) return paths;
  const size_t newline = paths.find('\n');
  return newline == std::string::npos ? std::string() : paths.substr(newline + 1);
}

fs::path TargetFolderOf(const std::string& folder, int mode) {
  if (mode != TRANSFER_MODE_RECEIVE_SELECTED) return folder;
  const fs::path parent = fs::path(folder).parent_path();
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

int ReceiveMedia(TransferJob& job, NoticeWindow* window, int mode, int kind, const std::string& folder) {
  ReceiveFrame frame(job, window, kind);
  int result = frame.Open(WorkingFileOf(job, mode), TargetFolderOf(folder, mode));
  if (result != RS_NORMAL) return result;

  formats::LineReader reader(frame.Source(), formats::LineEnd::Strip);
  // A body is never larger than the working file it came in, so it needs no
  // cut; names keep the reader's bounds.
  const formats::EnvelopeLimits limits;
  formats::Envelope envelope;
  for (;;) {
    const formats::EnvelopeStatus status = formats::ReadEnvelope(reader, envelope, limits);
    if (status == formats::EnvelopeStatus::NoEnvelope) break;
    if (status != formats::EnvelopeStatus::Read) return RS_ERR_ANALYSIS;

    const MediaFileName name = SplitMediaFileName(envelope.fileName.value_or(std::string()));
    if (name.folder.empty()) {
      frame.Save(frame.Target(), name.name, "", envelope.body);
    } else {
      FolderHandle subfolder;
      if (!subfolder.OpenSubfolder(frame.Target(), name.folder)) {
        job.lastError = subfolder.Error();
        return RS_ERR_FILEIO;
      }
      frame.Save(subfolder, name.name, "", envelope.body);
    }
    if (frame.RecordDone(reader.Position())) return RS_ERR_ABORT;
  }
  return frame.Finish(RS_NORMAL);
}

}  // namespace tidewell::service
