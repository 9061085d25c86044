// The layout of a quick backup: one sub folder per file kind under a base
// folder the user chose. Makes the folder names, tells whether a base folder
// already holds backup folders, creates a kind's folder, and lists the files a
// restore of a kind will send, within the handset's limits on files and sub
// folders.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/services/log_client.h"

namespace tidewell {

class CQuickFolderChecker {
 public:
  CQuickFolderChecker();
  virtual ~CQuickFolderChecker() = default;

  // Accepts an existing folder or a path naming nothing yet, stored with a
  // trailing "/"; false (base unchanged) for an existing file or an empty path.
  bool SetPath(const std::string& path);
  const std::string& GetPath() const { return m_strBasePath; }

  // Appends the kind's folder name and a trailing "/" to folder; leaves it
  // unchanged for kind 7 and kinds outside 0..9.
  void MakeFolderName(std::string& folder, int kind);

  // Creates the kind's single folder (its parent must exist) and returns its
  // path in folder. UI_ERR_PARAM (no base path, kind outside 0..9),
  // UI_ERR_ALREADY_EXISTS (the base path is a file), UI_ERR_MKDIR.
  int32_t CreateFolder(std::string& folder, int kind);

  // Whether anything exists under the name of any kind's folder.
  bool IsThereQuickFolder();

  // Fills files with the full paths a restore of kind would send; a file from
  // a sub folder is followed by a tab and the sub folder's name. UI_ERR_PARAM,
  // UI_ERR_NOTEXIST (nothing to send), UI_ERR_MAXFILENUM, UI_ERR_MAXFOLDERNUM;
  // on a limit, files keeps what was found, including the entry that broke it.
  int32_t ListFilesUp(std::vector<std::string>& files, int kind);

  // Appends the kind's extensions; false for kind 7 and kinds outside 0..9.
  bool ListExtensionsUp(std::vector<std::string>& extensions, int kind);

  // Appends the matching files of one folder (given with a trailing "/").
  int32_t ListFilesUpInFolder(std::vector<std::string>& files, const std::vector<std::string>& extensions,
                              const std::string& folder);

 private:
  int FileLimitOfFolder() const;

  CLogClient m_log;
  std::string m_strBasePath;
  std::string m_strSubFolder;
  int m_nSubFolders = 0;
  int m_nFilesInFolder = 0;
  int m_nFilesInTotal = 0;
  int m_nMaxFiles = 500;
  bool m_bFolderCounted = false;
  bool m_bMainFolder = true;
  int m_nKind = 0;
};

}  // namespace tidewell
