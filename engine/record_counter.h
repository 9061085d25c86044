// Counts the record terminators ("END:VCARD", ...) in an object that arrives
// in pieces; a terminator split across two pieces is counted once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wirelet {

class RecordCounter {
 public:
  explicit RecordCounter(std::string_view terminator) : terminator_(terminator) {}

  // Counts in `piece` taken as text: up to its first NUL byte.
  void Feed(std::string_view piece);
  uint32_t Count() const { return count_; }

 private:
  std::string terminator_;
  std::string carry_;  // the tail that may start a split terminator
  uint32_t count_ = 0;
};

}  // namespace wirelet
