// Shared pieces of the service tests: temporary folders with the XDG
// variables pointing into them, a recording notice window, and the scripted
// stand-in engine.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/notice_window.h"
#include "platform/transfer_item.h"

namespace tidewell::service::testing {

namespace fs = std::filesystem;

class TemporaryFolder {
 public:
  TemporaryFolder();
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Points XDG_STATE_HOME and XDG_RUNTIME_DIR into a fresh folder for one test.
class IsolatedEnvironment {
 public:
  IsolatedEnvironment();
  ~IsolatedEnvironment();
  fs::path Root() const { return root_.Path(); }
  fs::path WorkFolder() const;
  fs::path RegistrationFolder() const;

 private:
  TemporaryFolder root_;
  std::string oldState_;
  std::string oldRuntime_;
  bool hadState_ = false;
  bool hadRuntime_ = false;
};

struct Notice {
  unsigned int message;
  uintptr_t wParam;
  intptr_t lParam;
  bool sent;
};

struct RecordingWindow {
  NoticeWindow window;  // first member: the libraries see only this
  std::mutex mutex;
  std::vector<Notice> notices;
  std::function<void(const Notice&)> onPost;
  std::function<intptr_t(const Notice&)> onSend;

  RecordingWindow();
  NoticeWindow* Handle() { return &window; }
  std::vector<Notice> Notices();
  std::vector<intptr_t> DataChanges();  // lParam of every WM_STATUSNOTICE_DATACHANGE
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

void WriteBytes(const fs::path& path, const std::string& bytes);
std::string ReadBytes(const fs::path& path);
// Names of the entries of `folder` (files and folders), sorted.
std::vector<std::string> ListNames(const fs::path& folder);
// CRLF text as a handset would send it.
std::string Crlf(const std::string& lfText);

}  // namespace tidewell::service::testing
