#include "service/media_body_sink.h"

#include "service/received_name.h"

namespace tidewell::service {
namespace {

// Body bytes between two progress notices.
constexpr uint64_t kProgressStep = 4 * 1024 * 1024;

}  // namespace

void MediaBodySink::BeginBody(const formats::EnvelopeFields& fieldsSoFar) {
  part_.Remove();
  hasBody_ = true;
  const MediaFileName name = SplitMediaFileName(fieldsSoFar.fileName.value_or(std::string()));
  const FolderHandle* folder = frame_.FolderFor(name.folder);
  // A sub folder that cannot be opened fails the envelope once it is read;
  // until then the body waits in the target folder.
  frame_.CreatePart(folder != nullptr ? *folder : frame_.Target(), part_);
}

void MediaBodySink::WriteBody(std::string_view bytes) {
  part_.Write(bytes);
  sinceProgress_ += bytes.size();
  if (sinceProgress_ >= kProgressStep) {
    sinceProgress_ = 0;
    frame_.Progress(reader_.Position());
  }
}

bool MediaBodySink::StopRequested() const { return frame_.AbortRequested(); }

void MediaBodySink::StartEnvelope() {
  part_.Remove();
  hasBody_ = false;
}

void MediaBodySink::SaveAs(const FolderHandle& folder, const std::string& name) {
  if (!hasBody_) frame_.CreatePart(folder, part_);
  frame_.Publish(part_, folder, name, "");
  hasBody_ = false;
}

}  // namespace tidewell::service
