/*
 * Receives media objects. It opens the working file through a ReceiveFrame, then reads vNote
 * envelopes one after another. MediaBodySink streams each body into a part file, which is then
 * saved under its decoded name in the folder that name points to. An envelope must be read whole
 * before its file is published, and the first one that fails ends the receive with an error code.
 */
#include "platform/result_codes.h"
#include "service/formats/envelope_reader.h"
#include "service/media_body_sink.h"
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
  // Example: paths "list\nwork" in receive-selected mode gives "work"; a value with no newline
  // gives an empty path.
  if (mode != TRANSFER_MODE_RECEIVE_SELECTED) return paths;
  const size_t newline = paths.find('\n');
  return newline == std::string::npos ? std::string() : paths.substr(newline + 1);
}

fs::path TargetFolderOf(const std::string& folder, int mode) {
  if (mode != TRANSFER_MODE_RECEIVE_SELECTED) return folder;
  const fs::path parent = fs::path(folder).parent_path();
  // A bare file name such as "list" has an empty parent, so the current folder is used.
  return parent.empty() ? fs::path(".") : parent;
}

}  // namespace

int ReceiveMedia(TransferJob& job, NoticeWindow* window, int mode, int kind, const std::string& folder) {
  ReceiveFrame frame(job, window, kind);
  int result = frame.Open(WorkingFileOf(job, mode), TargetFolderOf(folder, mode));
  if (result != RS_NORMAL) return result;

  formats::LineReader reader(frame.Source(), formats::LineEnd::Strip);
  // Bodies stream into their part files as they are decoded; names keep the
  // reader's bounds.
  const formats::EnvelopeLimits limits;
  MediaBodySink body(frame, reader);
  for (;;) {
    // Drops whatever the previous envelope left in the part file before the next one is read.
    body.StartEnvelope();
    formats::EnvelopeFields fields;
    const formats::EnvelopeStatus status = formats::ReadEnvelope(reader, fields, body, limits);
    if (status == formats::EnvelopeStatus::NoEnvelope) break;
    if (status == formats::EnvelopeStatus::Stopped) return RS_ERR_ABORT;
    if (status != formats::EnvelopeStatus::Read) return RS_ERR_ANALYSIS;

    const MediaFileName name = SplitMediaFileName(fields.fileName.value_or(std::string()));
    const FolderHandle* destination = frame.FolderFor(name.folder);
    if (destination == nullptr) return RS_ERR_FILEIO;
    body.SaveAs(*destination, name.name);
    // The file is already saved when a true result from RecordDone ends the receive as aborted.
    if (frame.RecordDone(reader.Position())) return RS_ERR_ABORT;
  }
  return frame.Finish(RS_NORMAL);
}

}  // namespace tidewell::service
