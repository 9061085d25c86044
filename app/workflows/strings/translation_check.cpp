/*
 * Compares a translation with its English text on three counts: the ordered printf conversions
 * found by Placeholders, the access keys counted by AccessKeyCount, and the number of newline
 * characters. TranslationMismatch joins every difference with "; ", so an empty result means all
 * three agree.
 */
#include "app/workflows/strings/translation_check.h"

#include <algorithm>
#include <cstring>

namespace tidewell::app {
namespace {

constexpr char kFlagCharacters[] = "-+ #0";
constexpr char kLengthCharacters[] = "hlLqjzt";
constexpr char kConversionCharacters[] = "diouxXeEfFgGaAcspn";

// strchr would match the set's own terminating NUL, so a NUL character has to be excluded
// explicitly.
bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string JoinPlaceholders(const std::vector<std::string>& placeholders) {
  if (placeholders.empty()) return "none";
  std::string joined;
  for (const std::string& placeholder : placeholders) joined += (joined.empty() ? "" : " ") + placeholder;
  return joined;
}

}  // namespace

std::vector<std::string> Placeholders(std::string_view text) {
  std::vector<std::string> found;
  size_t i = 0;
  // After each '%' the scan consumes flags, then width and precision characters (digits, '.',
  // '*'), then length letters. Only a following conversion letter makes a placeholder. Example:
  // "%-08.2lf%%" yields "%-08.2lf", and the "%%" is skipped.
  while ((i = text.find('%', i)) != std::string_view::npos) {
    size_t end = i + 1;
    // "%%" is skipped whole, so its second '%' cannot start a placeholder.
    if (end < text.size() && text[end] == '%') {
      i = end + 1;
      continue;
    }
    while (end < text.size() && IsOneOf(text[end], kFlagCharacters)) ++end;
    while (end < text.size() && (IsDigit(text[end]) || text[end] == '.' || text[end] == '*')) ++end;
    while (end < text.size() && IsOneOf(text[end], kLengthCharacters)) ++end;
    if (end < text.size() && IsOneOf(text[end], kConversionCharacters)) {
      found.emplace_back(text.substr(i, end - i + 1));
      i = end + 1;
    } else {
      // A lone "%" followed by ordinary text is a literal percent sign.
      i = end;
    }
  }
  return found;
}

int AccessKeyCount(std::string_view text) {
  int count = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') continue;
    // "&&" consumes both characters, so "a && &b" counts 1.
    if (i + 1 < text.size() && text[i + 1] == '&') {
      ++i;
      continue;
    }
    ++count;
  }
  return count;
}

std::string TranslationMismatch(std::string_view english, std::string_view translation) {
  std::string problems;
  const auto englishPlaceholders = Placeholders(english);
  const auto translatedPlaceholders = Placeholders(translation);
  // Vector equality compares order too, so "%s %d" against "%d %s" is reported.
  if (englishPlaceholders != translatedPlaceholders) {
    problems = "placeholders " + JoinPlaceholders(translatedPlaceholders) + " instead of " +
               JoinPlaceholders(englishPlaceholders);
  }
  const int englishKeys = AccessKeyCount(english);
  const int translatedKeys = AccessKeyCount(translation);
  if (englishKeys != translatedKeys) {
    if (!problems.empty()) problems += "; ";
    problems += std::to_string(translatedKeys) + " access keys (&) instead of " + std::to_string(englishKeys);
  }
  // Only '\n' characters count, so a CR LF pair counts once.
  const auto englishBreaks = std::count(english.begin(), english.end(), '\n');
  const auto translatedBreaks = std::count(translation.begin(), translation.end(), '\n');
  if (englishBreaks != translatedBreaks) {
    if (!problems.empty()) problems += "; ";
    problems += std::to_string(translatedBreaks) + " line breaks instead of " + std::to_string(englishBreaks);
  }
  return problems;
}

}  // namespace tidewell::app
