/*
 * Lays out and reads a quick backup: a base folder set by SetPath holds one folder per file kind,
 * each named by MakeFolderName, with Misc having none. CreateFolder and IsThereQuickFolder work
 * from that base. ListFilesUp collects the files a restore would send. For media kinds it first
 * walks each sub folder of the kind's folder and then the kind's folder itself. The walk shares
 * counters with ListFilesUpInFolder through member fields, which ListFilesUp resets on each call.
 * This is how the limits on files per folder and on sub folders are enforced across the walk. The
 * base path must be set before any of the other operations succeed.
 */
#include "app/services/quick_folder_checker.h"

#include "app/services/checker_result_codes.h"
#include "app/services/file_kind.h"
#include "platform/file_status.h"
#include "platform/folder_search.h"

namespace tidewell {
namespace {

// The handset takes at most this many sub folders of one media folder.
constexpr int kMaxSubFolders = 5;

// Kinds 3 to 6 plus MyVideo and MyImage; Misc is not a media kind.
bool IsMediaFileKind(int kind) {
  return (kind >= FK_VIDEO && kind <= FK_VOICE) || kind == FK_MYVIDEO || kind == FK_MYIMAGE;
}

// Misc (7) has no folder of its own, so MakeFolderName leaves the path at the base for it.
bool HasBackupFolder(int kind) { return IsFileKind(kind) && kind != FK_MISC; }

int MaxFilesOfKind(int kind) {
  if (kind == FK_PHONEBOOK) return 500;
  if (kind == FK_SCHEDULE || kind == FK_TODO) return 200;
  return 100;
}

// An empty path becomes "/", and "a/" is returned unchanged.
std::string WithTrailingSlash(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

// The path as a file name: "/b/Voice/" names the same thing as "/b/Voice".
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

CQuickFolderChecker::CQuickFolderChecker() : m_log("CQuickFolderChecker") {}

// A path that does not exist yet is accepted, because only an existing non-folder is refused.
bool CQuickFolderChecker::SetPath(const std::string& path) {
  m_log.Debug("SetPath", "IN: " + path);
  const FileStatus status = GetFileStatus(path);
  // An empty path would make the file-system root the backup folder.
  if (path.empty() || (status.exists && !status.isFolder)) {
    m_log.Error("SetPath", "ERR_PATH: " + path);
    return false;
  }
  // The trailing "/" lets MakeFolderName append the kind name directly: "/b" is stored as "/b/",
  // and Voice then gives "/b/Voice/".
  m_strBasePath = WithTrailingSlash(path);
  m_log.Debug("SetPath", "SET: " + m_strBasePath);
  return true;
}

void CQuickFolderChecker::MakeFolderName(std::string& folder, int kind) {
  if (!HasBackupFolder(kind)) return;
  // FileKindName cannot return nullptr here, because HasBackupFolder has already required a kind
  // in 0..9.
  folder = WithTrailingSlash(folder + FileKindName(kind));
  m_log.Information("MakeFolderName", "OUTPUT: " + folder);
}

// For Misc the folder stays the base path, so the base itself is the folder created.
int32_t CQuickFolderChecker::CreateFolder(std::string& folder, int kind) {
  m_log.Debug("CreateFolder", "in");
  if (m_strBasePath.empty()) {
    m_log.Error("CreateFolder", "OUT: UI_ERR_PARAM (path)");
    return UI_ERR_PARAM;
  }
  if (!IsFileKind(kind)) {
    m_log.Error("CreateFolder", "OUT: UI_ERR_PARAM (objectID)");
    return UI_ERR_PARAM;
  }
  folder = m_strBasePath;
  MakeFolderName(folder, kind);
  // The base is checked again at creation, so a file that appeared at the base path after SetPath
  // is reported as UI_ERR_ALREADY_EXISTS.
  const FileStatus base = GetFileStatus(WithoutTrailingSlash(m_strBasePath));
  if (base.exists && !base.isFolder) {
    m_log.Error("CreateFolder", "OUT: UI_ERR_ALREADY_EXISTS");
    return UI_ERR_ALREADY_EXISTS;
  }
  // Only one level is made. The system error appears only in the log; the caller gets
  // UI_ERR_MKDIR.
  if (const int error = CreateSingleFolder(WithoutTrailingSlash(folder)); error != 0) {
    m_log.ErrorF("CreateFolder", "OUT: Path can't create (GetLastError=0x%x)", static_cast<unsigned>(error));
    return UI_ERR_MKDIR;
  }
  m_log.Debug("CreateFolder", "out");
  return 0;
}

// Anything at all under a kind's folder name counts, file or folder: with base "/b/", a plain file
// "/b/Audio" makes this true. The first hit ends the loop.
bool CQuickFolderChecker::IsThereQuickFolder() {
  m_log.Debug("IsThereQuickFolder", "in");
  if (m_strBasePath.empty()) {
    m_log.Error("IsThereQuickFolder", "OUT: UI_ERR_PARAM (path)");
    return false;
  }
  for (int kind = FK_PHONEBOOK; kind <= FK_MYIMAGE; ++kind) {
    if (!HasBackupFolder(kind)) continue;
    std::string folder = m_strBasePath;
    MakeFolderName(folder, kind);
    m_log.Debug("IsThereQuickFolder", folder);
    if (GetFileStatus(WithoutTrailingSlash(folder)).exists) {
      m_log.Error("IsThereQuickFolder", "OUT: TRUE(ALREADY_EXISTS)");
      return true;
    }
  }
  return false;
}

// Appends to whatever extensions already holds. MyVideo and MyImage map to Video and Image, and
// Misc and out-of-range kinds fall to the default.
bool CQuickFolderChecker::ListExtensionsUp(std::vector<std::string>& extensions, int kind) {
  switch (RulesKind(kind)) {
    case FK_PHONEBOOK: extensions.insert(extensions.end(), {".vcf"}); return true;
    case FK_SCHEDULE:
    case FK_TODO: extensions.insert(extensions.end(), {".vcs"}); return true;
    case FK_VIDEO: extensions.insert(extensions.end(), {".mp4", ".3gp", ".wmv", ".asf"}); return true;
    case FK_AUDIO:
      extensions.insert(extensions.end(), {".aac", ".wma", ".3ga", ".mp3", ".asf", ".mid", ".midi"});
      return true;
    case FK_IMAGE:
      extensions.insert(extensions.end(), {".jpg", ".jpeg", ".jpe", ".gif", ".png", ".bmp", ".wbmp", ".jfif"});
      return true;
    case FK_VOICE: extensions.insert(extensions.end(), {".amr", ".wav"}); return true;
    default:
      m_log.Error("ListExtensionsUp", "OUT: FALSE");
      return false;
  }
}

// Each call resets every counter, so limits are never carried over from an earlier kind.
int32_t CQuickFolderChecker::ListFilesUp(std::vector<std::string>& files, int kind) {
  m_log.DebugF("ListFilesUp", "IN: FileKind(%d)", kind);
  if (m_strBasePath.empty()) {
    m_log.Error("ListFilesUp", "OUT: UI_ERR_PARAM (path)");
    return UI_ERR_PARAM;
  }
  std::string kindFolder = m_strBasePath;
  MakeFolderName(kindFolder, kind);
  std::vector<std::string> extensions;
  if (!ListExtensionsUp(extensions, kind)) {
    m_log.Error("ListFilesUp", "OUT: ListExtensionsUp(UI_ERR_PARAM)");
    return UI_ERR_PARAM;
  }

  files.clear();
  m_nMaxFiles = MaxFilesOfKind(kind);
  m_bMainFolder = true;
  m_nSubFolders = 0;
  m_nFilesInFolder = 0;
  m_nFilesInTotal = 0;
  m_bFolderCounted = false;
  m_nKind = kind;

  // While sub folders are walked, the main-folder flag is off, so each sub folder holding a match
  // counts toward kMaxSubFolders and gets the full file limit.
  if (IsMediaFileKind(kind)) {
    m_bMainFolder = false;
    m_strSubFolder.clear();
    std::vector<FolderEntry> entries;
    ListFolder(kindFolder, entries);  // a missing kind folder has no sub folders
    for (const FolderEntry& entry : entries) {
      if (!entry.isFolder) continue;
      // Setting the sub folder name makes each entry found there carry a tab and this name.
      m_strSubFolder = entry.name;
      const std::string subFolder = kindFolder + entry.name + "/";
      m_log.InformationF("ListFilesUp", "SUB FOLDER: %s", subFolder.c_str());
      const int32_t result = ListFilesUpInFolder(files, extensions, subFolder);
      // UI_ERR_NOTEXIST from an empty sub folder is ignored and the walk moves on; only a limit
      // stops it.
      if (result == UI_ERR_MAXFILENUM || result == UI_ERR_MAXFOLDERNUM) return result;
    }
  }

  // The main folder comes last, after m_nSubFolders holds its final count, which lowers its own
  // limit.
  m_bMainFolder = true;
  m_strSubFolder.clear();
  const int32_t result = ListFilesUpInFolder(files, extensions, kindFolder);
  // An empty main folder is not an error when sub folders gave files: two files in "Audio/A/" and
  // none in "Audio/" still return 0.
  if (result == UI_ERR_NOTEXIST) {
    if (m_nFilesInTotal != 0) return 0;
    m_log.Error("ListFilesUp", "OUT: UI_ERR_NOTEXIST");
    return UI_ERR_NOTEXIST;
  }
  // The main folder cannot give UI_ERR_MAXFOLDERNUM, so any other result here is 0.
  if (result == UI_ERR_MAXFILENUM) {
    m_log.Error("ListFilesUp", "OUT: UI_ERR_FILENUM (Main folder)");
    return result;
  }
  m_log.Debug("ListFilesUp", "OUT: normal");
  return result;
}

// Example: for Audio with 2 counted sub folders, the main folder's limit is 100 - 2 = 98. Kinds 0
// to 2 keep their full limit.
int CQuickFolderChecker::FileLimitOfFolder() const {
  // Every sub folder the handset creates takes the place of one file in the
  // media folder itself.
  if (!m_bMainFolder || m_nKind <= FK_TODO) return m_nMaxFiles;
  return m_nMaxFiles - m_nSubFolders;
}

// The per-folder counters start again at zero for each folder, while m_nFilesInTotal keeps
// counting across the whole ListFilesUp call.
int32_t CQuickFolderChecker::ListFilesUpInFolder(std::vector<std::string>& files,
                                                 const std::vector<std::string>& extensions,
                                                 const std::string& folder) {
  m_log.Debug("ListFilesUpInFolder", "IN");
  m_nFilesInFolder = 0;
  m_bFolderCounted = false;
  // The outer loop runs over extensions, so files come out grouped in the order of the extension
  // list, not in name order.
  for (const std::string& extension : extensions) {
    m_log.DebugF("ListFilesUpInFolder", "Extension: (%s)", extension.c_str());
    std::vector<FolderEntry> matches;
    FindByExtension(folder, extension, matches);  // a missing folder has no files
    for (const FolderEntry& match : matches) {
      if (match.isFolder || !EndsWithIgnoringCase(match.name, extension)) continue;
      std::string entry = folder + match.name;
      if (!m_strSubFolder.empty()) entry += "\t" + m_strSubFolder;
      files.push_back(entry);

      // A sub folder is counted once, at its first match, and folders with no matching file are
      // never counted. A sixth such folder gives 6 > 5 and returns UI_ERR_MAXFOLDERNUM.
      if (!m_bMainFolder && !m_bFolderCounted) {
        m_bFolderCounted = true;
        if (++m_nSubFolders > kMaxSubFolders) {
          m_log.Error("ListFilesUpInFolder", "OUT: UI_ERR_MAXFOLDERNUM");
          return UI_ERR_MAXFOLDERNUM;
        }
      }
      ++m_nFilesInFolder;
      ++m_nFilesInTotal;
      // The check comes after the push and the increment, so with a limit of 100 the 101st file is
      // already in files when UI_ERR_MAXFILENUM returns.
      if (m_nFilesInFolder > FileLimitOfFolder()) {
        m_log.Error("ListFilesUpInFolder", "OUT: UI_ERR_MAXFILENUM");
        return UI_ERR_MAXFILENUM;
      }
      m_log.InformationF("ListFilesUpInFolder", "Found: (%s)", entry.c_str());
    }
  }
  if (m_nFilesInFolder != 0) {
    m_log.Debug("ListFilesUpInFolder", "OUT: ERROR_SUCCESS");
    return 0;
  }
  m_log.Error("ListFilesUpInFolder", "OUT: UI_ERR_NOTEXIST");
  return UI_ERR_NOTEXIST;
}

}  // namespace tidewell
