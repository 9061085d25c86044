#include "platform/system_error.h"

#include <cstring>

namespace tidewell {

std::string SystemErrorText(int error) {
  char buffer[256] = {};
  // GNU strerror_r may return a static string instead of filling the buffer.
  const char* text = strerror_r(error, buffer, sizeof buffer);
  return text != nullptr ? std::string(text) : std::string();
}

}  // namespace tidewell
