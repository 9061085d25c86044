// Peak memory and time of ONE large media file (500 MiB unless a size in MiB
// is given) received and sent through the real libFerrant.so, beside the
// engine alone (libWirelet.so) moving the same object, all against the
// handset emulator program in its own process (65,535-byte packets).
//
// Every run happens in a fresh child process of this program, which loads
// the library, takes its resident size as "idle", resets its peak
// (/proc/self/clear_refs) and reads the peak (VmHWM) after the call, so no
// run inherits another's memory. Runs are timed over their whole call, the
// engine's fixed open pause included. A run that fails, or delivers other
// bytes than the file sent, prints as failed. The service's conversion (its
// first to its last DATACHANGE notice) is shown apart. Aim: the service
// receives or sends the file in under 32 MiB above idle.
//
//   service_media_memory_bench [MiB]
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/process_memory.h"
#include "engine/wirelet_api.h"
#include "platform/dynamic_library.h"
#include "platform/notice_window.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "platform/transfer_codes.h"
#include "platform/transfer_item.h"
#include "service/ferrant_api.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tidewell::bench::ResetPeakResident;
using tidewell::bench::StatusKilobytes;

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kDefaultMiB = 500;
// A peak above idle below this many MiB prints as met, on the two service rows only.
constexpr double kAimMiB = 32;
constexpr const char* kPassword = "5863";
constexpr const char* kMaxPacket = "65535";
constexpr const char* kFileName = "clip.mp4";
constexpr const char* kSentName = "clip-sent.mp4";
constexpr const char* kMediaObject = "telecom/pn_im.vnt";
constexpr const char* kMediaInfo = "telecom/pn_im/info.log";
constexpr const char* kMediaPutName = "pn_im.vnt";
constexpr const char* kRecordEnd = "END:VNOTE";
// Files are written and compared 1 MiB at a time, so this program's own memory stays flat whatever
// the file size.
constexpr size_t kIoBlock = 1 << 20;

// Sent from child to parent as raw bytes through a pipe, so it must stay trivially copyable; a
// short read leaves every default, which prints as failed.
struct Figures {
  int result = -1;  // the call's result code; -1 when it did not run
  double seconds = 0;
  double idleMiB = 0;
  double peakAboveIdleMiB = 0;
  double conversionSeconds = -1;  // -1: no conversion notices (the engine alone)
};

// The child's conversion notices (one run per child process).
Clock::time_point gConversionStart;
Clock::time_point gConversionEnd;
// Only the first notice with lParam 0 sets the start; fork gives each child the parent's false,
// since the parent never runs a call.
bool gConversionSeen = false;

NoticeWindow QuietWindow() {
  // The first handler times DATACHANGE notices: the first with lParam 0 starts the conversion
  // clock and every one with 100 moves its end, so the last such notice wins; the second handler
  // answers every message with 0.
  return NoticeWindow{[](NoticeWindow*, unsigned int message, uintptr_t, intptr_t lParam) {
                        if (message != tidewell::WM_STATUSNOTICE_DATACHANGE) return;
                        if (lParam == 0 && !gConversionSeen) {
                          gConversionStart = Clock::now();
                          gConversionSeen = true;
                        }
                        if (lParam == 100) gConversionEnd = Clock::now();
                      },
                      [](NoticeWindow*, unsigned int, uintptr_t, intptr_t) -> intptr_t { return 0; }};
}

// Runs `call` (after `load`) in a child process and gives its figures.
Figures InChild(const std::function<bool()>& load, const std::function<int()>& call) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return {};
  // Flushes stdio before fork so text still buffered here is not written a second time by the
  // child.
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    close(pipeFds[0]);
    Figures figures;
    // If loading fails the child still reports, with result -1.
    if (load()) {
      // The peak is reset after the library loads, so loading counts into idle; peak minus idle is
      // what the call itself added, e.g. idle 40 MiB and VmHWM 70 MiB give 30 MiB.
      ResetPeakResident();
      const long idle = StatusKilobytes("VmRSS:");
      const auto begin = Clock::now();
      figures.result = call();
      figures.seconds = std::chrono::duration<double>(Clock::now() - begin).count();
      const long peak = StatusKilobytes("VmHWM:");
      figures.idleMiB = static_cast<double>(idle) / 1024.0;
      figures.peakAboveIdleMiB = static_cast<double>(peak - idle) / 1024.0;
      if (gConversionSeen && gConversionEnd > gConversionStart) {
        figures.conversionSeconds = std::chrono::duration<double>(gConversionEnd - gConversionStart).count();
      }
    }
    const ssize_t wrote = write(pipeFds[1], &figures, sizeof figures);
    // _exit leaves without running exit handlers or static destructors copied from the parent; the
    // parent never reads this exit code.
    _exit(wrote == static_cast<ssize_t>(sizeof figures) ? 0 : 1);
  }
  // With the parent's write end closed, the read below sees end of file if the child dies before
  // writing, and the figures fall back to their defaults.
  close(pipeFds[1]);
  Figures figures;
  if (read(pipeFds[0], &figures, sizeof figures) != static_cast<ssize_t>(sizeof figures)) figures = {};
  close(pipeFds[0]);
  int status = 0;
  // Reaps the child so no zombie is left between runs.
  waitpid(child, &status, 0);
  return figures;
}

// A file of pseudo-random bytes, written a block at a time.
bool WriteRandomFile(const fs::path& path, uint64_t size) {
  std::ofstream out(path, std::ios::binary);
  std::vector<uint64_t> block(kIoBlock / sizeof(uint64_t));
  // xorshift64 with shifts 13, 7 and 17 from a fixed start, so the file holds the same bytes every
  // run.
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (uint64_t done = 0; done < size && out;) {
    for (uint64_t& word : block) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    // The last block is cut to what remains; main only asks for whole MiB, so here every block is
    // full.
    const uint64_t now = std::min<uint64_t>(kIoBlock, size - done);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(now));
    done += now;
  }
  return static_cast<bool>(out);
}

bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code error;
  // Sizes first, both calls sharing error, which is checked after the comparison; files of
  // different size never reach the byte loop.
  if (fs::file_size(a, error) != fs::file_size(b, error) || error) return false;
  std::ifstream first(a, std::ios::binary);
  std::ifstream second(b, std::ios::binary);
  std::vector<char> x(kIoBlock);
  std::vector<char> y(kIoBlock);
  while (first && second) {
    first.read(x.data(), static_cast<std::streamsize>(x.size()));
    second.read(y.data(), static_cast<std::streamsize>(y.size()));
    if (first.gcount() != second.gcount() ||
        std::memcmp(x.data(), y.data(), static_cast<size_t>(first.gcount())) != 0) {
      return false;
    }
  }
  // The loop ends once a read comes up short; only both streams at end of file count as equal,
  // since a read error leaves eof unset.
  return first.eof() && second.eof();
}

// The emulator program serving `store`; ends when its standard input closes.
class EmulatorProcess {
 public:
  ~EmulatorProcess() { Stop(); }
  // The emulator's standard input comes from a pipe this object keeps open, and its standard
  // output goes to a pipe read only for its first line, the port.
  bool Start(const fs::path& program, const fs::path& store) {
    int toChild[2];
    int fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0) return false;
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      dup2(toChild[0], STDIN_FILENO);
      dup2(fromChild[1], STDOUT_FILENO);
      close(toChild[1]);
      close(fromChild[0]);
      execl(program.c_str(), "handset-emulator", "--store", store.c_str(), "--max-packet", kMaxPacket, nullptr);
      // Reached only if execl fails; the closed output pipe then gives Start an empty port and
      // false.
      _exit(127);
    }
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    // Reads byte by byte up to the first newline or end of file, so nothing past the port line is
    // consumed.
    char c = 0;
    while (read(fromChild[0], &c, 1) == 1 && c != '\n') port_.push_back(c);
    close(fromChild[0]);
    return !port_.empty();
  }
  void Stop() {
    // pid_ at -1 makes Stop a no-op, so the explicit call in main and the destructor do not wait
    // twice.
    if (pid_ <= 0) return;
    // Closing the emulator's standard input is what ends it; waitpid then blocks until it exits.
    close(input_);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  const std::string& Port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int input_ = -1;
  std::string port_;
};

void PrintRow(const char* what, const Figures& figures, bool delivered, bool aimed) {
  // A run fails when its result is not RS_NORMAL or its bytes differ; result -1 means it never
  // ran.
  if (figures.result != RS_NORMAL || !delivered) {
    std::printf("  %-44s failed (result %d%s)\n", what, figures.result, delivered ? "" : ", other bytes");
    return;
  }
  char conversion[32] = "-";
  if (figures.conversionSeconds >= 0) std::snprintf(conversion, sizeof conversion, "%.2f", figures.conversionSeconds);
  std::printf("  %-44s %8.2f %11s %9.1f %11.1f   %s\n", what, figures.seconds, conversion, figures.idleMiB,
              figures.peakAboveIdleMiB,
              aimed ? (figures.peakAboveIdleMiB < kAimMiB ? "aim < 32 MiB: met" : "aim < 32 MiB: MISSED") : "");
}

}  // namespace

int main(int argc, char** argv) {
  // Ignored so a write into a pipe whose reader has gone returns an error instead of killing the
  // process.
  signal(SIGPIPE, SIG_IGN);
  // strtoull gives 0 for text that is not a number, which takes the usage path below.
  const uint64_t mib = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : kDefaultMiB;
  if (mib == 0) {
    std::fprintf(stderr, "usage: %s [size in MiB, default %llu]\n", argv[0],
                 static_cast<unsigned long long>(kDefaultMiB));
    return 2;
  }
  // The default 500 MiB is 524,288,000 bytes.
  const uint64_t size = mib * kMiB;
  // The emulator program is looked for in this program's own folder.
  const fs::path programFolder = fs::read_symlink("/proc/self/exe").parent_path();
  // The process id keeps the folders of simultaneous runs apart.
  const fs::path root = fs::temp_directory_path() / ("tidewell-media-bench-" + std::to_string(getpid()));
  const fs::path store = root / "store";
  const fs::path source = root / "pc" / kFileName;
  const fs::path sent = root / "pc" / kSentName;
  const fs::path received = root / "received";
  const fs::path engineCopy = root / "engine-get.vnt";
  // The store mirrors the telecom/pn_im path of kMediaObject and kMediaInfo; the file is copied
  // into it for the receive runs.
  fs::create_directories(store / "telecom" / "pn_im");
  fs::create_directories(source.parent_path());
  fs::create_directories(received);
  // Set before any fork, so every child and the emulator inherit it, inside root, which is removed
  // at the end.
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);

  if (!WriteRandomFile(source, size)) {
    std::fprintf(stderr, "cannot write %s\n", source.c_str());
    return 1;
  }
  std::error_code error;
  fs::copy_file(source, store / "telecom" / "pn_im" / kFileName, error);
  // The second copy, under its own name, is what the service sends, so its arrival in the store
  // can be told from the original.
  if (!error) fs::copy_file(source, sent, error);
  EmulatorProcess emulator;
  if (error || !emulator.Start(programFolder / "handset-emulator", store)) {
    std::fprintf(stderr, "cannot prepare the store or start the emulator\n");
    fs::remove_all(root, error);
    return 1;
  }
  const std::string port = emulator.Port();

  // Shared by both loaders but loaded only inside children; the parent never loads either library,
  // so each child starts without it.
  tidewell::DynamicLibrary library;
  GetObjectDataFunction engineGet = nullptr;
  PutObjectDataFunction enginePut = nullptr;
  FerrantGetObjectFunction serviceGet = nullptr;
  FerrantPutObjectFunction servicePut = nullptr;
  const auto loadEngine = [&] {
    if (!library.Load("libWirelet.so")) return false;
    engineGet = library.FunctionNamed<GetObjectDataFunction>("GetObjectDataIF");
    enginePut = library.FunctionNamed<PutObjectDataFunction>("PutObjectDataIF");
    return engineGet != nullptr && enginePut != nullptr;
  };
  const auto loadService = [&] {
    if (!library.Load(FERRANT_LIBRARY_FILE)) return false;
    serviceGet = library.FunctionNamed<FerrantGetObjectFunction>("GetObjectIF");
    servicePut = library.FunctionNamed<FerrantPutObjectFunction>("PutObjectIF");
    return serviceGet != nullptr && servicePut != nullptr;
  };

  const std::string engineCopyPath = engineCopy.string();
  // The engine receive runs first because the envelope it writes to engineCopy is both the size
  // shown in the heading and the object the engine send uses.
  const Figures engineReceive = InChild(loadEngine, [&] {
    NoticeWindow window = QuietWindow();
    TransferItem item{engineCopyPath.c_str(), 1, kMediaObject, kMediaInfo, kRecordEnd, SERVICE_KIND_IMAGE, 0, 0};
    int detail = 0;
    return engineGet(&window, port.c_str(), TRANSFER_MODE_RECEIVE_ALL, kPassword, &item, 1, &detail);
  });
  const uint64_t objectSize = fs::file_size(engineCopy, error);

  const Figures serviceReceive = InChild(loadService, [&] {
    NoticeWindow window = QuietWindow();
    int lastError = 0;
    return serviceGet(&window, port.c_str(), TRANSFER_MODE_RECEIVE_ALL, kPassword, SERVICE_KIND_IMAGE,
                      received.c_str(), &lastError, 0);
  });
  // Compared, then removed, so the folder is emptied once the check is done.
  const bool receivedWhole = SameBytes(source, received / kFileName);
  fs::remove(received / kFileName, error);

  const Figures serviceSend = InChild(loadService, [&] {
    NoticeWindow window = QuietWindow();
    int lastError = 0;
    return servicePut(&window, port.c_str(), TRANSFER_MODE_SEND, kPassword, SERVICE_KIND_IMAGE, sent.c_str(),
                      &lastError);
  });
  // Checks the copy the service send put into the store under kSentName, then removes it.
  const bool sentWhole = SameBytes(source, store / "telecom" / "pn_im" / kSentName);
  fs::remove(store / "telecom" / "pn_im" / kSentName, error);

  const Figures engineSend = InChild(loadEngine, [&] {
    NoticeWindow window = QuietWindow();
    TransferItem item{engineCopyPath.c_str(), 1, kMediaPutName, "", "", SERVICE_KIND_IMAGE, 0, 0};
    int detail = 0;
    return enginePut(&window, port.c_str(), TRANSFER_MODE_SEND, kPassword, &item, 1, &detail);
  });
  const bool engineSentWhole = SameBytes(source, store / "telecom" / "pn_im" / kFileName);
  // The emulator is stopped before printing, once every child has finished.
  emulator.Stop();

  std::printf("One media file of %llu MiB (its envelope %.1f MiB) through the handset emulator, 65,535-byte\n"
              "packets; each run in a fresh child process, timed over its whole call.\n\n",
              static_cast<unsigned long long>(mib), static_cast<double>(objectSize) / static_cast<double>(kMiB));
  std::printf("  %-44s %8s %11s %9s %11s\n", "run", "time s", "of which", "idle MiB", "peak above");
  std::printf("  %-44s %8s %11s %9s %11s\n", "", "", "conversion", "", "idle, MiB");
  // The engine's GET counts as delivered when the envelope it wrote is larger than the file;
  // engine rows carry no aim.
  PrintRow("receive: engine alone (GET of the envelope)", engineReceive, objectSize > size, false);
  PrintRow("receive: service (GET + conversion to file)", serviceReceive, receivedWhole, true);
  PrintRow("send: service (conversion + PUT)", serviceSend, sentWhole, true);
  PrintRow("send: engine alone (PUT of the envelope)", engineSend, engineSentWhole, false);
  fs::remove_all(root, error);
  return 0;
}
