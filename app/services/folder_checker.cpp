/*
 * Answers whether a folder chosen to receive files already holds files of the same classification
 * as the kind being received. CheckAvailable first checks that the kind is valid and that the path
 * is an existing folder. For kinds 3 to 6 it then looks in each sub folder with a short enough
 * name, and after that in the folder itself. Each search goes through HasSameClassification, which
 * tries the kind's extensions one at a time with FindSameExtension. Only folder listings are read,
 * and the extension table is filled once in the constructor.
 */
#include "app/services/folder_checker.h"

#include <cerrno>

#include "app/services/checker_result_codes.h"
#include "app/services/file_kind.h"
#include "platform/file_status.h"
#include "platform/folder_search.h"

namespace tidewell {
namespace {

// Handset folder names are at most this many bytes of UTF-8.
constexpr size_t kHandsetFolderNameMax = 8;

// Called only after RulesKind, so MyVideo (8) and MyImage (9) reach it as 3 and 5 and also get
// their sub folders searched.
bool LooksIntoSubFolders(int kind) { return kind >= FK_VIDEO && kind <= FK_VOICE; }

// Misc uses ".*", so any plain file in the folder counts as the same classification.
bool IsAnyExtension(std::string_view extension) { return extension == ".*"; }

}  // namespace

// Entries 8 and 9 stay empty, and every lookup maps those kinds through RulesKind first.
CFolderChecker::CFolderChecker() : m_log("CFolderChecker") {
  m_extensions[FK_PHONEBOOK] = {".vcf"};
  m_extensions[FK_SCHEDULE] = {".vcs"};
  m_extensions[FK_TODO] = {".vcs"};
  m_extensions[FK_VIDEO] = {".mp4", ".3gp", ".wmv", ".asf"};
  m_extensions[FK_AUDIO] = {".aac", ".wma", ".3ga", ".mp3", ".asf", ".mid"};
  m_extensions[FK_IMAGE] = {".jpg", ".gif", ".png", ".bmp", ".wbmp"};
  m_extensions[FK_VOICE] = {".amr", ".wav"};
  m_extensions[FK_MISC] = {".*"};
}

int32_t CFolderChecker::CheckAvailable(int kind, std::string_view folder) {
  m_log.Debug("CheckAvailable", "Start");
  if (!IsFileKind(kind) || folder.empty()) {
    m_log.Error("CheckAvailable", "Parameters are invalid.");
    return UI_ERR_PARAM;
  }
  // Done before anything else is checked, so MyVideo takes Video's extensions and also the sub
  // folder search.
  kind = RulesKind(kind);
  const std::string path(folder);
  m_log.DebugF("CheckAvailable", "fkKind=%s %s to check.", FileKindName(kind), path.c_str());

  // A missing path reports the status's own error number, and an existing plain file reports
  // ENOTDIR; either is returned as it is, not as a UI_ERR code.
  const FileStatus status = GetFileStatus(path);
  // An existing plain file cannot receive anything either.
  const int error = !status.exists ? status.error : (status.isFolder ? 0 : ENOTDIR);
  if (error != 0) {
    m_log.ErrorF("CheckAvailable", "Specified folder is INVALID. code:0x%x", static_cast<unsigned>(error));
    return error;
  }

  if (LooksIntoSubFolders(kind)) {
    std::vector<FolderEntry> entries;
    ListFolder(path, entries);  // unreadable: nothing below to examine
    for (const FolderEntry& entry : entries) {
      // Only folders are searched, and only those whose names fit in 8 UTF-8 bytes; a name of
      // three 3-byte characters (9 bytes) is skipped.
      if (!entry.isFolder || Utf8ByteLength(entry.name) > kHandsetFolderNameMax) continue;
      // Sub folders are checked before the folder itself, and the first one holding a match ends
      // the check.
      if (HasSameClassification(path + "/" + entry.name, kind)) {
        m_log.Error("CheckAvailable", "OUT: UI_ERR_ALREADY_EXISTS (sub folder).");
        return UI_ERR_ALREADY_EXISTS;
      }
    }
  }
  if (HasSameClassification(path, kind)) {
    m_log.Error("CheckAvailable", "OUT: UI_ERR_ALREADY_EXISTS (Main folder).");
    return UI_ERR_ALREADY_EXISTS;
  }
  m_log.Debug("CheckAvailable", "Same classification file is NOT found.");
  return 0;
}

// Maps the kind again, so a direct call with 8 or 9 uses the Video or Image extensions and does
// not hit the empty table entries.
bool CFolderChecker::HasSameClassification(const std::string& folder, int kind) {
  if (!IsFileKind(kind)) return false;
  for (const std::string& extension : m_extensions[static_cast<size_t>(RulesKind(kind))]) {
    if (FindSameExtension(folder, extension)) return true;
  }
  return false;
}

// Matches returned by FindByExtension are checked again here: folders never count, and a plain
// file counts only if its name ends with the extension in any letter case, except for ".*", which
// accepts any file.
bool CFolderChecker::FindSameExtension(const std::string& folder, const std::string& extension) {
  const std::string pattern = folder + "/*" + extension;
  m_log.DebugF("_FindSameExtension", "Start serch [%s]", pattern.c_str());
  std::vector<FolderEntry> matches;
  FindByExtension(folder, extension, matches);  // a folder that cannot be listed holds nothing
  for (const FolderEntry& match : matches) {
    m_log.DebugF("_FindSameExtension", "Compare [%s] & [%s]", match.name.c_str(), extension.c_str());
    if (match.isFolder) continue;
    if (IsAnyExtension(extension) || EndsWithIgnoringCase(match.name, extension)) {
      m_log.WarningF("_FindSameExtension", "Same classification file is found:%s", match.name.c_str());
      return true;
    }
  }
  m_log.Debug("_FindSameExtension", "Same classification file is NOT found.");
  return false;
}

}  // namespace tidewell
