// Thrown for a line or property that cannot be parsed: a card property while a
// card is converted, a line of the selection list. It carries the reason text
// and is always caught by the parser's caller in the same library.
#pragma once

#include <stdexcept>
#include <string>

namespace tidewell {

class CPropertyParseException : public std::runtime_error {
 public:
  explicit CPropertyParseException(const std::string& reason) : std::runtime_error(reason) {}
  std::string Reason() const { return what(); }
};

}  // namespace tidewell
