/*
 * Handles the application's side of the selection work file, which holds one Title:Name:Index line
 * per handset file. Create makes the file empty, and Read parses every line into records, keeps a
 * copy in m_records and leaves the file open. Update or Clear must come after Read. They truncate
 * the open file and write back exactly one line per record read, then close it. Delete closes the
 * file and removes it. Each file operation raises a FileError that the operation's single catch
 * turns into its UI_ERR code.
 */
#include "app/services/selection_file_list.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "app/services/checker_result_codes.h"

namespace tidewell {
namespace {

// One past the largest record index the handset hands out.
constexpr int kIndexLimit = 2180;
// Far above what 2180 titles can take; keeps a damaged file from filling memory.
constexpr size_t kMaxListBytes = 16u * 1024 * 1024;

// A failed file operation, carried to the operation's single error exit.
struct FileError {
  // Takes its value from m_file.Error() at the point where the operation failed.
  int code;
};

// Like atoi, but a value beyond the int range is clamped instead of undefined.
long LeadingDecimal(const std::string& text) {
  // strtol reads only the leading number and stops at the first non-digit, so "12abc" gives 12.
  // The clamp keeps the value inside int before it is range-checked.
  errno = 0;
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return value;
}

// Inverse of ParseRecord: title "A:B", name "n" and index 3 give "A:B:n:3". The selected flag is
// not written.
std::string FormatRecord(const FileListEntry& record) {
  return record.title + ":" + record.name + ":" + std::to_string(record.index);
}

}  // namespace

CSelectionFileList::CSelectionFileList() : m_log("CSelectionFileList") {}

CSelectionFileList::~CSelectionFileList() { Close(); }

// Clearing the records along with closing the file makes a later Update or Clear fail the IsOpen
// check until the next Read.
void CSelectionFileList::Close() {
  m_file.Close();  // nothing more to do about an error here
  m_records.clear();
}

// "/w" and "/w/" both give "/w/~filelist.tmp". An empty folder gives the bare name, which is
// resolved against the working directory.
std::string CSelectionFileList::GetFullPath(const std::string& folder) {
  if (folder.empty()) {
    m_log.Warning("_GetFullPath", "Dir is empty. Returns only file name.");
    return kFileListName;
  }
  const std::string path = folder.back() == '/' ? folder + kFileListName : folder + "/" + kFileListName;
  m_log.DebugF("_GetFullPath", "Returns %s", path.c_str());
  return path;
}

int32_t CSelectionFileList::Create(const std::string& folder) {
  m_log.Debug("Create", "Starts");
  if (const int error = WorkTextFile::CreateEmpty(GetFullPath(folder)); error != 0) {
    m_log.ErrorF("Create", "File exception occured. code=%d", error);
    return UI_ERR_TMPFILE;
  }
  m_log.DebugF("Create", "%s in %s is created successfully.", kFileListName, folder.c_str());
  return 0;
}

void CSelectionFileList::Delete(const std::string& folder) {
  m_log.Debug("Delete", "Starts");
  Close();
  if (const int error = WorkTextFile::Remove(GetFullPath(folder)); error != 0)
    m_log.WarningF("Delete", "File exception occured. code=%d", error);
  m_log.DebugF("Delete", "%s in %s is deleted successfully.", kFileListName, folder.c_str());
}

// Calling Close first drops the records of any earlier Read. On failure, records keeps the lines
// parsed before the bad one.
int32_t CSelectionFileList::Read(const std::string& folder, std::vector<FileListEntry>& records) {
  m_log.Debug("Read", "Starts");
  records.clear();
  Close();
  const std::string path = GetFullPath(folder);
  try {
    if (!m_file.Open(path)) throw FileError{m_file.Error()};
    m_log.DebugF("Read", "Start to read %s.", path.c_str());
    const long long size = m_file.Size();
    if (size < 0) throw FileError{m_file.Error()};
    // A work file with no bytes holds no titles, so it is reported as a read failure.
    if (size == 0) {
      m_log.ErrorF("Read", "%s is Empty.", path.c_str());
      return UI_ERR_GETLIST;
    }
    std::vector<std::string> lines;
    if (!m_file.ReadLines(lines, kMaxListBytes)) throw FileError{m_file.Error()};
    for (const std::string& line : lines) {
      FileListEntry record = ParseRecord(line);
      records.push_back(record);
      m_records.push_back(std::move(record));
    }
  } catch (const FileError& error) {
    m_log.ErrorF("Read", "File exception occured. code=%d", error.code);
    return UI_ERR_GETLIST;
  } catch (const CPropertyParseException& error) {
    m_log.ErrorF("Read", "Property error: reason: %s", error.what());
    return UI_ERR_GETLIST;
  }
  m_log.DebugF("Read", "%s in %s is read successfully.", kFileListName, folder.c_str());
  return 0;
}

// Splits at the last two colons so titles may contain colons: "a:b:c:12" gives title "a:b", name
// "c" and index 12.
FileListEntry CSelectionFileList::ParseRecord(const std::string& line) {
  m_log.DebugF("_ParseRecord", "Starts parsing (%s)", line.c_str());
  const size_t lastColon = line.rfind(':');
  if (lastColon == std::string::npos) throw CPropertyParseException("2nd colon is not found in (" + line + ")");
  // When the only colon is at position 0, searching from lastColon - 1 would wrap to npos and find
  // that same colon again; the guard reports it as missing instead.
  const size_t firstColon = lastColon == 0 ? std::string::npos : line.rfind(':', lastColon - 1);
  if (firstColon == std::string::npos) throw CPropertyParseException("1st colon is not found in (" + line + ")");

  FileListEntry record;
  record.title = line.substr(0, firstColon);
  record.name = line.substr(firstColon + 1, lastColon - firstColon - 1);
  const std::string indexText = line.substr(lastColon + 1);
  // Accepted are exactly "0" or text whose leading number is not 0 and is below 2180; "2180" and
  // "07x"'s twin "0x" are rejected.
  if (indexText != "0") {
    // "00" and "abc" read as 0 too, and 0 is only valid written as "0".
    const long value = LeadingDecimal(indexText);
    if (value == 0 || value >= kIndexLimit) throw CPropertyParseException("Invalid index in (" + line + ")");
    record.index = static_cast<int32_t>(value);
  }
  m_log.DebugF("_ParseRecord", "Reads successfully. index:%d Title=%s Name=%s", record.index, record.title.c_str(),
               record.name.c_str());
  return record;
}

// Truncation comes first, so the rewrite writes exactly as many lines as Read parsed.
int CSelectionFileList::PrepareToUpdate() {
  if (!m_file.Truncate()) return -1;
  const int count = static_cast<int>(m_records.size());
  m_log.DebugF("_PrepareToUpdate", "Returns %d", count);
  return count;
}

// Walks every record with one pointer into positions that only moves forward. With 4 records and
// positions {1,3}, the lines become "", record 1, "", record 3, so each line keeps its place.
int32_t CSelectionFileList::Update(const std::vector<int>& positions) {
  m_log.Debug("Update", "Starts");
  if (!m_file.IsOpen()) {
    m_log.ErrorF("Update", "%s is not read yet", kFileListName);
    return UI_ERR_UPDATELIST;
  }
  if (positions.empty()) {
    m_log.Information("Update", "No file is selected. Call Clear()");
    // The IsOpen check above already holds for Clear.
    return Clear();
  }
  m_log.DebugF("Update", "%d files are selected.", static_cast<int>(positions.size()));
  try {
    // The walk ends with the positions: a list longer than the largest index
    // must not take a stand-in end marker for a chosen row.
    size_t nextPosition = 0;
    const int count = PrepareToUpdate();
    if (count < 0) throw FileError{m_file.Error()};
    for (int i = 0; i < count; ++i) {
      std::string line;
      if (nextPosition < positions.size() && i == positions[nextPosition]) {
        line = FormatRecord(m_records[static_cast<size_t>(i)]);
        m_log.DebugF("Update", "Record %04d is     selected. [%s<CR><LF>]", i, line.c_str());
        ++nextPosition;
      } else {
        m_log.DebugF("Update", "Record %04d is NOT selected. [<CR><LF>]", i);
      }
      if (!m_file.Write(line + "\n")) throw FileError{m_file.Error()};
    }
    if (!m_file.Flush()) throw FileError{m_file.Error()};
    const bool closed = m_file.Close();
    // The error is read right after Close, before anything else can change it. The records are
    // dropped whether or not the close succeeded.
    const int closeError = m_file.Error();
    m_records.clear();
    if (!closed) throw FileError{closeError};
  } catch (const FileError& error) {
    m_log.ErrorF("Update", "File exception occured. code=%d", error.code);
    return UI_ERR_UPDATELIST;
  }
  m_log.DebugF("Update", "%s is updated successfully.", kFileListName);
  return 0;
}

// Writes one empty line per record read, keeping the line count. The file is closed only on
// success and stays open after a failure.
int32_t CSelectionFileList::Clear() {
  m_log.Debug("Clear", "Starts");
  if (!m_file.IsOpen()) {
    m_log.ErrorF("Clear", "%s is not read yet", kFileListName);
    return UI_ERR_UPDATELIST;
  }
  try {
    const int count = PrepareToUpdate();
    if (count < 0) throw FileError{m_file.Error()};
    for (int i = 0; i < count; ++i) {
      if (!m_file.Write("\n")) throw FileError{m_file.Error()};
    }
    if (!m_file.Flush()) throw FileError{m_file.Error()};
  } catch (const FileError& error) {
    m_log.ErrorF("Clear", "File exception occured. code=%d", error.code);
    return UI_ERR_UPDATELIST;
  }
  Close();
  m_log.DebugF("Clear", "%s is cleared successfully.", kFileListName);
  return 0;
}

}  // namespace tidewell
