/*
 * Replaces every match of a pattern in a string in place, scanning on from inside each
 * replacement.
 */
#include "service/formats/text_replace.h"

namespace tidewell::formats {

void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
  if (pattern.empty()) return;
  size_t position = text.find(pattern);
  while (position != std::string::npos) {
    text.replace(position, pattern.size(), replacement);
    // An empty or one-character replacement resumes at the match itself.
    const size_t resume = position + (replacement.empty() ? 0 : replacement.size() - 1);
    position = text.find(pattern, resume);
  }
}

}  // namespace tidewell::formats
