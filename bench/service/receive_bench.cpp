// Receives a phonebook of 2,000 contacts (half of them sharing five names)
// and 200 media files of 100 KiB through the real libFerrant.so and
// libWirelet.so from the handset emulator, timing the transfer (the engine's
// first DATASTART to its DATAEND) apart from the conversion (the service's
// DATACHANGE 0 to 100). The aim, printed as the phonebook row's label: 2,000
// contacts converted in under a second. A receive that misses one of those
// notices fails the benchmark instead of adding a zero time. A second group
// shows how saving many records of one name grows.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>

#include "emulator/handset_emulator.h"
#include "platform/notice_window.h"
#include "platform/status_messages.h"
#include "service/ferrant_api.h"
#include "service/received_file_writer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kContacts = 2000;
constexpr int kMediaFiles = 200;
constexpr size_t kMediaSize = 100 * 1024;
// Set as the phonebook row's label only; the media row carries none.
constexpr const char* kContactConversionAim = "aim: 2,000 contacts converted in under 1 s";

// mkdtemp fills in the XXXXXX inside the string's own buffer; without a folder no benchmark can
// run, hence the abort.
fs::path MakeTemporaryFolder() {
  std::string pattern = (fs::temp_directory_path() / "ferrant-bench-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

void Write(const fs::path& path, const std::string& bytes) {
  // Creating the parents lets nested store paths such as telecom/pn_im/photo0.jpg be written
  // directly.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string Phonebook() {
  // The owner card comes first, so the file holds 2,001 cards.
  std::string text = "BEGIN:VCARD\r\nVERSION:2.1\r\nFN:Owner\r\nEND:VCARD\r\n";
  const char* shared[] = {"Ann", "Bob", "Cy", "Di", "Ed"};
  for (int i = 0; i < kContacts; ++i) {
    // Even i cycle through the five shared names: i 0 Ann, 2 Bob, 8 Ed, 10 Ann again, 200 cards
    // each; odd i get a unique "Person i".
    const std::string name = i % 2 == 0 ? shared[(i / 2) % 5] : "Person " + std::to_string(i);
    // Adding 1000000 keeps the mobile suffix at seven digits and distinct: i 42 gives 1000042.
    text += "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + name +
            ";;;;\r\nFN;CHARSET=UTF-8:" + name + "\r\nTEL;CELL:+49 170 " + std::to_string(1000000 + i) +
            "\r\nTEL;HOME;VOICE:030 " + std::to_string(i) + "\r\nEMAIL:p" + std::to_string(i) +
            "@example.org\r\nEND:VCARD\r\n";
  }
  return text;
}

// Collects the times of the engine's notices for one receive; the mutex serialises the post
// callback's updates.
struct TimedWindow {
  // Must stay the first member: post turns the NoticeWindow pointer it is given back into this
  // TimedWindow.
  NoticeWindow window;
  std::mutex mutex;
  Clock::time_point transferStart{}, transferEnd{}, conversionStart{}, conversionEnd{};
  bool started = false;
  bool transferEnded = false;
  bool conversionStarted = false;
  bool conversionEnded = false;

  TimedWindow() {
    window.post = [](NoticeWindow* self, unsigned int message, uintptr_t, intptr_t lParam) {
      auto* timed = reinterpret_cast<TimedWindow*>(self);
      // The time is taken before locking, so waiting for the mutex does not shift it.
      const Clock::time_point now = Clock::now();
      std::lock_guard lock(timed->mutex);
      // Only the first DATASTART is kept, while DATAEND and both DATACHANGE marks overwrite, so
      // the last of each counts.
      if (message == tidewell::WM_STATUSNOTICE_DATASTART && !timed->started) {
        timed->transferStart = now;
        timed->started = true;
      }
      if (message == tidewell::WM_STATUSNOTICE_DATAEND) {
        timed->transferEnd = now;
        timed->transferEnded = true;
      }
      // DATACHANGE values between 0 and 100 are ignored.
      if (message == tidewell::WM_STATUSNOTICE_DATACHANGE && lParam == 0) {
        timed->conversionStart = now;
        timed->conversionStarted = true;
      }
      if (message == tidewell::WM_STATUSNOTICE_DATACHANGE && lParam == 100) {
        timed->conversionEnd = now;
        timed->conversionEnded = true;
      }
    };
    // Every sent message is answered with 0.
    window.send = [](NoticeWindow*, unsigned int, uintptr_t, intptr_t) -> intptr_t { return 0; };
  }
};

// 1500 ms apart gives 1.5.
double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// /proc/self/exe locates the library beside the benchmark binary whatever the working directory.
fs::path ProgramFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

void ReceiveEndToEnd(benchmark::State& state, int kind) {
  const fs::path root = MakeTemporaryFolder();
  // Overwrites any existing value so the state folder lands inside the temporary root removed at
  // the end.
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  const fs::path store = root / "store";
  if (kind == SERVICE_KIND_CONTACTS) {
    Write(store / "telecom/pb.vcf", Phonebook());
  } else {
    // A fixed seed gives the same media bytes on every run.
    std::mt19937 generator(7);
    for (int i = 0; i < kMediaFiles; ++i) {
      std::string bytes(kMediaSize, '\0');
      // Each 32-bit output is cut to its low byte.
      for (char& c : bytes) c = static_cast<char>(generator());
      Write(store / "telecom/pn_im" / ("photo" + std::to_string(i) + ".jpg"), bytes);
    }
  }
  tidewell::emulator::EmulatorConfig config;
  config.store = store;
  // The largest packet the emulator announces; its answers still stay within the client's own
  // maximum.
  config.maxPacket = 0xFFFF;
  tidewell::emulator::HandsetEmulator emulator(config);
  // RTLD_NOW resolves every symbol at load, so a missing one fails here rather than mid-receive.
  void* library = dlopen((ProgramFolder() / FERRANT_LIBRARY_FILE).c_str(), RTLD_NOW | RTLD_LOCAL);
  // The emulator is not started when the library failed to load.
  if (library == nullptr || !emulator.Start()) {
    state.SkipWithError("libFerrant.so or the emulator did not start");
    return;
  }
  const auto get = reinterpret_cast<FerrantGetObjectFunction>(dlsym(library, "GetObjectIF"));

  double transfer = 0;
  double conversion = 0;
  int round = 0;
  for (auto _ : state) {
    // Each round saves into its own empty folder: out0, out1, ...
    const fs::path folder = root / ("out" + std::to_string(round++));
    fs::create_directories(folder);
    // A new window per round starts every flag false.
    TimedWindow window;
    int lastError = 0;
    // The password equals EmulatorConfig's default, which the emulator checks the client's digest
    // with.
    const int result = get(&window.window, emulator.PortPath().c_str(), TRANSFER_MODE_RECEIVE_ALL, "5863", kind,
                           folder.c_str(), &lastError, 0);
    if (result != RS_NORMAL) {
      state.SkipWithError(("receive failed: " + std::to_string(result)).c_str());
      // The loop stops at the first failed receive.
      break;
    }
    // Without all four notices a round would add a meaningless time, so the benchmark fails
    // instead.
    if (!window.started || !window.transferEnded || !window.conversionStarted || !window.conversionEnded) {
      state.SkipWithError("a DATASTART, DATAEND or DATACHANGE 0/100 notice is missing");
      break;
    }
    transfer += Seconds(window.transferStart, window.transferEnd);
    conversion += Seconds(window.conversionStart, window.conversionEnd);
  }
  // Totals divided by the iterations run, three for the phonebook.
  const double rounds = static_cast<double>(state.iterations());
  state.counters["transfer_s"] = transfer / rounds;
  state.counters["conversion_s"] = conversion / rounds;
  if (kind == SERVICE_KIND_CONTACTS) state.SetLabel(kContactConversionAim);
  // The emulator stops before the library is unloaded and the folder removed.
  emulator.Stop();
  dlclose(library);
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing.
  fs::remove_all(root, ignored);
}

void BM_ReceivePhonebookOf2000Contacts(benchmark::State& state) { ReceiveEndToEnd(state, SERVICE_KIND_CONTACTS); }
void BM_Receive200MediaFilesOf100KiB(benchmark::State& state) { ReceiveEndToEnd(state, SERVICE_KIND_IMAGE); }

// Saving N records that all carry one name: the writer remembers where the
// last free suffix was, so each save tries one name; a fresh writer for every
// record (the plain rule, probing from the bare name) tries all N before it.
void SaveSameName(benchmark::State& state, bool freshWriterPerRecord) {
  const auto records = static_cast<int>(state.range(0));
  for (auto _ : state) {
    // Folder creation is left out of the timing.
    state.PauseTiming();
    const fs::path root = MakeTemporaryFolder();
    tidewell::service::FolderHandle folder;
    folder.Open(root);
    state.ResumeTiming();
    // One writer per round, so its memory of the last suffix spans that round's saves but not the
    // next round's fresh folder.
    tidewell::service::ReceivedFileWriter shared;
    for (int i = 0; i < records; ++i) {
      if (freshWriterPerRecord) {
        // A writer per record starts with no memory of earlier saves.
        tidewell::service::ReceivedFileWriter fresh;
        fresh.Save(folder, "Ann", ".vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
      } else {
        shared.Save(folder, "Ann", ".vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
      }
    }
    // Removing the saved files is left out of the timing.
    state.PauseTiming();
    std::error_code ignored;
    fs::remove_all(root, ignored);
    state.ResumeTiming();
  }
  // Gives the fit requested by Complexity() its N.
  state.SetComplexityN(records);
}

void BM_SameNameRememberedSuffix(benchmark::State& state) { SaveSameName(state, false); }
void BM_SameNameProbingFromZero(benchmark::State& state) { SaveSameName(state, true); }

}  // namespace

// Fixed iteration counts; real time is measured since the work runs on the emulator's thread, not
// only this one.
BENCHMARK(BM_ReceivePhonebookOf2000Contacts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Receive200MediaFilesOf100KiB)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
// Sizes 64, 256, 1,024 and 4,096; the probing variant stops at 1,024.
BENCHMARK(BM_SameNameRememberedSuffix)->RangeMultiplier(4)->Range(64, 4096)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(BM_SameNameProbingFromZero)->RangeMultiplier(4)->Range(64, 1024)->Unit(benchmark::kMillisecond)->Complexity();

BENCHMARK_MAIN();
