/*
 * Validates the files chosen for a send against per-kind rules, each holding a maximum byte size
 * and the allowed extensions; the rules are built once in the constructor. Check strips each entry
 * down to its path and reads the platform file status. It stops at the first entry that is
 * missing, has a wrong extension, is empty or is over the limit, and reports that entry's index
 * through count.
 */
#include "app/services/file_checker.h"

#include <string_view>

#include "app/services/checker_result_codes.h"
#include "app/services/file_kind.h"
#include "platform/file_status.h"
#include "platform/folder_search.h"

namespace tidewell {
namespace {

constexpr uint32_t kRecordMaxSize = 20480;
constexpr uint32_t kMediaMaxSize = 5242880;
constexpr uint32_t kPictureMaxSize = 102400;

// The path is the text before the first tab; with no tab, find returns npos and the whole entry is
// kept.
std::string PathOfEntry(const std::string& entry) { return entry.substr(0, entry.find('\t')); }

}  // namespace

CFileChecker::CFileChecker() : m_log("CFileChecker") {
  m_rules[FK_PHONEBOOK] = {kRecordMaxSize, {".vcf"}};
  m_rules[FK_SCHEDULE] = {kRecordMaxSize, {".vcs"}};
  m_rules[FK_TODO] = {kRecordMaxSize, {".vcs"}};
  m_rules[FK_VIDEO] = {kMediaMaxSize, {".mp4", ".3gp", ".wmv", ".asf"}};
  m_rules[FK_AUDIO] = {kMediaMaxSize, {".aac", ".wma", ".3ga", ".mp3", ".asf", ".mid", ".midi"}};
  m_rules[FK_IMAGE] = {kPictureMaxSize, {".jpg", ".jpeg", ".jpe", ".gif", ".png", ".bmp", ".wbmp", ".jfif"}};
  m_rules[FK_VOICE] = {kPictureMaxSize, {".amr", ".wav"}};
  // ".*" only matters to HasAllowedExtension, because Check skips the extension test for FK_MISC.
  m_rules[FK_MISC] = {kMediaMaxSize, {".*"}};
}

bool CFileChecker::HasAllowedExtension(const Rule& rule, const std::string& path) const {
  for (const std::string& extension : rule.extensions) {
    // Any one matching extension in the rule's list is enough.
    if (EndsWithIgnoringCase(path, extension)) return true;
  }
  return false;
}

int32_t CFileChecker::Check(int kind, const std::vector<std::string>& files, int* count) {
  m_log.Debug("Check", "Start");
  // Failing here leaves *count untouched, because it is reset only after this check.
  if (!IsFileKind(kind) || count == nullptr) {
    m_log.Error("Check", "Parameters are invalid.");
    return UI_ERR_PARAM;
  }
  kind = RulesKind(kind);
  const Rule& rule = m_rules[static_cast<size_t>(kind)];
  m_log.DebugF("Check", "fkKind=%s %d files to check.", FileKindName(kind), static_cast<int>(files.size()));

  *count = 0;
  uint64_t total = 0;
  // *count counts the entries that passed, so on failure it is the failing entry's index. For
  // example, with three entries and the second one missing, it is 1.
  for (const std::string& entry : files) {
    const std::string path = PathOfEntry(entry);
    const FileStatus status = GetFileStatus(path);
    if (!status.exists) {
      m_log.ErrorF("Check", "Not exists:%s index:%d", path.c_str(), *count);
      return UI_ERR_NOTEXIST;
    }
    if (kind != FK_MISC && !HasAllowedExtension(rule, path)) {
      m_log.ErrorF("Check", "Invalid extension:%s index:%d", path.c_str(), *count);
      return UI_ERR_INVALIDFILE;
    }
    // A folder has no content to send: it fails like an empty file.
    if (status.size == 0) {
      m_log.ErrorF("Check", "Empty file:%s index:%d", path.c_str(), *count);
      return UI_ERR_INVALIDFILE;
    }
    // Compared in bytes with the rule's limit, so a file exactly at the limit passes.
    if (status.size > rule.maxSize) {
      m_log.ErrorF("Check", "Too big:%s index:%d", path.c_str(), *count);
      return UI_ERR_FILESIZE;
    }
    // Only kinds numbered FK_VIDEO or above add to the running total, and the total is only
    // logged.
    if (kind >= FK_VIDEO) {
      total += status.size;
      m_log.DebugF("Check", "%d files total = %llu", *count, static_cast<unsigned long long>(total));
    }
    ++*count;
  }
  m_log.Debug("Check", "Ends successfully");
  // Success leaves *count equal to the number of entries; an empty list passes with *count at 0.
  return 0;
}

}  // namespace tidewell
