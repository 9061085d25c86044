// Engine throughput and memory against the raw link ceiling and a plain C
// OBEX client, in one run:
//   1. link ceiling: 3-byte requests, 64 KiB answers through a raw pty pair;
//   2. 5 MiB GET and PUT through libWirelet.so against the emulator at
//      65,535-byte packets, and the GET at 1,024-byte packets;
//   3. 5 MiB PUT to obex_test (1,024-byte packets), engine vs plain client
//      (needs root for the private network namespace);
//   4. peak memory of a 50 MiB GET (emulator in its own process).

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "emulator/handset_emulator.h"
#include "plain_obex_client.h"
#include "platform/dynamic_library.h"
#include "platform/notice_window.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "platform/transfer_item.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using TransferFunction = int (*)(NoticeWindow*, const char*, int, const char*, TransferItem*, int, int*);

constexpr size_t kMiB = 1024 * 1024;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double MegabytesPerSecond(size_t bytes, Clock::duration d) { return static_cast<double>(bytes) / 1e6 / Seconds(d); }

// Records when the transfer of the object started and ended, from the
// engine's own notices, so the fixed 400 ms open pause is not counted.
struct TimingWindow {
  NoticeWindow window{&Post, &Send};
  std::mutex lock;
  std::optional<Clock::time_point> start;
  std::optional<Clock::time_point> end;

  static void Post(NoticeWindow* self, unsigned int message, uintptr_t, intptr_t) {
    auto* me = reinterpret_cast<TimingWindow*>(self);
    std::lock_guard<std::mutex> guard(me->lock);
    if (message == tidewell::WM_STATUSNOTICE_DATASTART && !me->start) me->start = Clock::now();
    if (message == tidewell::WM_STATUSNOTICE_DATAEND) me->end = Clock::now();
  }
  static intptr_t Send(NoticeWindow* self, unsigned int message, uintptr_t w, intptr_t l) {
    Post(self, message, w, l);
    return 0;
  }
  Clock::duration Transfer() {
    std::lock_guard<std::mutex> guard(lock);
    return start && end ? *end - *start : Clock::duration::zero();
  }
};

std::string TextBytes(size_t size) {
  static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text(size, 'A');
  unsigned state = 12345;
  for (size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    text[i] = (i % 78 == 76) ? '\r' : (i % 78 == 77) ? '\n' : kAlphabet[(state >> 16) % 64];
  }
  return text;
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

struct EngineRun {
  int result = tidewell::RS_ERR_DLLSYS;
  Clock::duration call{};
  Clock::duration transfer{};
};

EngineRun RunEngine(const char* function, const std::string& port, int mode, const char* password, TransferItem item) {
  EngineRun run;
  tidewell::DynamicLibrary engine;
  if (!engine.Load("libWirelet.so")) {
    std::fprintf(stderr, "cannot load libWirelet.so: %s\n", engine.ErrorText().c_str());
    return run;
  }
  auto transfer = engine.FunctionNamed<TransferFunction>(function);
  TimingWindow window;
  int detail = 0;
  const auto begin = Clock::now();
  run.result = transfer(&window.window, port.c_str(), mode, password, &item, 1, &detail);
  run.call = Clock::now() - begin;
  run.transfer = window.Transfer();
  return run;
}

// --- 1. link ceiling ---------------------------------------------------------

double LinkCeiling() {
  int master = -1;
  int slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return 0;
  constexpr size_t kAnswer = 64 * 1024;
  constexpr int kRounds = 256;  // 16 MiB
  std::thread peer([master] {
    std::vector<char> answer(kAnswer, 'x');
    char request[3];
    for (int round = 0; round < kRounds; ++round) {
      size_t got = 0;
      while (got < 3) {
        const ssize_t n = read(master, request + got, 3 - got);
        if (n <= 0) return;
        got += static_cast<size_t>(n);
      }
      size_t put = 0;
      while (put < kAnswer) {
        const ssize_t n = write(master, answer.data() + put, kAnswer - put);
        if (n <= 0) return;
        put += static_cast<size_t>(n);
      }
    }
  });
  std::vector<char> buffer(kAnswer);
  const auto begin = Clock::now();
  for (int round = 0; round < kRounds; ++round) {
    if (write(slave, "\x83\x00\x03", 3) != 3) break;
    size_t got = 0;
    while (got < kAnswer) {
      const ssize_t n = read(slave, buffer.data() + got, kAnswer - got);
      if (n <= 0) break;
      got += static_cast<size_t>(n);
    }
  }
  const auto elapsed = Clock::now() - begin;
  peer.join();
  close(master);
  close(slave);
  return MegabytesPerSecond(kAnswer * kRounds, elapsed);
}

// --- 2. engine against the emulator -----------------------------------------

struct EmulatorFigures {
  double get64k = 0;
  double put64k = 0;
  double get1k = 0;
};

double EmulatorGet(const fs::path& root, uint16_t maxPacket, size_t size) {
  tidewell::emulator::EmulatorConfig config;
  config.store = root / "store";
  config.maxPacket = maxPacket;
  config.keepRecords = false;
  WriteFile(config.store / "telecom" / "pn_mi.vnt", TextBytes(size));
  tidewell::emulator::HandsetEmulator handset(config);
  if (!handset.Start()) return 0;
  const fs::path local = root / "got.vnt";
  fs::remove(local);
  const std::string path = local.string();
  const EngineRun run = RunEngine("GetObjectDataIF", handset.PortPath(), 2, "5863",
                                  TransferItem{path.c_str(), 1, "telecom/pn_mi.vnt", "telecom/pn_mi/info.log",
                                               "END:VNOTE", 17, 0, 0});
  const bool intact = run.result == tidewell::RS_NORMAL && fs::file_size(local) == size;
  if (!intact) std::fprintf(stderr, "GET failed: %s\n", tidewell::ResultCodeName(run.result));
  return intact ? MegabytesPerSecond(size, run.transfer) : 0;
}

double EmulatorPut(const fs::path& root, uint16_t maxPacket, size_t size) {
  tidewell::emulator::EmulatorConfig config;
  config.store = root / "store";
  fs::remove_all(config.store);
  fs::create_directories(config.store / "telecom");
  config.maxPacket = maxPacket;
  config.keepRecords = false;
  tidewell::emulator::HandsetEmulator handset(config);
  if (!handset.Start()) return 0;
  const fs::path local = root / "put.txt";
  WriteFile(local, TextBytes(size));
  const std::string path = local.string();
  const EngineRun run = RunEngine("PutObjectDataIF", handset.PortPath(), 1, "5863",
                                  TransferItem{path.c_str(), 1, "bench.txt", "", "", 17, 0, 0});
  handset.Stop();
  const bool intact = run.result == tidewell::RS_NORMAL && ReadFile(config.store / "telecom" / "bench.txt").size() == size;
  if (!intact) std::fprintf(stderr, "PUT failed: %s\n", tidewell::ResultCodeName(run.result));
  return intact ? MegabytesPerSecond(size, run.transfer) : 0;
}

// --- 3. obex_test: engine vs plain client -----------------------------------

class OutsidePeer {
 public:
  ~OutsidePeer() { Stop(); }
  bool Start(const fs::path& script, const fs::path& store, const fs::path& link) {
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
      setsid();
      const int null = open("/dev/null", O_WRONLY);
      if (null >= 0) dup2(null, STDERR_FILENO);
      execl("/bin/sh", "sh", script.c_str(), "obex_test", store.c_str(), link.c_str(), nullptr);
      _exit(127);
    }
    for (int i = 0; i < 750 && !fs::exists(link); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(link);
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(-pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    kill(-pid_, SIGKILL);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

struct PeerFigures {
  double engine = 0;
  double plain = 0;
};

std::optional<PeerFigures> ObexTestPut(const fs::path& root, size_t size) {
  const char* source = std::getenv("TIDEWELL_SOURCE_DIR");
  const fs::path script = fs::path(source != nullptr ? source : ".") / "tests/interop/obex_peer.sh";
  if (geteuid() != 0 || !fs::exists(script)) return std::nullopt;
  const std::string bytes = TextBytes(size);
  const fs::path local = root / "peer.txt";
  WriteFile(local, bytes);
  PeerFigures figures;
  for (const bool useEngine : {true, false}) {
    const fs::path store = root / (useEngine ? "peer-engine" : "peer-plain");
    fs::remove_all(store);
    const fs::path link = root / (useEngine ? "PTY-engine" : "PTY-plain");
    fs::create_directories(store);
    OutsidePeer peer;
    if (!peer.Start(script, store, link)) return std::nullopt;
    double rate = 0;
    if (useEngine) {
      const std::string path = local.string();
      const EngineRun run = RunEngine("PutObjectDataIF", link.string(), 1, "",
                                      TransferItem{path.c_str(), 1, "bench.txt", "", "", 17, 0, 0});
      if (run.result == tidewell::RS_NORMAL) rate = MegabytesPerSecond(size, run.transfer);
    } else {
      const auto begin = Clock::now();
      if (plain_obex_put(link.c_str(), "bench.txt", reinterpret_cast<const unsigned char*>(bytes.data()), size) == 0) {
        rate = MegabytesPerSecond(size, Clock::now() - begin);
      }
    }
    peer.Stop();
    if (ReadFile(store / "bench.txt") != bytes) rate = 0;  // only intact transfers count
    (useEngine ? figures.engine : figures.plain) = rate;
  }
  return figures;
}

// --- 4. peak memory of a 50 MiB GET -----------------------------------------

long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return -1;
}

// Runs the emulator program in its own process so that only the engine's
// memory is in this process.
std::optional<double> PeakMemoryOfGet(const fs::path& root, size_t size) {
  const fs::path store = root / "memory-store";
  WriteFile(store / "telecom" / "pn_mi.vnt", TextBytes(size));
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return std::nullopt;
  const pid_t child = fork();
  if (child == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    close(toChild[1]);
    close(fromChild[0]);
    execl("./handset-emulator", "handset-emulator", "--store", store.c_str(), "--max-packet", "65535", nullptr);
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  std::string port;
  char c = 0;
  while (read(fromChild[0], &c, 1) == 1 && c != '\n') port.push_back(c);

  tidewell::DynamicLibrary engine;  // loaded before the idle figure is taken
  engine.Load("libWirelet.so");
  {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";  // resets the peak resident size to the current one
  }
  const long idle = StatusKilobytes("VmHWM:");
  const fs::path local = root / "big.vnt";
  const std::string path = local.string();
  const EngineRun run = RunEngine("GetObjectDataIF", port, 2, "5863",
                                  TransferItem{path.c_str(), 1, "telecom/pn_mi.vnt", "telecom/pn_mi/info.log",
                                               "END:VNOTE", 17, 0, 0});
  const long peak = StatusKilobytes("VmHWM:");
  close(toChild[1]);  // end of input ends the emulator
  close(fromChild[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (run.result != tidewell::RS_NORMAL || fs::file_size(local) != size || idle < 0) return std::nullopt;
  return static_cast<double>(peak - idle) / 1024.0;
}

// The machine is shared: each figure is the best of a few runs.
template <typename Measure>
double BestOf(int runs, Measure measure) {
  double best = 0;
  for (int i = 0; i < runs; ++i) best = std::max(best, measure());
  return best;
}

void PrintRate(const char* what, double rate, double ceiling) {
  std::printf("  %-52s %8.1f MB/s  %5.1f%% of link ceiling\n", what, rate, ceiling > 0 ? 100.0 * rate / ceiling : 0.0);
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const fs::path root = fs::temp_directory_path() / ("tidewell-engine-bench-" + std::to_string(getpid()));
  fs::create_directories(root);

  std::printf("Engine transfer benchmark (rates count the object transfer, not the 400 ms open pause;\n"
              "each figure is the best of 3 runs)\n");
  // First, while the process is small: later runs leave freed memory resident.
  const std::optional<double> peak = PeakMemoryOfGet(root, 50 * kMiB);

  const double ceiling = BestOf(3, [] { return LinkCeiling(); });
  std::printf("  %-52s %8.1f MB/s\n", "link ceiling: raw pty, 3-byte requests, 64 KiB answers", ceiling);
  PrintRate("engine GET 5 MiB, emulator, 65,535-byte packets",
            BestOf(3, [&] { return EmulatorGet(root / "g64", 65535, 5 * kMiB); }), ceiling);
  PrintRate("engine PUT 5 MiB, emulator, 65,535-byte packets",
            BestOf(3, [&] { return EmulatorPut(root / "p64", 65535, 5 * kMiB); }), ceiling);
  PrintRate("engine GET 5 MiB, emulator, 1,024-byte packets",
            BestOf(3, [&] { return EmulatorGet(root / "g1k", 1024, 5 * kMiB); }), ceiling);
  std::printf("  aim: GET and PUT at 64 KiB packets >= 50%% of the link ceiling\n");

  std::optional<PeerFigures> peer;
  for (int run = 0; run < 3; ++run) {
    const auto figures = ObexTestPut(root / ("peer" + std::to_string(run)), 5 * kMiB);
    if (!figures) break;
    if (!peer) peer = PeerFigures{};
    peer->engine = std::max(peer->engine, figures->engine);
    peer->plain = std::max(peer->plain, figures->plain);
  }
  if (peer) {
    std::printf("  %-52s %8.2f MB/s\n", "engine PUT 5 MiB to obex_test (1,024-byte packets)", peer->engine);
    std::printf("  %-52s %8.2f MB/s\n", "plain C client PUT 5 MiB to obex_test", peer->plain);
    std::printf("  engine / plain client: %.1f%% (aim >= 90%%)\n", peer->plain > 0 ? 100.0 * peer->engine / peer->plain : 0.0);
  } else {
    std::printf("  obex_test comparison skipped: needs root, obex_test, socat and tests/interop/obex_peer.sh "
                "(set TIDEWELL_SOURCE_DIR)\n");
  }

  if (peak) {
    std::printf("  %-52s %8.1f MiB above idle (aim < 16 MiB)\n", "peak memory of a 50 MiB GET", *peak);
  } else {
    std::printf("  peak memory of a 50 MiB GET: run failed\n");
  }
  fs::remove_all(root);
  return 0;
}
