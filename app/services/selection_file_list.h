// The application's side of the work file "~filelist.tmp" through which the
// user picks the handset files to receive: created empty before the handset's
// title list is written into it, read into records, rewritten so that only
// the chosen lines remain (or blanked), and deleted at the end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/services/log_client.h"
#include "platform/property_parse_exception.h"
#include "platform/work_text_file.h"

namespace tidewell {

inline constexpr char kFileListName[] = "~filelist.tmp";

// One line of the list: Title:Name:Index, split at its last two colons. Title
// and Name are the handset's text as UTF-8 (the Linux system text); no byte of
// a UTF-8 character is a colon, so lines are split and written back with
// every character as it was.
struct FileListEntry {
  int32_t index = 0;
  bool selected = false;
  std::string title;
  std::string name;
  bool operator==(const FileListEntry&) const = default;
};

class CSelectionFileList {
 public:
  CSelectionFileList();
  ~CSelectionFileList();
  CSelectionFileList(const CSelectionFileList&) = delete;
  CSelectionFileList& operator=(const CSelectionFileList&) = delete;

  // Creates the work file in folder, empty. 0 or UI_ERR_TMPFILE.
  int32_t Create(const std::string& folder);
  // Closes the work file, forgets the records and deletes the file; a failure
  // to delete is only logged.
  void Delete(const std::string& folder);
  // Parses the work file into records (also kept here) and leaves it open for
  // Update or Clear. UI_ERR_GETLIST when it cannot be read, is empty or holds
  // a line that does not parse; records then holds the lines parsed before.
  int32_t Read(const std::string& folder, std::vector<FileListEntry>& records);
  // Keeps the records at the given 0-based positions (ascending) and blanks
  // every other line, then closes the file. No positions: Clear().
  // UI_ERR_UPDATELIST when nothing was read or the rewrite failed.
  int32_t Update(const std::vector<int>& positions);
  // Blanks every line and closes the file. UI_ERR_UPDATELIST as Update.
  int32_t Clear();

  std::string GetFullPath(const std::string& folder);
  FileListEntry ParseRecord(const std::string& line);
  // Empties the open file; returns the number of records kept, or -1 when the
  // file could not be emptied.
  int PrepareToUpdate();

 private:
  void Close();

  CLogClient m_log;
  WorkTextFile m_file;
  std::vector<FileListEntry> m_records;
};

}  // namespace tidewell
