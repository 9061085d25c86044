// The program's version texts, read once from its version block for the
// splash and the version dialog: the file version ("Orrin PC File Transfer
// Ver1.2"), the legal notice and the product version ("1, 2, 0, 23").
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "app/services/log_client.h"
#include "app/workflows/version_block.h"

namespace tidewell::app {

// English (United Kingdom), Unicode: the translation of the program's block.
inline constexpr uint32_t kVersionTranslation = 0x080904B0;

// "\StringFileInfo\%04x%04x\<name>" with the language (high half) and the
// code page (low half) of the translation.
std::string VersionQueryPath(uint32_t translation, std::string_view name);

class CVersionInfo {
 public:
  explicit CVersionInfo(uint32_t translation, std::span<const VersionBlockValue> block = kVersionBlock);
  virtual ~CVersionInfo() = default;

  // False when a value was missing; the texts read so far are kept and the
  // others stay empty.
  bool IsRead() const { return m_bRead; }
  const std::string& GetFileVersion() const { return m_strFileVersion; }
  const std::string& GetLegalCopyright() const { return m_strLegalCopyright; }
  const std::string& GetProductVersion() const { return m_strProductVersion; }

 private:
  bool ReadVersionInfo(std::span<const VersionBlockValue> block);
  bool ReadValue(std::span<const VersionBlockValue> block, const char* name, std::string& value);

  uint32_t m_nTranslation;
  CLogClient m_log{"CVersionInfo"};
  std::string m_strFileVersion;
  std::string m_strLegalCopyright;
  std::string m_strProductVersion;
  bool m_bRead = false;
};

}  // namespace tidewell::app
