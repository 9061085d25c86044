#include "engine/record_counter.h"

namespace wirelet {

void RecordCounter::Feed(std::string_view piece) {
  if (terminator_.empty()) return;
  piece = piece.substr(0, piece.find('\0'));
  std::string window = std::move(carry_);
  window.append(piece);
  size_t searchFrom = 0;
  for (size_t at = window.find(terminator_); at != std::string::npos; at = window.find(terminator_, searchFrom)) {
    ++count_;
    searchFrom = at + terminator_.size();
  }
  // Keep only what follows the last match and could begin the next one.
  const size_t keep = std::min(terminator_.size() - 1, window.size() - searchFrom);
  carry_.assign(window, window.size() - keep, keep);
}

}  // namespace wirelet
