// Checks the files chosen for sending to the handset: each must exist, carry
// an extension the handset accepts for the kind, be non-empty and within the
// kind's size limit. Works on names and sizes only; never opens a file.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/services/log_client.h"

namespace tidewell {

class CFileChecker {
 public:
  CFileChecker();

  // files: full paths, each optionally followed by a tab and further text
  // (ignored here). On 0, *count is the number of entries; otherwise it is the
  // 0-based index of the failing entry. Returns UI_ERR_NOTEXIST,
  // UI_ERR_INVALIDFILE (extension not allowed or empty file), UI_ERR_FILESIZE,
  // or UI_ERR_PARAM (kind outside 0..9 or count null; *count untouched).
  int32_t Check(int kind, const std::vector<std::string>& files, int* count);

 private:
  struct Rule {
    uint32_t maxSize = 0;
    std::vector<std::string> extensions;  // ".*" accepts every extension
  };

  bool HasAllowedExtension(const Rule& rule, const std::string& path) const;

  CLogClient m_log;
  std::array<Rule, 10> m_rules;
};

}  // namespace tidewell
