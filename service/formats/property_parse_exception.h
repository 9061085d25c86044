// Thrown while a card is converted for Outlook; never leaves the conversion.
#pragma once

#include <exception>
#include <string>
#include <utility>

namespace tidewell::formats {

class CPropertyParseException : public std::exception {
 public:
  explicit CPropertyParseException(std::string message) : message_(std::move(message)) {}
  const std::string& Message() const { return message_; }
  const char* what() const noexcept override { return message_.c_str(); }

 private:
  std::string message_;
};

}  // namespace tidewell::formats
