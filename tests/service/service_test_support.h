// Shared pieces of the service tests: temporary folders with the XDG
// variables pointing into them, and the scripted stand-in engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/transfer_item.h"
#include "tests/support/file_bytes.h"
#include "tests/support/notice_recorder.h"
#include "tests/support/temp_folder.h"

namespace tidewell::service::testing {

namespace fs = std::filesystem;

using tidewell::test::Notice;
using tidewell::test::NoticeRecorder;
using tidewell::test::ReadBytes;
using tidewell::test::TempFolder;
using tidewell::test::WriteBytes;

// Points XDG_STATE_HOME and XDG_RUNTIME_DIR into a fresh folder for one test.
class IsolatedEnvironment {
 public:
  IsolatedEnvironment();
  ~IsolatedEnvironment();
  fs::path Root() const { return root_.Path(); }
  fs::path WorkFolder() const;
  fs::path RegistrationFolder() const;

 private:
  TempFolder root_{"ferrant-test"};
  std::string oldState_;
  std::string oldRuntime_;
  bool hadState_ = false;
  bool hadRuntime_ = false;
};

// One call into the stand-in engine, with copies of what it was given.
struct CopiedItem {
  std::string paths;
  int32_t pathCount;
  std::string objectName;
  std::string infoName;
  std::string recordEnd;
  int32_t kind;
  int32_t reserved;
  int32_t tag;
};

struct RecordedCall {
  bool isGet = false;
  std::string port;
  int mode = 0;
  std::string password;
  std::vector<CopiedItem> items;
  int count = 0;
};

class FakeEngine {
 public:
  // Loads the stand-in for the real engine; the destructor restores it.
  explicit FakeEngine(const std::string& libraryName = "libFakeWirelet.so");
  ~FakeEngine();

  // What the engine does; the default writes nothing and returns RS_NORMAL.
  std::function<int(const RecordedCall&, TransferItem* items, int* detail)> behaviour;

  std::vector<RecordedCall> Calls();
  int AbortCalls() const { return abortCalls_.load(); }

  // Used by the exported handlers.
  int Transfer(RecordedCall call, TransferItem* items, int* detail);
  int Abort();

 private:
  std::mutex mutex_;
  std::vector<RecordedCall> calls_;
  std::atomic<int> abortCalls_{0};
};

// Names of the entries of `folder` (files and folders), sorted.
std::vector<std::string> ListNames(const fs::path& folder);
// CRLF text as a handset would send it.
std::string Crlf(const std::string& lfText);

}  // namespace tidewell::service::testing
