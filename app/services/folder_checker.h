// Tells whether a receive folder already holds files of the kind about to be
// received (of the same classification), so the user can be asked before
// received files land beside them. Media kinds also look into sub folders
// whose names are short enough to be handset folder names. Only reads
// folder listings.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/services/log_client.h"

namespace tidewell {

class CFolderChecker {
 public:
  CFolderChecker();

  // 0 when no file of the same classification was found; UI_ERR_ALREADY_EXISTS
  // when one was (in folder or an examined sub folder); UI_ERR_PARAM for a kind
  // outside 0..9 or an empty folder; any other value is the system error
  // number (errno) that shows folder is not a usable folder.
  int32_t CheckAvailable(int kind, std::string_view folder);

  bool HasSameClassification(const std::string& folder, int kind);
  bool FindSameExtension(const std::string& folder, const std::string& extension);

 private:
  CLogClient m_log;
  std::array<std::vector<std::string>, 10> m_extensions;
};

}  // namespace tidewell
