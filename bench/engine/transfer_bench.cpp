// Engine throughput and memory against references, each engine figure
// measured with its reference in interleaved pairs (see interleaved_pairs.h):
//   1. 16 MiB GET and PUT through libWirelet.so against the emulator at
//      65,535-byte packets, and the GET at 1,024-byte packets, each against
//      the raw link ceiling: a pty pair moving the same bytes in packets of
//      the same size, one request and one answer at a time;
//   2. 16 MiB PUT to obex_test (1,024-byte packets), engine against a plain C
//      client, each run with a fresh obex_test in the private network
//      namespace that tests/interop/obex_peer.sh makes;
//   3. peak memory of a 50 MiB GET (emulator in its own process).
// Every run is timed over its whole call. The engine's call includes its
// fixed open pause; rates and ratios leave it out, and a second ratio shows
// it counted. A run that fails, delivers other bytes, or misses its first or
// last data notice counts as failed.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/process_memory.h"
#include "emulator/handset_emulator.h"
#include "engine/link_timing.h"
#include "engine/wirelet_api.h"
#include "interleaved_pairs.h"
#include "plain_obex_client.h"
#include "platform/dynamic_library.h"
#include "platform/notice_window.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "platform/transfer_codes.h"
#include "platform/transfer_item.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tidewell::bench::MeasureInPairs;
using tidewell::bench::PairedRates;
using tidewell::bench::ResetPeakResident;
using tidewell::bench::StatusKilobytes;
using tidewell::bench::SpreadOf;
using tidewell::bench::TimedRun;

constexpr size_t kMiB = 1024 * 1024;
// Large enough that the transfer, not the fixed cost of a call, sets the time.
constexpr size_t kTransferBytes = 16 * kMiB;
constexpr size_t kMemoryProbeBytes = 50 * kMiB;
constexpr int kPairs = 7;
constexpr uint16_t kLargePacket = 65535;
constexpr uint16_t kSmallPacket = 1024;
// The size of an OBEX request that carries no headers (opcode and length).
constexpr size_t kBareRequest = 3;
constexpr const char* kPassword = "5863";
constexpr const char* kEngineLibrary = "libWirelet.so";
constexpr double kOpenPauseSeconds = wirelet::kLinkTiming.openPauseMs / 1000.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Counts the engine's first and last data notices: a run without them did not
// report its transfer and counts as failed.
struct DataNoticeCounter {
  NoticeWindow window{&Post, &Send};
  std::atomic<int> starts{0};
  std::atomic<int> ends{0};

  static void Post(NoticeWindow* self, unsigned int message, uintptr_t, intptr_t) {
    auto* me = reinterpret_cast<DataNoticeCounter*>(self);
    if (message == tidewell::WM_STATUSNOTICE_DATASTART) ++me->starts;
    if (message == tidewell::WM_STATUSNOTICE_DATAEND) ++me->ends;
  }
  static intptr_t Send(NoticeWindow* self, unsigned int message, uintptr_t w, intptr_t l) {
    Post(self, message, w, l);
    return 0;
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

// One engine call, timed over the whole call (the library is loaded before).
std::optional<TimedRun> RunEngine(bool get, const std::string& port, int mode, const char* password,
                                  TransferItem item) {
  tidewell::DynamicLibrary engine;
  if (!engine.Load(kEngineLibrary)) {
    std::fprintf(stderr, "cannot load %s: %s\n", kEngineLibrary, engine.ErrorText().c_str());
    return std::nullopt;
  }
  const auto transfer = get ? engine.FunctionNamed<GetObjectDataFunction>("GetObjectDataIF")
                            : engine.FunctionNamed<PutObjectDataFunction>("PutObjectDataIF");
  if (transfer == nullptr) return std::nullopt;
  DataNoticeCounter notices;
  int detail = 0;
  const auto begin = Clock::now();
  const int result = transfer(&notices.window, port.c_str(), mode, password, &item, 1, &detail);
  const auto call = Clock::now() - begin;
  if (result != RS_NORMAL) {
    std::fprintf(stderr, "engine %s failed: %s\n", get ? "GET" : "PUT", tidewell::ResultCodeName(result));
    return std::nullopt;
  }
  if (notices.starts == 0 || notices.ends == 0) {
    std::fprintf(stderr, "engine %s sent no %s notice\n", get ? "GET" : "PUT",
                 notices.starts == 0 ? "DATASTART" : "DATAEND");
    return std::nullopt;
  }
  return TimedRun{Seconds(call), kOpenPauseSeconds};
}

// --- 1. engine against the emulator, and the link ceiling --------------------

bool ReadExactly(int fd, char* into, size_t count) {
  size_t got = 0;
  while (got < count) {
    const ssize_t n = read(fd, into + got, count - got);
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

bool WriteExactly(int fd, const char* from, size_t count) {
  size_t put = 0;
  while (put < count) {
    const ssize_t n = write(fd, from + put, count - put);
    if (n <= 0) return false;
    put += static_cast<size_t>(n);
  }
  return true;
}

// The raw link: `rounds` exchanges of a `request`-byte request and an
// `answer`-byte answer through a pty pair in raw mode, a thread playing the
// peer. Timed like an engine call, from opening the pty to closing it.
std::optional<TimedRun> LinkCeiling(size_t request, size_t answer, size_t rounds) {
  const auto begin = Clock::now();
  int master = -1;
  int slave = -1;
  termios raw{};
  cfmakeraw(&raw);
  if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) return std::nullopt;
  std::atomic<bool> peerFailed{false};
  std::thread peer([&] {
    std::vector<char> in(request);
    const std::vector<char> out(answer, 'x');
    for (size_t round = 0; round < rounds; ++round) {
      if (!ReadExactly(master, in.data(), request) || !WriteExactly(master, out.data(), answer)) {
        peerFailed = true;
        return;
      }
    }
  });
  const std::vector<char> out(request, 'y');
  std::vector<char> in(answer);
  bool failed = false;
  for (size_t round = 0; round < rounds && !failed; ++round) {
    failed = !WriteExactly(slave, out.data(), request) || !ReadExactly(slave, in.data(), answer);
  }
  close(slave);  // ends a peer that still waits
  peer.join();
  close(master);
  const auto elapsed = Clock::now() - begin;
  if (failed || peerFailed) return std::nullopt;
  return TimedRun{Seconds(elapsed), 0};
}

size_t RoundsFor(size_t bytes, size_t packet) { return (bytes + packet - 1) / packet; }

std::optional<TimedRun> GetCeiling(uint16_t packet) {
  return LinkCeiling(kBareRequest, packet, RoundsFor(kTransferBytes, packet));
}

std::optional<TimedRun> PutCeiling(uint16_t packet) {
  return LinkCeiling(packet, kBareRequest, RoundsFor(kTransferBytes, packet));
}

std::optional<TimedRun> EmulatorGet(const fs::path& root, uint16_t maxPacket) {
  tidewell::emulator::EmulatorConfig config;
  config.store = root / "store";
  config.maxPacket = maxPacket;
  config.keepRecords = false;
  if (!fs::exists(config.store / "telecom" / "pn_mi.vnt")) {
    WriteFile(config.store / "telecom" / "pn_mi.vnt", TextBytes(kTransferBytes));
  }
  tidewell::emulator::HandsetEmulator handset(config);
  if (!handset.Start()) return std::nullopt;
  const fs::path local = root / "got.vnt";
  fs::remove(local);
  const std::string path = local.string();
  const auto run = RunEngine(true, handset.PortPath(), TRANSFER_MODE_RECEIVE_ALL, kPassword,
                             TransferItem{path.c_str(), 1, "telecom/pn_mi.vnt", "telecom/pn_mi/info.log",
                                          "END:VNOTE", SERVICE_KIND_ANY_FILES, 0, 0});
  std::error_code error;
  if (run && fs::file_size(local, error) != kTransferBytes) {
    std::fprintf(stderr, "engine GET delivered another size\n");
    return std::nullopt;
  }
  return run;
}

std::optional<TimedRun> EmulatorPut(const fs::path& root, uint16_t maxPacket) {
  tidewell::emulator::EmulatorConfig config;
  config.store = root / "store";
  fs::remove_all(config.store);
  fs::create_directories(config.store / "telecom");
  config.maxPacket = maxPacket;
  config.keepRecords = false;
  tidewell::emulator::HandsetEmulator handset(config);
  if (!handset.Start()) return std::nullopt;
  const fs::path local = root / "put.txt";
  if (!fs::exists(local)) WriteFile(local, TextBytes(kTransferBytes));
  const std::string path = local.string();
  const auto run = RunEngine(false, handset.PortPath(), TRANSFER_MODE_SEND, kPassword,
                             TransferItem{path.c_str(), 1, "bench.txt", "", "", SERVICE_KIND_ANY_FILES, 0, 0});
  handset.Stop();
  if (run && ReadFile(config.store / "telecom" / "bench.txt").size() != kTransferBytes) {
    std::fprintf(stderr, "engine PUT delivered another size\n");
    return std::nullopt;
  }
  return run;
}

// --- 2. obex_test: engine against the plain client ---------------------------

class OutsidePeer {
 public:
  ~OutsidePeer() { Stop(); }
  // Starts obex_test behind a pty that appears as `link`; false when the
  // script ends or the pty does not appear within 15 s.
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
    for (int i = 0; i < 750 && !fs::exists(link); ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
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

struct PeerSetup {
  fs::path script;
  fs::path root;
  std::string bytes;
  fs::path local;
  int runs = 0;
};

// One PUT to a fresh obex_test, by the engine or by the plain client; only an
// intact copy counts.
std::optional<TimedRun> ObexTestPut(PeerSetup& setup, bool useEngine) {
  const fs::path folder = setup.root / ("run" + std::to_string(setup.runs++));
  const fs::path store = folder / "store";
  const fs::path link = folder / "PTY";
  fs::create_directories(store);
  OutsidePeer peer;
  if (!peer.Start(setup.script, store, link)) return std::nullopt;
  std::optional<TimedRun> run;
  if (useEngine) {
    const std::string path = setup.local.string();
    run = RunEngine(false, link.string(), TRANSFER_MODE_SEND, "",
                    TransferItem{path.c_str(), 1, "bench.txt", "", "", SERVICE_KIND_ANY_FILES, 0, 0});
  } else {
    const auto begin = Clock::now();
    const auto* data = reinterpret_cast<const unsigned char*>(setup.bytes.data());
    if (plain_obex_put(link.c_str(), "bench.txt", data, setup.bytes.size()) == 0) {
      run = TimedRun{Seconds(Clock::now() - begin), 0};
    }
  }
  peer.Stop();
  if (run && ReadFile(store / "bench.txt") != setup.bytes) {
    std::fprintf(stderr, "%s PUT to obex_test delivered other bytes\n", useEngine ? "engine" : "plain client");
    run.reset();
  }
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  return run;
}

// --- 3. peak memory of a 50 MiB GET -----------------------------------------

// Runs the emulator program in its own process so that only the engine's
// memory is in this process.
std::optional<double> PeakMemoryOfGet(const fs::path& root, size_t size) {
  const fs::path store = root / "memory-store";
  WriteFile(store / "telecom" / "pn_mi.vnt", TextBytes(size));
  int toChild[2];
  int fromChild[2];
  if (pipe(toChild) != 0 || pipe(fromChild) != 0) return std::nullopt;
  const std::string maxPacket = std::to_string(kLargePacket);
  const pid_t child = fork();
  if (child == 0) {
    dup2(toChild[0], STDIN_FILENO);
    dup2(fromChild[1], STDOUT_FILENO);
    close(toChild[1]);
    close(fromChild[0]);
    execl("./handset-emulator", "handset-emulator", "--store", store.c_str(), "--max-packet", maxPacket.c_str(), nullptr);
    _exit(127);
  }
  close(toChild[0]);
  close(fromChild[1]);
  std::string port;
  char c = 0;
  while (read(fromChild[0], &c, 1) == 1 && c != '\n') port.push_back(c);

  tidewell::DynamicLibrary engine;  // loaded before the idle figure is taken
  engine.Load(kEngineLibrary);
  ResetPeakResident();
  const long idle = StatusKilobytes("VmHWM:");
  const fs::path local = root / "big.vnt";
  const std::string path = local.string();
  const auto run = RunEngine(true, port, TRANSFER_MODE_RECEIVE_ALL, kPassword,
                             TransferItem{path.c_str(), 1, "telecom/pn_mi.vnt", "telecom/pn_mi/info.log",
                                          "END:VNOTE", SERVICE_KIND_ANY_FILES, 0, 0});
  const long peak = StatusKilobytes("VmHWM:");
  close(toChild[1]);  // end of input ends the emulator
  close(fromChild[0]);
  int status = 0;
  waitpid(child, &status, 0);
  std::error_code error;
  if (!run || fs::file_size(local, error) != size || idle < 0) return std::nullopt;
  return static_cast<double>(peak - idle) / 1024.0;
}

// --- printing ----------------------------------------------------------------

std::string SpreadText(const std::vector<double>& values) {
  const auto spread = SpreadOf(values);
  if (!spread) return "-";
  char text[64];
  std::snprintf(text, sizeof text, "%.2f (%.2f..%.2f)", spread->median, spread->min, spread->max);
  return text;
}

double MedianOr0(const std::vector<double>& values) {
  const auto spread = SpreadOf(values);
  return spread ? spread->median : 0;
}

void PrintHeading() {
  std::printf("  %-56s %8s %8s  %-19s %-19s %s\n", "figure / reference", "figure", "refer.", "ratio, median",
              "ratio with the", "failed");
  std::printf("  %-56s %8s %8s  %-19s %-19s %s\n", "", "MB/s", "MB/s", "(min..max)", "open pause counted",
              "runs");
}

void PrintPairs(const char* what, const PairedRates& rates) {
  std::printf("  %-56s %8.2f %8.2f  %-19s %-19s %d+%d of %d+%d\n", what, MedianOr0(rates.figure),
              MedianOr0(rates.reference), SpreadText(rates.ratio).c_str(), SpreadText(rates.wholeRatio).c_str(),
              rates.failedFigure, rates.failedReference, rates.pairs, rates.pairs);
}

}  // namespace

int main() {
  signal(SIGPIPE, SIG_IGN);
  const fs::path root = fs::temp_directory_path() / ("tidewell-engine-bench-" + std::to_string(getpid()));
  fs::create_directories(root);

  std::printf("Engine transfer benchmark: each line is %d interleaved pairs of the figure and its reference\n"
              "(reference first in even pairs, figure first in odd ones), each run moving %zu MiB and timed\n"
              "over its whole call. Engine rates and ratios leave out the engine's fixed %.0f ms open pause;\n"
              "the last ratio counts it. Rates are medians; a ratio is figure/reference within one pair.\n\n",
              kPairs, kTransferBytes / kMiB, kOpenPauseSeconds * 1000);
  // First, while the process is small: later runs leave freed memory resident.
  const std::optional<double> peak = PeakMemoryOfGet(root, kMemoryProbeBytes);

  const double bytes = static_cast<double>(kTransferBytes);
  PrintHeading();
  PrintPairs("engine GET, emulator, 65,535-byte packets / link",
             MeasureInPairs(kPairs, bytes, [&] { return EmulatorGet(root / "g64", kLargePacket); },
                            [] { return GetCeiling(kLargePacket); }));
  PrintPairs("engine PUT, emulator, 65,535-byte packets / link",
             MeasureInPairs(kPairs, bytes, [&] { return EmulatorPut(root / "p64", kLargePacket); },
                            [] { return PutCeiling(kLargePacket); }));
  PrintPairs("engine GET, emulator, 1,024-byte packets / link",
             MeasureInPairs(kPairs, bytes, [&] { return EmulatorGet(root / "g1k", kSmallPacket); },
                            [] { return GetCeiling(kSmallPacket); }));

  const char* source = std::getenv("TIDEWELL_SOURCE_DIR");
  PeerSetup peer;
  peer.script = fs::path(source != nullptr ? source : ".") / "tests/interop/obex_peer.sh";
  peer.root = root / "peer";
  peer.bytes = TextBytes(kTransferBytes);
  peer.local = root / "peer.txt";
  WriteFile(peer.local, peer.bytes);
  std::optional<PairedRates> plain;
  if (fs::exists(peer.script)) {
    plain = MeasureInPairs(kPairs, bytes, [&] { return ObexTestPut(peer, true); },
                           [&] { return ObexTestPut(peer, false); });
  }
  if (plain && !plain->ratio.empty()) {
    PrintPairs("engine PUT to obex_test, 1,024-byte packets / plain C", *plain);
  } else {
    std::printf("  engine PUT to obex_test / plain C client: no pair completed (the peer needs obex_test, socat\n"
                "  and a private network namespace, and TIDEWELL_SOURCE_DIR set to the source tree)\n");
  }
  std::printf("\n  aims (ratio, median): GET and PUT at 65,535-byte packets >= 0.80 of the link;\n"
              "  PUT to obex_test >= 1.00 of the plain C client\n");

  if (peak) {
    std::printf("  %-56s %8.1f MiB above idle (aim < 16 MiB)\n", "peak memory of a 50 MiB GET", *peak);
  } else {
    std::printf("  peak memory of a 50 MiB GET: run failed\n");
  }
  std::error_code ignored;
  fs::remove_all(root, ignored);
  return 0;
}
