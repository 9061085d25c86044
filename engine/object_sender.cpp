/*
 * Sends local files to the handset as OBEX PUT exchanges. SendFiles puts each listed path as one
 * object. SendRecords splits a backup file into records, copies each into a temporary file and
 * puts that file, so each record sent reaches the handset as an object of its own. PutObject reads
 * in chunks sized to the peer's packet limit and posts progress through the shared EngineState
 * counters.
 */
#include "engine/object_sender.h"

#include <optional>
#include <vector>

#include "engine/local_file.h"
#include "engine/record_finder.h"
#include "engine/text_fields.h"
#include "platform/result_codes.h"
#include "platform/private_work_folder.h"
#include "platform/status_messages.h"

namespace wirelet {
namespace {

using tidewell::RS_ERR_FILEIO;
using tidewell::RS_NORMAL;

// Room a PUT keeps free besides its headers.
constexpr size_t kPutReserve = 6;
// Paths of 520 bytes or more end an item's file list.
constexpr size_t kMaxPathLine = 520;
constexpr int kMaxTemporaryNameTries = 1000;
// Record bytes are copied in blocks of this size, so memory use stays fixed whatever the record
// length.
constexpr size_t kCopyBlock = 64 * 1024;

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Gives line `index` of the newline-separated list, or nothing when there are fewer lines or the
// line would start at the very end; for "a\nb\n", index 1 is present and index 2 gives nothing.
std::optional<std::string_view> PathLineIfPresent(const char* paths, size_t index) {
  const std::string_view all = TextOf(paths);
  size_t start = 0;
  for (size_t i = 0; i < index; ++i) {
    const size_t end = all.find('\n', start);
    if (end == std::string_view::npos) return std::nullopt;
    start = end + 1;
  }
  if (start >= all.size()) return std::nullopt;
  return PathLine(paths, index);
}

struct FilePlace {
  int itemIndex = 0;
  int fileIndex = 0;
  int fileCount = 1;
};

// Percent of the current item: with a record-counted kind in send mode, files done over files;
// otherwise this file's bytes scaled into its share of the item, plus the share of the files
// already done.
void PostSendProgress(Session& session, const FilePlace& place) {
  const EngineState& state = session.State();
  int64_t percent = 0;
  if (session.Mode() == TRANSFER_MODE_SEND && CountsProgressInRecords(state.kind)) {
    percent = Percent(place.fileIndex, place.fileCount);
  } else {
    // An empty file is wholly sent by its one packet.
    percent = Percent(static_cast<int64_t>(state.bytesSent), static_cast<int64_t>(state.fileSize) * place.fileCount,
                      place.fileCount == 0 ? 0 : 100 / place.fileCount) +
              Percent(place.fileIndex, place.fileCount);
  }
  session.PostData(tidewell::WM_STATUSNOTICE_DATAOBJECT, percent);
  // During a restore, the item's percent is scaled into one item's share of the total and added to
  // the items already done; with no items the total notice is skipped.
  if (session.Mode() == TRANSFER_MODE_RESTORE && state.itemCount != 0) {
    session.PostData(tidewell::WM_STATUSNOTICE_DATATOTAL,
                     percent / state.itemCount + Percent(place.itemIndex, state.itemCount));
  }
}

int PutObject(Session& session, std::string_view name, const std::string& path, const FilePlace& place) {
  EngineState& state = session.State();
  state.fileSize = 0;
  state.bytesSent = 0;
  LocalFile file;
  int64_t size = -1;
  if (!file.Open(path, LocalFile::Mode::Read) || (size = file.Size()) < 0) {
    state.lastError = file.Error();
    return RS_ERR_FILEIO;
  }
  state.fileSize = static_cast<uint64_t>(size);
  const std::vector<uint8_t> name16 = NameToUtf16(name);
  std::vector<uint8_t> chunk;
  bool first = true;
  int result = RS_NORMAL;
  for (;;) {
    size_t leadingHeaders = session.UsesConnectionId() ? 5 : 0;
    if (first) leadingHeaders += 3 + name16.size();
    // Body room is the peer limit less 6 (3 for the packet's fixed part, 3 for the body header)
    // and less the leading headers: 5 for Connection Id, plus 3 and the name in the first packet.
    // With a limit of 255, Connection Id and a 10-byte name: 255 - 6 - 18 = 231. A too-small limit
    // reads 1 byte at a time.
    chunk.resize(state.peerMaxPacket > kPutReserve + leadingHeaders ? state.peerMaxPacket - kPutReserve - leadingHeaders : 1);
    const int64_t got = file.Read(chunk);
    if (got < 0) {
      state.lastError = file.Error();
      result = RS_ERR_FILEIO;
      break;
    }
    state.bytesSent += static_cast<uint64_t>(got);
    // Every byte read is sent: a NUL inside a file must not silently cut
    // the object short.
    const std::span<const uint8_t> value(chunk.data(), static_cast<size_t>(got));
    // The last chunk is the one that reaches the file size; an empty file reads 0 bytes at once
    // and goes as a single final PUT with an empty End of Body.
    const bool last = state.bytesSent >= state.fileSize;

    Request request(last ? opcode::kPutFinal : opcode::kPut);
    if (session.UsesConnectionId()) session.AddConnectionId(request);
    if (first) request.AddBytes(header::kName, name16);
    request.AddBytes(last ? header::kEndOfBody : header::kBody, value);
    first = false;
    // A cancel is seen only after the request is built and before it is sent, so the pending chunk
    // never goes out.
    if (state.abortRequested) {
      result = tidewell::RS_ERR_ABORT;
      break;
    }
    ResponseView view;
    result = session.Exchange(request, view);
    if (result != RS_NORMAL) break;
    const bool progressing = view.code == response::kSuccess || view.code == response::kContinue;
    // An error response is mapped but progress is still posted, and the loop then ends, since only
    // Continue keeps it going.
    if (!progressing) result = MapResponse(view.code);
    PostSendProgress(session, place);
    if (view.code != response::kContinue) break;
  }
  file.Close();
  ++state.objectsTried;
  return result;
}

// Copies one record (bytes [position, position + length) of the source, every
// byte of them) into the temporary file, block by block so that large records
// never sit in memory whole. Calendar records are wrapped so that each is a
// calendar of its own; the first and the last already carry the file's own
// header and trailer.
int WriteRecordFile(EngineState& state, LocalFile& source, uint64_t position, uint64_t length,
                    const std::string& temporary, bool wrap, bool firstRecord) {
  LocalFile out;
  if (!out.Open(temporary, LocalFile::Mode::Create) || (wrap && !firstRecord && !out.Append(AsBytes(kCalendarHeader)))) {
    state.lastError = out.Error();
    return RS_ERR_FILEIO;
  }
  if (!source.Seek(position)) {
    state.lastError = source.Error();
    return RS_ERR_FILEIO;
  }
  std::vector<uint8_t> block(kCopyBlock);
  std::string tail;  // the last bytes copied, to see whether a trailer is there
  uint64_t copied = 0;
  while (copied < length) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(block.size(), length - copied));
    const int64_t got = source.Read(std::span(block.data(), want));
    if (got <= 0) {
      state.lastError = got < 0 ? source.Error() : EIO;  // the file shrank under us
      return RS_ERR_FILEIO;
    }
    const std::string_view text(reinterpret_cast<const char*>(block.data()), static_cast<size_t>(got));
    if (!out.Append(AsBytes(text))) {
      state.lastError = out.Error();
      return RS_ERR_FILEIO;
    }
    tail.append(text);
    // Only the last trailer-length bytes are kept: enough to test the record's end without holding
    // the record.
    if (tail.size() > kCalendarTrailer.size()) tail.erase(0, tail.size() - kCalendarTrailer.size());
    copied += static_cast<uint64_t>(got);
  }
  // A wrapped record gets the trailer only when it does not already end with one, as the last
  // record of a calendar file does.
  if ((wrap && !tail.ends_with(kCalendarTrailer) && !out.Append(AsBytes(kCalendarTrailer))) || !out.Close()) {
    state.lastError = out.Error();
    return RS_ERR_FILEIO;
  }
  return RS_NORMAL;
}

// Walks the records from offset 0, each starting where the previous one ended, until Find gives 0;
// the count becomes the progress denominator.
uint32_t CountRecords(RecordFinder& finder) {
  uint32_t count = 0;
  uint64_t position = 0;
  for (uint64_t length = finder.Find(position); length > 0; length = finder.Find(position)) {
    ++count;
    position += length;
  }
  return count;
}

int SendRecordsOfFile(Session& session, const TransferItem& item, int itemIndex, LocalFile& source,
                      const std::string& temporary) {
  EngineState& state = session.State();
  const int32_t k = item.kind;
  const bool wrap = k == SERVICE_KIND_CALENDAR || k == SERVICE_KIND_TODO;
  RecordFinder finder(source, k, state.fileSize);
  const uint32_t records = CountRecords(finder);
  const uint64_t fileSize = state.fileSize;
  uint64_t position = 0;
  uint64_t consumed = 0;
  uint32_t index = 0;
  // consumed counts only records that were put, so after the skipped owner's card the loop ends
  // when Find gives 0.
  while (consumed < fileSize) {
    uint64_t length = finder.Find(position);
    if (finder.ReadFailed()) {
      state.lastError = source.Error();
      return RS_ERR_FILEIO;
    }
    if (length == 0) break;
    // The last calendar record is stretched over the file's trailer, by up to the trailer's size
    // and never past the file end: with fileSize 1000, position 900 and length 80, at most 20
    // bytes are added.
    if (k == SERVICE_KIND_CALENDAR && index + 1 == records) {
      length += std::min<uint64_t>(kCalendarTrailer.size(), fileSize - position - length);
    }
    // Every record, the skipped owner's card included, is written to the same temporary file,
    // which each call creates anew.
    const int written = WriteRecordFile(state, source, position, length, temporary, wrap, index == 0);
    if (written != RS_NORMAL) return written;
    position += length;
    if (k == SERVICE_KIND_CONTACTS && index == 0) {
      ++index;  // the first card is the handset owner's own and stays on the handset
      continue;
    }
    const int result = PutObject(session, TextOf(item.objectName), temporary,
                                 FilePlace{itemIndex, static_cast<int>(index), static_cast<int>(records)});
    // A full contacts store ends this file's records, not the restore.
    if (k == SERVICE_KIND_CONTACTS && result == tidewell::RS_ERR_DBFULL) return RS_NORMAL;
    if (result != RS_NORMAL) return result;
    ++index;
    consumed += length;
  }
  return RS_NORMAL;
}

}  // namespace

// Picks a free name in workFolder: the source's stem, the first 8 characters of portTag, then the
// extension. While that path exists (a final link is not followed), a '~' is prefixed; "cal.vcs"
// with tag "P1" tries "calP1.vcs", then "~calP1.vcs". After 1000 tries the result is empty.
std::filesystem::path TemporaryRecordPath(const std::filesystem::path& workFolder, std::string_view sourcePath,
                                          std::string_view portTag) {
  const std::filesystem::path source(sourcePath);
  std::string base = source.stem().string();
  base.append(portTag.substr(0, 8));
  const std::string extension = source.extension().string();
  for (int tries = 0; tries < kMaxTemporaryNameTries; ++tries) {
    std::filesystem::path candidate = workFolder / (base + extension);
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::symlink_status(candidate, error))) return candidate;
    base.insert(0, 1, '~');
  }
  return {};
}

int SendFiles(Session& session, std::span<const TransferItem> items) {
  EngineState& state = session.State();
  for (size_t i = 0; i < items.size(); ++i) {
    const TransferItem& item = items[i];
    state.kind = item.kind;
    session.PostData(tidewell::WM_STATUSNOTICE_DATASTART, 0);
    int result = RS_NORMAL;
    int sent = 0;
    // Files run in list order until pathCount, a missing line or an overlong path; stopping at a
    // line still ends the item as a success with fewer files.
    for (; sent < item.pathCount; ++sent) {
      const auto line = PathLineIfPresent(item.paths, static_cast<size_t>(sent));
      if (!line || line->size() >= kMaxPathLine) break;
      result = PutObject(session, TextOf(item.objectName), std::string(*line),
                         FilePlace{static_cast<int>(i), sent, item.pathCount});
      if (result != RS_NORMAL) break;
    }
    // Unless a file error left its own code, lastError reports how many files of the item were
    // sent.
    if (result != RS_ERR_FILEIO) state.lastError = sent;
    if (result != RS_NORMAL) return result;
    session.PostData(tidewell::WM_STATUSNOTICE_DATAEND, 100);
  }
  return RS_NORMAL;
}

int SendRecords(Session& session, std::span<const TransferItem> items) {
  EngineState& state = session.State();
  // The record files go to a private folder of this call, never to one
  // another process could share.
  tidewell::PrivateWorkFolder privateFolder;
  // The private folder is created only when the hooks name no work folder of their own.
  if (session.Hooks().workFolder.empty()) {
    if (const std::error_code error = privateFolder.Create()) {
      state.lastError = error.value();
      return RS_ERR_FILEIO;
    }
  }
  const std::filesystem::path workFolder =
      session.Hooks().workFolder.empty() ? privateFolder.Path() : session.Hooks().workFolder;
  for (size_t k = 0; k < items.size(); ++k) {
    const TransferItem& item = items[k];
    state.kind = item.kind;
    session.PostData(tidewell::WM_STATUSNOTICE_DATATOTAL, Percent(static_cast<int64_t>(k), state.itemCount));
    const std::string path(TextOf(item.paths));
    if (!FileExists(path)) continue;  // the backup had no data for this store

    LocalFile source;
    int64_t size = -1;
    if (!source.Open(path, LocalFile::Mode::Read) || (size = source.Size()) < 0) {
      state.lastError = source.Error();
      return RS_ERR_FILEIO;
    }
    state.fileSize = static_cast<uint64_t>(size);
    session.PostData(tidewell::WM_STATUSNOTICE_DATASTART, 0);
    const std::filesystem::path temporary = TemporaryRecordPath(workFolder, path, state.portTag);
    int result = temporary.empty() ? RS_ERR_FILEIO : RS_NORMAL;
    // No free temporary name after every try is reported as EEXIST.
    if (temporary.empty()) state.lastError = EEXIST;
    const uint64_t sourceSize = static_cast<uint64_t>(size);
    if (result == RS_NORMAL) result = SendRecordsOfFile(session, item, static_cast<int>(k), source, temporary.string());
    source.Close();
    // An empty source never produces a temporary file, so removal is skipped for it; a removal
    // error turns only a successful item into a file error.
    if (sourceSize > 0 && !temporary.empty()) {
      // A non-empty file without a single record leaves no temporary file
      // behind, which is reported as a failure too.
      const int error = RemoveFile(temporary.string());
      if (error != 0 && result == RS_NORMAL) {
        state.lastError = error;
        result = RS_ERR_FILEIO;
      }
    }
    if (result != RS_NORMAL) return result;
    session.PostData(tidewell::WM_STATUSNOTICE_DATAEND, 100);
  }
  if (!items.empty()) session.PostData(tidewell::WM_STATUSNOTICE_DATATOTAL, 100);
  return RS_NORMAL;
}

}  // namespace wirelet
