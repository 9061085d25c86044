/*
 * Reads the three version texts by building each one's query path from the translation and looking
 * it up in a list of path and text pairs. The constructor runs the reads once and records whether
 * all three were found. Reading stops at the first missing text, so the texts after it stay empty.
 */
#include "app/workflows/version_info.h"

#include <cstdio>

namespace tidewell::app {
namespace {

// The function name under which every log line of the read is written.
constexpr char kFunction[] = "ReadVersionInfo";

// A linear scan in which the first exact match wins, so a later duplicate of the same path is
// never seen.
const VersionBlockValue* FindValue(std::span<const VersionBlockValue> block, std::string_view queryPath) {
  for (const VersionBlockValue& value : block) {
    if (value.queryPath == queryPath) return &value;
  }
  return nullptr;
}

}  // namespace

std::string VersionQueryPath(uint32_t translation, std::string_view name) {
  char prefix[32];
  // The prefix is at most 25 characters plus the terminator, so 32 bytes hold it. %04x writes
  // lowercase hex, so kVersionTranslation gives \StringFileInfo\080904b0\, and the block's paths
  // must use the same case because FindValue compares them exactly.
  std::snprintf(prefix, sizeof prefix, "\\StringFileInfo\\%04x%04x\\", static_cast<unsigned>(translation >> 16U),
                static_cast<unsigned>(translation & 0xFFFFU));
  return prefix + std::string(name);
}

CVersionInfo::CVersionInfo(uint32_t translation, std::span<const VersionBlockValue> block)
    : m_nTranslation(translation) {
  m_bRead = ReadVersionInfo(block);
}

bool CVersionInfo::ReadVersionInfo(std::span<const VersionBlockValue> block) {
  m_log.Information(kFunction, "IN");
  if (!ReadValue(block, "FileVersion", m_strFileVersion) ||
      !ReadValue(block, "LegalCopyright", m_strLegalCopyright) ||
      !ReadValue(block, "ProductVersion", m_strProductVersion)) {
    return false;
  }
  m_log.Information(kFunction, "OUT: normal");
  return true;
}

bool CVersionInfo::ReadValue(std::span<const VersionBlockValue> block, const char* name, std::string& value) {
  const VersionBlockValue* found = FindValue(block, VersionQueryPath(m_nTranslation, name));
  if (found == nullptr) {
    m_log.ErrorF(kFunction, "OUT: Can't get %s.", name);
    return false;
  }
  value = found->text;
  m_log.InformationF(kFunction, "%s: %s", name, value.c_str());
  return true;
}

}  // namespace tidewell::app
