// What a log call costs when its level is off, next to one that writes.
// A disabled level should cost only the level check: the "off" rows must run
// orders of magnitude faster than the "writes" row, which formats the record,
// takes the lock and makes one write call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "app/services/app_log.h"
#include "app/services/log_client.h"

namespace tidewell {
namespace {

void IgnorePost(NoticeWindow*, unsigned int, uintptr_t, intptr_t) {}
intptr_t IgnoreSend(NoticeWindow*, unsigned int, uintptr_t, intptr_t) { return 0; }

// A log initialised from a scratch settings file with the given levels on.
class ScratchLog {
 public:
  ScratchLog(uint32_t error, uint32_t debug)
      : folder_(std::filesystem::temp_directory_path() / ("tidewell-log-bench-" + std::to_string(::getpid()))) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    const SettingsStore store(SettingsRoot::CurrentUser, folder_ / "registry.reg", true);
    SettingsKey key;
    key.OpenOrCreate(store, kLogSettingsKey);
    key.WriteString("FilePath", (folder_ / "bench.csv").string());
    key.WriteNumber("Error", error);
    key.WriteNumber("Warning", 0);
    key.WriteNumber("Information", 0);
    key.WriteNumber("Debug", debug);
    CAppLog::GetInstance().Initialize(&window_, LogSetup{store, folder_, nullptr, std::chrono::milliseconds(15000)});
  }
  ~ScratchLog() {
    CAppLog::Release();
    std::filesystem::remove_all(folder_);
  }

 private:
  std::filesystem::path folder_;
  NoticeWindow window_{&IgnorePost, &IgnoreSend};
};

void LogDebugLines(benchmark::State& state) {
  CLogClient client("CFileChecker");
  int index = 0;
  for (auto _ : state) {
    client.DebugF("Check", "%d files total = %d", index, index * 1024);
    ++index;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AllLevelsOff(benchmark::State& state) {
  ScratchLog log(0, 0);
  LogDebugLines(state);
}

void BM_DebugOffErrorOn(benchmark::State& state) {
  ScratchLog log(1, 0);
  LogDebugLines(state);
}

void BM_DebugOnWrites(benchmark::State& state) {
  ScratchLog log(0, 1);
  LogDebugLines(state);
}

BENCHMARK(BM_AllLevelsOff);
BENCHMARK(BM_DebugOffErrorOn);
BENCHMARK(BM_DebugOnWrites);

}  // namespace
}  // namespace tidewell

BENCHMARK_MAIN();
