// Takes a media envelope's body as it is decoded, block by block, into a
// part file, and saves it under the envelope's name once the envelope has
// proved whole. An envelope that is not saved leaves no file behind. A long
// body reports progress as it goes.
#pragma once

#include <cstdint>
#include <string>

#include "service/formats/envelope_reader.h"
#include "service/part_file.h"
#include "service/receive_frame.h"

namespace tidewell::service {

class MediaBodySink final : public formats::EnvelopeBodySink {
 public:
  // `reader` is the one the envelopes are read from; its position is the
  // progress.
  MediaBodySink(ReceiveFrame& frame, const formats::LineReader& reader) : frame_(frame), reader_(reader) {}

  // The part file waits in the folder the name read so far points to.
  void BeginBody(const formats::EnvelopeFields& fieldsSoFar) override;
  void WriteBody(std::string_view bytes) override;
  // An abort stops a long body between its pieces.
  bool StopRequested() const override;

  // Forgets what an earlier envelope left (an envelope that was not whole).
  void StartEnvelope();
  // Saves the body (empty when the envelope had none) as `name` in `folder`;
  // a failure is the frame's to report.
  void SaveAs(const FolderHandle& folder, const std::string& name);

 private:
  ReceiveFrame& frame_;
  const formats::LineReader& reader_;
  PartFile part_;
  uint64_t sinceProgress_ = 0;
  bool hasBody_ = false;
};

}  // namespace tidewell::service
