// Writes streamed text through a Windows text-mode file ("\n" stored as
// "\r\n"), as the working files sent to the handset are written.
#pragma once

#include "platform/text_mode_file.h"
#include "service/formats/byte_sink.h"

namespace tidewell::service {

class TextFileSink final : public formats::ByteSink {
 public:
  // `file` must be open for writing and outlive the sink.
  explicit TextFileSink(TextModeFile& file) : file_(file) {}
  bool Write(std::string_view bytes) override { return file_.Write(bytes); }

 private:
  TextModeFile& file_;
};

}  // namespace tidewell::service
