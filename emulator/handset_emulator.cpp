#include "emulator/handset_emulator.h"

namespace tidewell::emulator {

class HandsetEmulator::Impl {
 public:
  EmulatorConfig config;
};

HandsetEmulator::HandsetEmulator() : impl_(std::make_unique<Impl>()) {}
HandsetEmulator::HandsetEmulator(EmulatorConfig config) : HandsetEmulator() { impl_->config = std::move(config); }
HandsetEmulator::~HandsetEmulator() { Stop(); }
void HandsetEmulator::SetConfig(EmulatorConfig config) { impl_->config = std::move(config); }
EmulatorConfig HandsetEmulator::Config() const { return impl_->config; }
bool HandsetEmulator::Start() { return false; }
void HandsetEmulator::Stop() {}
bool HandsetEmulator::Running() const { return false; }
std::string HandsetEmulator::PortPath() const { return {}; }
std::string HandsetEmulator::LastError() const { return "not implemented yet"; }
std::vector<RecordedRequest> HandsetEmulator::Requests() const { return {}; }
std::vector<StoredObject> HandsetEmulator::StoredObjects() const { return {}; }
int HandsetEmulator::SessionCount() const { return 0; }
void HandsetEmulator::ClearRecords() {}
bool HandsetEmulator::WaitForRequests(std::size_t, std::chrono::milliseconds) const { return false; }
bool HandsetEmulator::WaitForHangUp(std::chrono::milliseconds) const { return false; }

}  // namespace tidewell::emulator
