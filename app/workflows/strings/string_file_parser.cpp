/*
 * Validates and parses one language file into base-id and text entries. ParseStringFile strips an
 * optional UTF-8 byte order mark and rejects the whole content unless it is strict UTF-8. It then
 * walks the content line by line: each line that is not blank or a comment is split at its first
 * tab into an id that ParseBaseId must accept and a text that Unescape must resolve. previousId
 * carries the last accepted id so that ids strictly increase. The first failure stops parsing and
 * sets error, and entries then holds only the lines parsed before it.
 */
#include "app/workflows/strings/string_file_parser.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace tidewell::app {
namespace {

constexpr std::string_view kUtf8ByteOrderMark = "\xEF\xBB\xBF";

bool IsContinuationByte(unsigned char byte) { return (byte & 0xC0U) == 0x80U; }

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80U) {
      ++i;
      continue;
    }
    // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, so the range starts at
    // 0xC2. Continuation bytes used as a lead, and leads of 0xF5 and above, fall through to the
    // rejecting branch.
    if (lead >= 0xC2U && lead <= 0xDFU) {
      length = 2;
      codePoint = lead & 0x1FU;
    } else if (lead >= 0xE0U && lead <= 0xEFU) {
      length = 3;
      codePoint = lead & 0x0FU;
    } else if (lead >= 0xF0U && lead <= 0xF4U) {
      length = 4;
      codePoint = lead & 0x07U;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid. The subtraction cannot underflow
    // because i < size here.
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
      const auto byte = static_cast<unsigned char>(text[i + k]);
      if (!IsContinuationByte(byte)) return false;
      codePoint = (codePoint << 6U) | (byte & 0x3FU);
    }
    // Rejects overlong forms: a three-byte sequence that decodes to a code point below 0x800 could
    // have been written shorter.
    const uint32_t smallest = length == 2 ? 0x80U : length == 3 ? 0x800U : 0x10000U;
    if (codePoint < smallest || codePoint > 0x10FFFFU || (codePoint >= 0xD800U && codePoint <= 0xDFFFU)) {
      return false;
    }
    i += length;
  }
  return true;
}

bool Unescape(std::string_view raw, std::string& text, std::string& problem) {
  text.clear();
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    // Bytes at 0x80 and above pass because the UTF-8 check has already run. A second tab on the
    // line lands here and is rejected, as is DEL.
    if (static_cast<unsigned char>(c) < 0x20U || c == '\x7F') {
      problem = "control character in the text (write \\n or \\t)";
      return false;
    }
    if (c != '\\') {
      text.push_back(c);
      continue;
    }
    // A backslash as the last character has nothing to escape.
    if (i + 1 == raw.size()) {
      problem = "lone backslash at the end of the text (write \\\\)";
      return false;
    }
    const char escaped = raw[++i];
    if (escaped == 'n') {
      text.push_back('\n');
    } else if (escaped == 't') {
      text.push_back('\t');
    } else if (escaped == '\\') {
      text.push_back('\\');
    } else {
      problem = std::string("unknown escape \\") + escaped + " (only \\n, \\t and \\\\)";
      return false;
    }
  }
  return true;
}

bool ParseBaseId(std::string_view field, int& baseId) {
  // More than three characters cannot encode 1..999. from_chars takes a leading '-', but "-1" then
  // fails the range check. "007" is accepted as 7.
  if (field.empty() || field.size() > 3) return false;
  const auto [end, status] = std::from_chars(field.data(), field.data() + field.size(), baseId);
  // The end check rejects trailing characters such as "12a", which from_chars would otherwise
  // parse as 12.
  return status == std::errc() && end == field.data() + field.size() && baseId >= kBaseIdMinimum &&
         baseId <= kBaseIdMaximum;
}

std::string LineError(size_t lineNumber, std::string_view problem) {
  return "line " + std::to_string(lineNumber) + ": " + std::string(problem);
}

}  // namespace

bool ParseStringFile(std::string_view content, std::vector<StringFileEntry>& entries, std::string& error) {
  entries.clear();
  if (content.starts_with(kUtf8ByteOrderMark)) content.remove_prefix(kUtf8ByteOrderMark.size());
  if (!IsValidUtf8(content)) {
    error = "the file is not valid UTF-8";
    return false;
  }
  size_t lineNumber = 0;
  int previousId = 0;
  while (!content.empty()) {
    ++lineNumber;
    const size_t lineEnd = content.find('\n');
    std::string_view line = content.substr(0, lineEnd);
    // With no newline left, the rest of the content is the last line and is consumed whole, which
    // ends the loop.
    content.remove_prefix(lineEnd == std::string_view::npos ? content.size() : lineEnd + 1);
    // Files saved by Windows editors end their lines with CR LF.
    if (line.ends_with('\r')) line.remove_suffix(1);
    // A line is a comment only when '#' is its first character. A CR-only line is treated as blank
    // once the CR has been stripped.
    if (line.empty() || line.front() == '#') continue;

    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos) {
      error = LineError(lineNumber, "no tab between the id and the text");
      return false;
    }
    StringFileEntry entry;
    if (!ParseBaseId(line.substr(0, tab), entry.baseId)) {
      error = LineError(lineNumber, "the id is not a number from 1 to 999");
      return false;
    }
    // previousId starts at 0, below kBaseIdMinimum, so the first id always passes. Ids 3, 5, 5
    // fail on the third line with "appears twice", and ids 3, 5, 4 fail with the ascending-order
    // message.
    if (entry.baseId <= previousId) {
      error = LineError(lineNumber, entry.baseId == previousId ? "id " + std::to_string(entry.baseId) + " appears twice"
                                                               : "ids must be in ascending order");
      return false;
    }
    std::string problem;
    if (!Unescape(line.substr(tab + 1), entry.text, problem)) {
      error = LineError(lineNumber, problem);
      return false;
    }
    // previousId advances only after the text is valid, because any failure returns first.
    previousId = entry.baseId;
    entries.push_back(std::move(entry));
  }
  return true;
}

}  // namespace tidewell::app
