#include "service_test_support.h"

#include <algorithm>
#include <cstdlib>

#include "platform/export.h"
#include "platform/result_codes.h"
#include "service/engine_binding.h"

namespace tidewell::service::testing {
namespace {

// The single route from the exported C functions to the test's FakeEngine; it is null when no
// engine exists.
FakeEngine* gFakeEngine = nullptr;

// A variable that was absent before is unset, not set to an empty value, so the environment is
// restored exactly.
void RestoreVariable(const char* name, bool had, const std::string& value) {
  if (had) {
    setenv(name, value.c_str(), 1);
  } else {
    unsetenv(name);
  }
}

void Remember(const char* name, bool& had, std::string& value) {
  const char* current = std::getenv(name);
  had = current != nullptr;
  value = had ? current : "";
}

}  // namespace

// Remembers the old values before overwriting them, and creates the folders that the variables
// will name.
IsolatedEnvironment::IsolatedEnvironment() {
  Remember("XDG_STATE_HOME", hadState_, oldState_);
  Remember("XDG_RUNTIME_DIR", hadRuntime_, oldRuntime_);
  fs::create_directories(root_.Path() / "state");
  fs::create_directories(root_.Path() / "runtime");
  setenv("XDG_STATE_HOME", (root_.Path() / "state").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root_.Path() / "runtime").c_str(), 1);
}

IsolatedEnvironment::~IsolatedEnvironment() {
  RestoreVariable("XDG_STATE_HOME", hadState_, oldState_);
  RestoreVariable("XDG_RUNTIME_DIR", hadRuntime_, oldRuntime_);
}

// The path is built from the temp root, not read from the service, so tests can assert the folder
// was removed.
fs::path IsolatedEnvironment::WorkFolder() const { return root_.Path() / "state" / "tidewell" / "temp"; }

fs::path IsolatedEnvironment::RegistrationFolder() const { return root_.Path() / "runtime" / "tidewell" / "handsets"; }

// A later FakeEngine replaces this one in gFakeEngine, and either destructor clears the pointer.
FakeEngine::FakeEngine(const std::string& libraryName) {
  gFakeEngine = this;
  EngineBinding::SetLibraryNameForTesting(libraryName);
}

FakeEngine::~FakeEngine() {
  EngineBinding::SetLibraryNameForTesting("");
  gFakeEngine = nullptr;
}

// Returns a copy under the lock, so callers never hold a reference while Transfer appends from
// another call.
std::vector<RecordedCall> FakeEngine::Calls() {
  std::lock_guard lock(mutex_);
  return calls_;
}

// The lock is released before behaviour runs, so behaviour may call Calls() without deadlocking on
// the non-recursive mutex.
int FakeEngine::Transfer(RecordedCall call, TransferItem* items, int* detail) {
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
  }
  return behaviour ? behaviour(call, items, detail) : RS_NORMAL;
}

int FakeEngine::Abort() {
  ++abortCalls_;
  return RS_NORMAL;
}

// The error_code overloads make a missing or unreadable folder yield an empty list instead of
// throwing. Sorting makes the result independent of directory order.
std::vector<std::string> ListNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Puts a CR before each LF, so "a\nb" becomes "a\r\nb". A CR already present before an LF is not
// checked for.
std::string Crlf(const std::string& lfText) {
  std::string out;
  for (char c : lfText) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

}  // namespace tidewell::service::testing

using tidewell::service::testing::CopiedItem;
using tidewell::service::testing::RecordedCall;
using tidewell::service::testing::gFakeEngine;

// With no live FakeEngine the call fails with RS_ERR_UNKNOWN_ERRCODE. Otherwise each of the count
// items is copied, with null strings stored as "". A null password is stored as "<null>" so tests
// can tell it from an empty one.
TIDEWELL_EXPORT int FakeEngineTransfer(int isGet, NoticeWindow*, const char* port, int mode, const char* password,
                                       TransferItem* items, int count, int* detail) {
  if (gFakeEngine == nullptr) return tidewell::RS_ERR_UNKNOWN_ERRCODE;
  RecordedCall call;
  call.isGet = isGet != 0;
  call.port = port != nullptr ? port : "";
  call.mode = mode;
  call.password = password != nullptr ? password : "<null>";
  call.count = count;
  for (int i = 0; i < count; ++i) {
    const TransferItem& item = items[i];
    call.items.push_back(CopiedItem{item.paths ? item.paths : "", item.pathCount,
                                    item.objectName ? item.objectName : "", item.infoName ? item.infoName : "",
                                    item.recordEnd ? item.recordEnd : "", item.kind, item.reserved, item.tag});
  }
  return gFakeEngine->Transfer(std::move(call), items, detail);
}

// Returns 0 without counting when no FakeEngine is live.
TIDEWELL_EXPORT int FakeEngineAbort() { return gFakeEngine != nullptr ? gFakeEngine->Abort() : 0; }
