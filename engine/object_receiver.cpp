#include "engine/object_receiver.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/list_decoding.h"
#include "engine/list_names.h"
#include "engine/local_file.h"
#include "engine/record_counter.h"
#include "engine/text_fields.h"
#include "platform/file_bytes.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"

namespace wirelet {
namespace {

using tidewell::RS_ERR_FILEIO;
using tidewell::RS_ERR_NOSELECTDATA;
using tidewell::RS_NORMAL;

constexpr std::string_view kTotalRecordsPrefix = "Total-Records:";
constexpr size_t kMaxTotalDigits = 9;

bool IsGetProgress(uint8_t code) { return code == response::kSuccess || code == response::kContinue; }
bool IsBody(uint8_t id) { return id == header::kBody || id == header::kEndOfBody; }

std::string_view AsText(std::span<const uint8_t> value) {
  const std::string_view text(reinterpret_cast<const char*>(value.data()), value.size());
  return text.substr(0, text.find('\0'));
}

// Records the backup expects of a kind before the handset has said anything;
// byte-measured kinds have none.
uint32_t BackupEstimate(int32_t k) {
  switch (k) {
    case SERVICE_KIND_CONTACTS: return 700;
    case SERVICE_KIND_CALENDAR:
    case SERVICE_KIND_TODO: return 400;
    case SERVICE_KIND_NOTES: return 34;
    default: return 0;
  }
}

// A GET request of a multi-packet exchange: Name only in the first one.
class GetRequests {
 public:
  GetRequests(Session& session, std::string_view name, bool withConnectionId)
      : session_(session), name_(NameToUtf16(name)), withConnectionId_(withConnectionId) {}

  // Sends the next request and reads its response; RS_ERR_ABORT, without a
  // write, once the user has cancelled.
  int Next(ResponseView& view) {
    if (session_.State().abortRequested) return tidewell::RS_ERR_ABORT;
    Request request(opcode::kGetFinal);
    if (withConnectionId_) session_.AddConnectionId(request);
    if (first_) request.AddBytes(header::kName, name_);
    first_ = false;
    return session_.Exchange(request, view);
  }

 private:
  Session& session_;
  std::vector<uint8_t> name_;
  bool withConnectionId_;
  bool first_ = true;
};

struct ObjectPlace {
  int itemNumber = 0;  // mode 5: position for the overall progress
  int fileIndex = 0;   // mode 3: position of the file within its item
  int fileCount = 0;
};

void PostReceiveProgress(Session& session, const ObjectPlace& place) {
  const EngineState& state = session.State();
  const bool records = CountsProgressInRecords(state.kind);
  int64_t percent = 0;
  if (session.Mode() == TRANSFER_MODE_RECEIVE_SELECTED) {
    percent = Percent(place.fileIndex, place.fileCount) +
              Percent(state.bytesReceived, int64_t{state.objectLength} * place.fileCount);
  } else if (records) {
    percent = Percent(state.recordsSeen, state.recordsExpected);
  } else {
    percent = Percent(state.bytesReceived, state.objectLength);
  }
  session.PostData(tidewell::WM_STATUSNOTICE_DATAOBJECT, percent);
  if (session.Mode() != TRANSFER_MODE_BACKUP) return;
  const int64_t items = state.itemCount;
  const int64_t part = records ? Percent(state.recordsSeen, int64_t{state.recordsExpected} * items)
                               : Percent(state.bytesReceived, int64_t{state.objectLength} * items);
  session.PostData(tidewell::WM_STATUSNOTICE_DATATOTAL, Percent(place.itemNumber, items) + part);
}

// A notes store is judged empty by an empty body: its records are large.
bool NotesBackupHasNoData(const EngineState& state, std::span<const uint8_t> body) {
  return state.kind == SERVICE_KIND_NOTES && state.recordsSeen == 0 && body.empty();
}

// The calendar entries of a backup, counted beside the store's own marker:
// entries without a description carry no "DESCRIPTION" line and are data all
// the same.
struct CalendarEntries {
  RecordCounter events{"END:VEVENT"};
  RecordCounter todos{"END:VTODO"};
  void Feed(std::string_view text) {
    events.Feed(text);
    todos.Feed(text);
  }
  uint32_t Count() const { return events.Count() + todos.Count(); }
};

// A contacts or calendar store has nothing to back up when the whole object
// holds no record. The whole object, not its first packet: a large first
// record or a small packet size must not make a full store look empty.
bool RecordBackupHasNoData(const EngineState& state, const CalendarEntries& entries) {
  switch (state.kind) {
    case SERVICE_KIND_CONTACTS: return state.recordsSeen == 0;
    case SERVICE_KIND_CALENDAR:
    case SERVICE_KIND_TODO: return state.recordsSeen == 0 && entries.Count() == 0;
    default: return false;
  }
}

int AbsorbHeaders(Session& session, const ResponseView& view, LocalFile& file, RecordCounter& counter,
                  CalendarEntries& entries) {
  EngineState& state = session.State();
  const bool counting = session.Mode() == TRANSFER_MODE_RECEIVE_ALL || session.Mode() == TRANSFER_MODE_BACKUP;
  int result = RS_NORMAL;
  for (const HeaderEntry& entry : view.headers) {
    if (IsBody(entry.id)) {
      if (!file.Append(entry.Value())) {
        state.lastError = file.Error();
        return RS_ERR_FILEIO;
      }
      if (counting) {
        counter.Feed(AsText(entry.Value()));
        state.recordsSeen = counter.Count();
      }
      if (session.Mode() == TRANSFER_MODE_BACKUP) {
        entries.Feed(AsText(entry.Value()));
        if (NotesBackupHasNoData(state, entry.Value())) result = RS_ERR_NOSELECTDATA;
      }
    } else if (entry.id == header::kLength) {
      state.objectLength = entry.U32();
      if (state.objectLength == 0) result = RS_ERR_NOSELECTDATA;
    }
  }
  return result;
}

int GetObject(Session& session, std::string_view name, const std::string& path, std::string_view recordEnd,
              const ObjectPlace& place) {
  EngineState& state = session.State();
  state.fileSize = 0;
  state.bytesSent = 0;
  LocalFile file;
  // Mode 3 gathers every picked file in one data file, which the first of
  // them starts anew: data of an earlier run never joins this one.
  const bool appends = session.Mode() == TRANSFER_MODE_RECEIVE_SELECTED && place.fileIndex > 0;
  if (!file.Open(path, appends ? LocalFile::Mode::OpenOrCreate : LocalFile::Mode::Create)) {
    state.lastError = file.Error();
    return RS_ERR_FILEIO;
  }
  ++state.objectsTried;
  state.recordsSeen = 0;
  state.bytesReceived = 0;
  RecordCounter counter(recordEnd);
  CalendarEntries entries;
  GetRequests requests(session, name, session.UsesConnectionId());

  int result = RS_NORMAL;
  for (;;) {
    ResponseView view;
    result = requests.Next(view);
    if (result != RS_NORMAL) break;
    if (!IsGetProgress(view.code)) {
      result = MapResponse(view.code);
      break;
    }
    if (view.headers.Empty()) {
      result = RS_ERR_NOSELECTDATA;
      break;
    }
    state.bytesReceived += view.length;
    result = AbsorbHeaders(session, view, file, counter, entries);
    if (result != RS_NORMAL) break;
    PostReceiveProgress(session, place);
    if (view.code != response::kContinue) break;
  }
  if (result == RS_NORMAL && session.Mode() == TRANSFER_MODE_BACKUP && RecordBackupHasNoData(state, entries)) {
    result = RS_ERR_NOSELECTDATA;
  }
  if (result == RS_NORMAL && session.Mode() == TRANSFER_MODE_BACKUP && CountsProgressInRecords(state.kind)) {
    session.PostData(tidewell::WM_STATUSNOTICE_DATAOBJECT, 100);
  }
  if (!file.Close() && result == RS_NORMAL) {
    state.lastError = file.Error();
    result = RS_ERR_FILEIO;
  }
  return result;
}

// The decimal count after "Total-Records:" up to the first "\r" (at most nine
// digits); 0 when there are none.
uint32_t TotalRecordsOf(std::string_view text) {
  text.remove_prefix(kTotalRecordsPrefix.size());
  text = text.substr(0, text.find('\r'));
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  uint32_t total = 0;
  for (size_t i = 0; i < text.size() && i < kMaxTotalDigits && text[i] >= '0' && text[i] <= '9'; ++i) {
    total = total * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return total;
}

// Reads the record count of the next object from its information object. An
// information object without the count keeps the previous item's.
int ReadTotalRecords(Session& session, std::string_view infoName) {
  EngineState& state = session.State();
  GetRequests requests(session, infoName, session.UsesConnectionId());
  for (;;) {
    ResponseView view;
    int result = requests.Next(view);
    if (result != RS_NORMAL) return result;
    if (!IsGetProgress(view.code)) return MapResponse(view.code);
    for (const HeaderEntry& entry : view.headers) {
      if (!IsBody(entry.id)) continue;
      const std::string_view text = AsText(entry.Value());
      if (text.starts_with(kTotalRecordsPrefix)) {
        state.recordsExpected = TotalRecordsOf(text);
        if (state.recordsExpected == 0) result = RS_ERR_NOSELECTDATA;
      } else if (state.recordsExpected == 0) {
        result = RS_ERR_NOSELECTDATA;
      }
    }
    if (result != RS_NORMAL) return result;
    if (view.code != response::kContinue) return RS_NORMAL;
  }
}

bool WriteWholeFile(EngineState& state, const std::string& path, std::string_view text) {
  LocalFile file;
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  if (!file.Open(path, LocalFile::Mode::Create) || !file.Append(bytes) || !file.Close()) {
    state.lastError = file.Error();
    return false;
  }
  return true;
}

bool ReadListFile(EngineState& state, const std::string& path, std::string& text) {
  if (const int error = tidewell::ReadWholeFile(path, text); error != 0) {
    state.lastError = error;
    return false;
  }
  return true;
}

// Fetches the title list into the list file and lets the window adjust it.
// Gives the number of records the list held.
int FetchList(Session& session, std::string_view infoName, const std::string& listPath, uint32_t& records) {
  EngineState& state = session.State();
  // List objects are addressed without a Connection Id.
  GetRequests requests(session, infoName, false);
  std::string text;
  uint32_t listLength = 0;
  int64_t received = 0;
  for (;;) {
    ResponseView view;
    int result = requests.Next(view);
    if (result != RS_NORMAL) return result;
    if (!IsGetProgress(view.code)) return MapResponse(view.code);
    if (view.headers.Empty()) return RS_ERR_NOSELECTDATA;
    for (const HeaderEntry& entry : view.headers) {
      if (IsBody(entry.id)) {
        text.append(AsText(entry.Value()));
      } else if (entry.id == header::kLength) {
        listLength = entry.U32();
        if (listLength == 0) result = RS_ERR_NOSELECTDATA;
      }
    }
    if (result != RS_NORMAL) return result;
    received += view.length;
    session.PostData(tidewell::WM_STATUSNOTICE_MAKEFILELIST, Percent(received, listLength));
    if (view.code != response::kContinue) break;
  }
  if (text.empty()) return RS_ERR_NOSELECTDATA;
  session.PostData(tidewell::WM_STATUSNOTICE_MAKEFILELIST, 100);
  TitleList list;
  const int parsed = ParseTitleList(text, list);
  if (parsed != RS_NORMAL) return parsed;
  if (!WriteWholeFile(state, listPath, list.lines)) return RS_ERR_FILEIO;
  records = list.records;
  // The window may rewrite the list to the user's choice before this returns.
  session.Send(tidewell::WM_STATUSNOTICE_FILELIST, 0, 100);
  return RS_NORMAL;
}

}  // namespace

int ReceiveObjects(Session& session, std::span<const TransferItem> items) {
  EngineState& state = session.State();
  for (size_t i = 0; i < items.size(); ++i) {
    const TransferItem& item = items[i];
    state.kind = item.kind;
    session.PostData(tidewell::WM_STATUSNOTICE_DATASTART, 0);
    if (CountsProgressInRecords(item.kind)) {
      const int result = ReadTotalRecords(session, TextOf(item.infoName));
      if (result != RS_NORMAL) return result;
    }
    const int result = GetObject(session, TextOf(item.objectName), std::string(TextOf(item.paths)),
                                 TextOf(item.recordEnd), ObjectPlace{static_cast<int>(i + 1), 0, 0});
    if (result != RS_NORMAL) return result;
    session.PostData(tidewell::WM_STATUSNOTICE_DATAEND, 100);
  }
  return RS_NORMAL;
}

int ReceiveListedFiles(Session& session, std::span<const TransferItem> items) {
  EngineState& state = session.State();
  for (size_t i = 0; i < items.size(); ++i) {
    const TransferItem& item = items[i];
    state.kind = item.kind;
    const std::string listPath(PathLine(item.paths, 0));
    uint32_t records = 0;
    int result = FetchList(session, TextOf(item.infoName), listPath, records);
    if (result != RS_NORMAL) return result;
    session.PostData(tidewell::WM_STATUSNOTICE_DATASTART, 0);
    std::string kept;
    if (!ReadListFile(state, listPath, kept)) return RS_ERR_FILEIO;
    const std::vector<std::string> names = MakeNames(TextOf(item.objectName), kept, records);
    if (names.empty()) return tidewell::RS_ERR_ABORT;  // the user kept nothing
    const std::string dataPath(PathLine(item.paths, 1));
    const int count = static_cast<int>(names.size());
    for (int j = 0; j < count; ++j) {
      result = GetObject(session, names[static_cast<size_t>(j)], dataPath, TextOf(item.recordEnd),
                         ObjectPlace{static_cast<int>(i + 1), j, count});
      if (result != RS_NORMAL) return result;
    }
    session.PostData(tidewell::WM_STATUSNOTICE_DATAEND, 100);
  }
  return RS_NORMAL;
}

int ReceiveBackup(Session& session, std::span<const TransferItem> items) {
  EngineState& state = session.State();
  state.noDataCount = 0;
  int result = RS_NORMAL;
  for (size_t i = 0; i < items.size(); ++i) {
    const TransferItem& item = items[i];
    state.kind = item.kind;
    session.PostData(tidewell::WM_STATUSNOTICE_DATASTART, 0);
    state.recordsExpected = BackupEstimate(item.kind);
    const std::string path(TextOf(item.paths));
    result = GetObject(session, TextOf(item.objectName), path, TextOf(item.recordEnd),
                       ObjectPlace{static_cast<int>(i), 0, 0});
    if (result == RS_ERR_NOSELECTDATA) {
      // A store the handset has no data for is left out of the backup.
      ++state.noDataCount;
      session.PostData(tidewell::WM_STATUSNOTICE_DATATOTAL, Percent(static_cast<int64_t>(i + 1), state.itemCount));
      result = RS_NORMAL;
      if (const int error = RemoveFileIfPresent(path); error != 0) {
        state.lastError = error;
        return RS_ERR_FILEIO;
      }
      continue;
    }
    if (result != RS_NORMAL) return result;
    session.PostData(tidewell::WM_STATUSNOTICE_DATAEND, 100);
  }
  if (!items.empty() && state.noDataCount == static_cast<int32_t>(items.size())) return RS_ERR_NOSELECTDATA;
  session.PostData(tidewell::WM_STATUSNOTICE_DATATOTAL, 100);
  return RS_NORMAL;
}

}  // namespace wirelet
