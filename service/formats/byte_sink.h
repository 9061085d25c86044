// A forward-only destination of bytes for the writers and readers that stream
// a large object block by block (a file into its envelope, a received body
// into its file). The caller keeps the sink alive while it is used.
#pragma once

#include <string_view>

namespace tidewell::formats {

class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Takes all of `bytes`; false on a write error, which the implementation
  // records. Later writes may be refused as well.
  virtual bool Write(std::string_view bytes) = 0;
};

}  // namespace tidewell::formats
