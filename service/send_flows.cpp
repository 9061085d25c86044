#include "service/send_flows.h"

#include <cerrno>
#include <filesystem>
#include <cstdio>

#include "platform/file_bytes.h"
#include "platform/result_codes.h"
#include "platform/state_folder.h"
#include "platform/text_mode_file.h"
#include "service/formats/code_page.h"
#include "service/formats/envelope_writer.h"
#include "service/formats/record_conversion.h"
#include "service/object_kinds.h"
#include "service/progress_notice.h"
#include "service/regular_file_source.h"
#include "service/send_entries.h"
#include "service/text_file_sink.h"

namespace tidewell::service {
namespace {

namespace fs = std::filesystem;

// Working files are never shared: a name already in the work folder gets "~"
// in front until it is free.
bool CreateWorkingFile(const std::string& name, TextModeFile& file, std::string& path, int& error) {
  std::string candidate = name;
  for (int attempt = 0; attempt < 256; ++attempt) {
    path = (WorkFolder() / candidate).string();
    if (file.Open(path, TextModeFile::Mode::CreateNew)) return true;
    if (file.Error() != EEXIST) {
      error = file.Error();
      return false;
    }
    candidate = "~" + candidate;
  }
  error = EEXIST;
  return false;
}

class SendConversion {
 public:
  SendConversion(TransferJob& job, NoticeWindow* window, int kind, std::string_view files)
      : job_(job), window_(window), kind_(kind), entries_(SplitEntries(files)) {}

  int Run() {
    PostDataChange(window_, kind_, 0);
    for (size_t position = 0; position < entries_.size(); ++position) {
      const std::string_view entry = entries_[position];
      if (entry.size() > kMaxEntryLength) return Failed(ENAMETOOLONG);
      const int result = IsMediaKind(kind_) ? ConvertMedia(entry, position) : ConvertRecord(entry);
      if (result != RS_NORMAL) return result;
      ++job_.fileCount;
      PostDataChange(window_, kind_, Percent(job_.fileCount, static_cast<int64_t>(entries_.size())));
      if (job_.abortRequested.load()) return RS_ERR_ABORT;
    }
    return RS_NORMAL;
  }

 private:
  int Failed(int error) {
    job_.lastError = error;
    return RS_ERR_FILEIO;
  }

  int WriteWorkingFile(const std::string& name, std::string_view text) {
    TextModeFile file;
    std::string path;
    int error = 0;
    if (!CreateWorkingFile(name, file, path, error)) return Failed(error);
    job_.sendList.push_back(path);
    const bool written = file.Write(text);
    if (!file.Close() || !written) return Failed(file.Error());
    return RS_NORMAL;
  }

  // Only the first record of a file is sent; a file without one is sent empty.
  int ConvertRecord(std::string_view entry) {
    const fs::path source{std::string(entry)};
    std::string bytes;
    if (const int error = ReadWholeFile(source, bytes); error != 0) return Failed(error);
    const std::string_view type = kind_ == SERVICE_KIND_CONTACTS ? formats::kContactsRecordType
                                                          : formats::kCalendarRecordType;
    std::string converted;
    formats::ConvertRecordForSending(bytes, type, kind_, formats::SystemLocalTime, converted);
    return WriteWorkingFile(source.filename().string(), converted);
  }

  int ConvertMedia(std::string_view entry, size_t position) {
    const MediaEntry media = SplitMediaEntry(entry);
    const fs::path source{std::string(media.path)};
    // Linux names are UTF-8 and travel as they are: the envelope marks UTF-8
    // rather than converting it a second time.
    std::string storedName;
    if (!media.handsetFolder.empty()) {
      std::string folder(media.handsetFolder);
      formats::CutToCharacters(folder, kMaxHandsetFolderLength);
      storedName = folder + "\\";
    }
    storedName += source.filename().string();

    // The file streams into its envelope block by block: a file of any size
    // costs a few blocks of memory.
    RegularFileSource data;
    if (!data.Open(source)) return Failed(data.Error());
    if (data.Size() > formats::kMaxEnvelopeFileSize) return Failed(EFBIG);  // the envelope cannot state it
    char name[32];
    std::snprintf(name, sizeof name, "mmc%04zu.vnt", position);
    TextModeFile file;
    std::string path;
    int error = 0;
    if (!CreateWorkingFile(name, file, path, error)) return Failed(error);
    job_.sendList.push_back(path);
    TextFileSink sink(file);
    const formats::EnvelopeWriteStatus status = formats::WriteEnvelope(data, data.Size(), storedName, sink);
    const bool closed = file.Close();
    switch (status) {
      case formats::EnvelopeWriteStatus::Written:
        return closed ? RS_NORMAL : Failed(file.Error());
      case formats::EnvelopeWriteStatus::TooLarge:
        return Failed(EFBIG);
      case formats::EnvelopeWriteStatus::SourceChanged:
        // A file that grew or shrank while it was read would go out with a
        // size its body does not have.
        return Failed(data.Error() != 0 ? data.Error() : EIO);
      case formats::EnvelopeWriteStatus::SinkFailed:
        break;
    }
    return Failed(file.Error());
  }

  TransferJob& job_;
  NoticeWindow* window_;
  int kind_;
  std::vector<std::string_view> entries_;
};

}  // namespace

int ConvertForSending(TransferJob& job, NoticeWindow* window, int mode, int kind, const char* files) {
  if (mode != TRANSFER_MODE_SEND) return RS_NORMAL;  // a restore sends the backup files as they are
  return SendConversion(job, window, kind, files).Run();
}

}  // namespace tidewell::service
