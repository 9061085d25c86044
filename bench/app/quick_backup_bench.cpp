// A quick backup of a well-filled handset beside the engine alone fetching the
// same objects.
//
// The handset emulator serves a deterministic store: 2,000 contacts, 500
// calendar events and 300 to-dos in the handset's own form, and 200 media
// files from 100 KiB to 5 MiB (log-uniform sizes) spread over the six media
// kinds of a quick backup. Each pair runs, in alternating order:
//   - the quick backup: the program's nine-step sequence (app/workflows) with
//     a headless host that runs each step's transfer thread to its end,
//     through the real libFerrant.so and libWirelet.so, the handset found by
//     port discovery as the program finds it;
//   - the engine alone: libWirelet.so's GetObjectDataIF receiving, one call per
//     step, the same handset object each step's receive asks for.
// Both totals include the engine's fixed open pause of each call. The aim is a
// quick backup within 1.2 times the engine alone. Phases of the quick backup
// per step (the engine's transfer, then the service's conversion into files)
// show where the rest goes.
//
//   quick_backup_bench [pairs]     (default 3)

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/workflows/quick_sequence.h"
#include "app/workflows/quick_steps.h"
#include "app/workflows/transfer_thread.h"
#include "app/workflows/transfer_thread_control.h"
#include "emulator/handset_emulator.h"
#include "emulator/handset_registration.h"
#include "engine/link_timing.h"
#include "engine/wirelet_api.h"
#include "platform/dynamic_library.h"
#include "platform/notice_window.h"
#include "platform/result_codes.h"
#include "platform/status_messages.h"
#include "platform/transfer_codes.h"
#include "platform/transfer_item.h"
#include "service/ferrant_api.h"
#include "service/object_catalogue.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using tidewell::app::CQuickSequence;
using tidewell::app::CTransThread;
using tidewell::app::CTransThreadControl;
using tidewell::app::IQuickHost;
using tidewell::app::kQuickSteps;
using tidewell::app::QuickRunEnd;
using tidewell::app::QuickStep;
using tidewell::app::QuickTransferOutcome;

constexpr int kDefaultPairs = 3;
constexpr int kContacts = 2000;
constexpr int kEvents = 500;
constexpr int kToDos = 300;
constexpr int kMediaFiles = 200;
constexpr double kMinMediaSize = 100 * 1024.0;
constexpr double kMaxMediaSize = 5 * 1024 * 1024.0;
// A fixed seed for media sizes and contents, so every run serves the same store.
constexpr uint32_t kSeed = 20260613;
constexpr double kAim = 1.2;
constexpr double kMiB = 1024.0 * 1024.0;
constexpr const char* kPassword = "5863";
constexpr const char* kEngineLibrary = "libWirelet.so";
constexpr const char* kServiceLibrary = "libFerrant.so";
constexpr std::chrono::minutes kTransferTimeout{30};
// The engine's open pause in seconds, used to report the ratio with the pauses removed.
constexpr double kOpenPauseSeconds = wirelet::kLinkTiming.openPauseMs / 1000.0;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Missing parent folders are created first. A failed write ends the benchmark with exit code 1
// rather than timing an incomplete store.
void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

// --- the handset's store --------------------------------------------------------

// Quoted-printable as the handset writes its text properties.
std::string QuotedPrintable(const std::string& text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // Printable ASCII other than '=' passes through unchanged. Every other byte, spaces and each
    // byte of a UTF-8 letter included, becomes =XX: a space gives =20, and '=' gives =3D.
    if (byte >= 0x21 && byte <= 0x7E && byte != '=') {
      out.push_back(c);
    } else {
      out += {'=', kHex[byte >> 4], kHex[byte & 0x0F]};
    }
  }
  return out;
}

std::string TextLine(const std::string& name, const std::string& text) {
  return name + ";CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:" + QuotedPrintable(text) + "\r\n";
}

// Left-pads with zeros to width: Padded(7, 4) is 0007, and a number already at least width digits
// long is returned unchanged.
std::string Padded(int number, int width) {
  std::string text = std::to_string(number);
  return std::string(static_cast<size_t>(std::max(0, width - static_cast<int>(text.size()))), '0') + text;
}

// 40 x 50 distinct names, a few with letters outside ASCII.
std::string Phonebook() {
  const char* first[] = {"Anna", "Ben", "Clara", "David", "Eva", "Felix", "Greta", "Hugo", "Ida", "Jonas",
                         "Karin", "Lars", "Mia", "Nils", "Olga", "Paul", "Rita", "Sven", "Tina", "Uwe",
                         "Vera", "Walter", "Xenia", "Yusuf", "Zoe", "Ren\xC3\xA9" "e", "J\xC3\xBCrgen", "Ma\xC3\xAFte",
                         "Bj\xC3\xB6rn", "Ana", "Luis", "Marta", "Pedro", "Sofia", "Tom", "Lena", "Max", "Nina",
                         "Otto", "Pia"};
  const char* last[] = {"Adler", "Berg", "Conti", "Dahl", "Ek", "Fischer", "Gruber", "Hansen", "Iversen", "Jensen",
                        "Kovac", "Lund", "Meyer", "Nagy", "Olsen", "Petit", "Quist", "Rossi", "Schmid", "Tanaka",
                        "Ulm", "Vogel", "Weber", "Yilmaz", "Zeller", "Andersson", "Bianchi", "Costa", "Dubois",
                        "Eriksen", "Fontaine", "Garc\xC3\xAD" "a", "Holm", "Ivanova", "Jakobsen", "Kr\xC3\xA1l",
                        "Larsen", "Moreau", "Novak", "Ortiz", "Pohl", "Rasmussen", "Sand", "Thorsen", "Ulrich",
                        "Varga", "Wolf", "Young", "Zimmer", "Ahmed"};
  // The owner's card comes first and is not counted in kContacts, so the phonebook holds kContacts
  // plus one cards.
  std::string text = "BEGIN:VCARD\r\nVERSION:2.1\r\n" + TextLine("N", "Owner;;;;") + "TEL;CELL:+491700000000\r\nEND:VCARD\r\n";
  for (int i = 0; i < kContacts; ++i) {
    // i % 40 walks the 40 given names and i / 40 the 50 family names, so the 2000 contacts are all
    // distinct pairs; for example, i = 85 uses first[5] and last[2].
    const std::string given = first[i % 40];
    const std::string family = last[i / 40];
    text += "BEGIN:VCARD\r\nVERSION:2.1\r\n" + TextLine("N", family + ";" + given + ";;;") +
            TextLine("FN", given + " " + family) + "TEL;CELL:+49 170 " + std::to_string(1000000 + i) +
            "\r\nTEL;HOME;VOICE:+49 30 " + std::to_string(200000 + 7 * i) + "\r\nEMAIL;INTERNET:p" +
            std::to_string(i) + "@example.org\r\n" +
            TextLine("ADR;HOME", ";;Hauptstra\xC3\x9F" "e " + std::to_string(i % 200 + 1) + ";Berlin;;10115;") +
            (i % 3 == 0 ? TextLine("NOTE", "met at the " + std::to_string(2000 + i % 20) + " fair") : "") +
            "END:VCARD\r\n";
  }
  return text;
}

std::string Stamp(int day, int hour) {
  // Months advance every 28 days and days run 1 to 28, so any day count gives a valid stamp: day
  // 30 becomes month 02, day 03.
  const int month = day / 28 % 12 + 1;
  return "2026" + Padded(month, 2) + Padded(day % 28 + 1, 2) + "T" + Padded(hour, 2) + "0000";
}

std::string Calendar() {
  const char* subjects[] = {"Team meeting", "Dentist", "Lunch with Eva", "Train to Hamburg", "Review",
                            "Caf\xC3\xA9 with Ren\xC3\xA9" "e"};
  std::string text = "BEGIN:VCALENDAR\r\nVERSION:1.0\r\n";
  for (int i = 0; i < kEvents; ++i) {
    // Hours 8 to 17 keep the end (hour + 1) and the alarm (hour - 1) within 7 to 18, on the same
    // day.
    const int hour = 8 + i % 10;
    text += "BEGIN:VEVENT\r\n" + TextLine("SUMMARY", std::string(subjects[i % 6]) + " " + std::to_string(i)) +
            TextLine("LOCATION", "Room " + std::to_string(i % 40)) +
            (i % 2 == 0 ? TextLine("DESCRIPTION", "Agenda item " + std::to_string(i) + " and notes") : "") +
            "DTSTART:" + Stamp(i, hour) + "\r\nDTEND:" + Stamp(i, hour + 1) + "\r\nAALARM:" + Stamp(i, hour - 1) +
            "\r\nCATEGORIES:MEETING\r\nEND:VEVENT\r\n";
  }
  // The to-dos go into the same calendar object, after all the events, as VTODO entries.
  for (int i = 0; i < kToDos; ++i) {
    text += "BEGIN:VTODO\r\n" + TextLine("SUMMARY", "Task " + std::to_string(i)) + "DUE:" + Stamp(i, 17) +
            "\r\nPRIORITY:" + std::to_string(i % 3 + 1) + "\r\nSTATUS:" + (i % 4 == 0 ? "COMPLETED" : "NEEDS ACTION") +
            "\r\nEND:VTODO\r\n";
  }
  return text + "END:VCALENDAR\r\n";
}

struct MediaKind {
  const char* folder;
  const char* prefix;
  const char* extension;
  int share;  // of kMediaFiles
};

// The six media stores of a quick backup, their share adding up to 200.
constexpr std::array<MediaKind, 6> kMediaKinds{{
    {"pn_im", "IMG_", ".jpg", 60},
    {"pn_ic", "my_picture_", ".png", 20},
    {"pn_au", "song_", ".mp3", 50},
    {"pn_vo", "voice_", ".amr", 30},
    {"pn_vi", "VID_", ".3gp", 30},
    {"pn_vc", "my_clip_", ".3gp", 10},
}};

struct StoreSize {
  int mediaFiles = 0;
  double mediaBytes = 0;
};

StoreSize FillStore(const fs::path& store) {
  WriteFile(store / "telecom/pb.vcf", Phonebook());
  WriteFile(store / "telecom/cal.vcs", Calendar());
  // One generator draws both the sizes and the bytes in the fixed order of kMediaKinds, so the
  // store comes out the same on every run.
  std::mt19937_64 generator(kSeed);
  // Uniform in the logarithm of the size, so every equal factor of size gets an equal share of
  // files, instead of the sizes gathering near 5 MiB.
  std::uniform_real_distribution<double> logSize(std::log(kMinMediaSize), std::log(kMaxMediaSize));
  StoreSize size;
  for (const MediaKind& kind : kMediaKinds) {
    for (int i = 0; i < kind.share; ++i) {
      const auto bytes = static_cast<size_t>(std::exp(logSize(generator)));
      std::string content(bytes, '\0');
      // Each generator draw fills eight bytes, and the last draw is cut to the bytes left: 10
      // bytes take two draws, the second giving 2 bytes.
      for (size_t at = 0; at < bytes; at += 8) {
        const uint64_t word = generator();
        std::memcpy(content.data() + at, &word, std::min<size_t>(8, bytes - at));
      }
      // Files are numbered from 0001 within each kind, for example pn_im/IMG_0001.jpg.
      WriteFile(store / "telecom" / kind.folder / (kind.prefix + Padded(i + 1, 4) + kind.extension), content);
      ++size.mediaFiles;
      size.mediaBytes += static_cast<double>(bytes);
    }
  }
  return size;
}

// --- notices ----------------------------------------------------------------------

// Times one transfer's phases: the engine's first DATASTART to its last
// DATAEND, and the service's conversion (DATACHANGE 0 to 100).
struct PhaseNotices {
  // The window must stay the first member, because Post and Send receive its address and cast it
  // back to the PhaseNotices.
  NoticeWindow window{&Post, &Send};
  std::mutex mutex;
  std::optional<Clock::time_point> transferStart, transferEnd, conversionStart, conversionEnd;

  void Reset() {
    std::lock_guard lock(mutex);
    transferStart = transferEnd = conversionStart = conversionEnd = std::nullopt;
  }
  double TransferSeconds() {
    std::lock_guard lock(mutex);
    return transferStart && transferEnd ? Seconds(*transferEnd - *transferStart) : 0;
  }
  double ConversionSeconds() {
    std::lock_guard lock(mutex);
    return conversionStart && conversionEnd ? Seconds(*conversionEnd - *conversionStart) : 0;
  }

  // The mutex also covers the readers, since notices may arrive on a thread other than the one
  // that reads the times.
  static void Post(NoticeWindow* self, unsigned int message, uintptr_t, intptr_t lParam) {
    auto* me = reinterpret_cast<PhaseNotices*>(self);
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(me->mutex);
    // Keeps the first DATASTART but the last DATAEND, so a transfer that sends several of each is
    // timed across all of them.
    if (message == tidewell::WM_STATUSNOTICE_DATASTART && !me->transferStart) me->transferStart = now;
    if (message == tidewell::WM_STATUSNOTICE_DATAEND) me->transferEnd = now;
    // Likewise, the first DATACHANGE at 0 and the last at 100 bound the conversion; other
    // percentages are ignored.
    if (message == tidewell::WM_STATUSNOTICE_DATACHANGE && lParam == 0 && !me->conversionStart) {
      me->conversionStart = now;
    }
    if (message == tidewell::WM_STATUSNOTICE_DATACHANGE && lParam == 100) me->conversionEnd = now;
  }
  // Synchronous notices are timed the same way as posted ones and are always answered with 0.
  static intptr_t Send(NoticeWindow* self, unsigned int message, uintptr_t wParam, intptr_t lParam) {
    Post(self, message, wParam, lParam);
    return 0;
  }
};

// --- the quick backup -----------------------------------------------------------

struct StepTimes {
  double call = 0;        // the transfer thread, start to end
  double transfer = 0;    // DATASTART .. DATAEND
  double conversion = 0;  // DATACHANGE 0 .. 100
};

// Runs each step's transfer thread to its end, as a front end without windows
// does; no Cancel, messages only recorded.
class HeadlessQuickHost : public IQuickHost {
 public:
  PhaseNotices notices;
  std::vector<StepTimes> steps;
  std::vector<int> errors;
  std::vector<int> infos;
  std::vector<int> results;

  bool TakeCancelRequest() override { return false; }
  void ReportAbort() override {}
  void ShowErrorId(int base) override { errors.push_back(base); }
  void ShowInfoId(int base) override { infos.push_back(base); }

  QuickTransferOutcome RunTransfer(const CTransThread& request, const QuickStep&, int) override {
    // A copy that the thread reads through a pointer. It lives until the thread is joined, which
    // happens in WaitForEnd or in the control's destructor before returning.
    CTransThread parameter = request;
    notices.Reset();
    const auto begin = Clock::now();
    CTransThreadControl thread;
    // Create starts the thread parked, and Resume lets it run DownloadThread. A thread that cannot
    // start gives the default outcome.
    if (!thread.Create([&parameter] { return tidewell::app::DownloadThread(&parameter); })) return {};
    thread.Resume();
    // An empty pump, since no window needs keeping alive. If the thread has not ended after
    // kTransferTimeout, the step fails.
    if (!thread.WaitForEnd(kTransferTimeout, {})) return {};
    const auto result = static_cast<int>(thread.ExitCode());
    // Times are kept even for a failed result, so a broken step still appears in host.steps.
    steps.push_back({Seconds(Clock::now() - begin), notices.TransferSeconds(), notices.ConversionSeconds()});
    results.push_back(result);
    // RS_ERR_NOSELECTDATA also counts as done; any other result fails the step.
    if (result != RS_NORMAL && result != RS_ERR_NOSELECTDATA) return {};
    return {true, result};
  }
};

struct QuickRun {
  double total = 0;
  std::vector<StepTimes> steps;
};

size_t FilesIn(const fs::path& folder) {
  std::error_code error;
  size_t count = 0;
  // Iterates with an error code, so a missing folder counts 0 files instead of throwing. Only
  // regular files count, and subfolders are not entered.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) ++count;
  }
  return count;
}

// Files each backup folder must hold at least (the owner's card may or may not
// be saved as well).
bool BackupIsComplete(const fs::path& folder) {
  // The media counts equal the shares in kMediaKinds, and the record counts equal kContacts,
  // kEvents and kToDos. Only a shortfall fails, so extra files are allowed.
  const std::map<std::string, size_t> expected{
      {"Phonebook", kContacts}, {"Schedule", kEvents}, {"ToDo", kToDos},   {"Image", 60}, {"MyImage", 20},
      {"Audio", 50},            {"Voice", 30},         {"Video", 30},      {"MyVideo", 10}};
  bool complete = true;
  for (const auto& [name, count] : expected) {
    const size_t found = FilesIn(folder / name);
    if (found < count) {
      std::fprintf(stderr, "backup folder %s holds %zu files, expected %zu\n", name.c_str(), found, count);
      complete = false;
    }
  }
  return complete;
}

std::optional<QuickRun> RunQuickBackup(const fs::path& folder, FerrantGetObjectFunction get) {
  // Starts from an empty folder, so files left by an earlier pair cannot satisfy the completeness
  // check.
  fs::remove_all(folder);
  fs::create_directories(folder);
  HeadlessQuickHost host;
  tidewell::app::QuickRunSettings settings;
  settings.action = tidewell::app::QUICK_BACKUP;
  settings.folder = folder.string();
  settings.lpGetObjectIF = get;
  // The sequence sends its notices to the host's PhaseNotices, which RunTransfer resets before
  // each step.
  settings.window = &host.notices.window;
  const auto begin = Clock::now();
  const QuickRunEnd end = CQuickSequence(settings, host).Run();
  const double total = Seconds(Clock::now() - begin);
  // Requires one recorded step per entry of kQuickSteps, because the report indexes every run's
  // steps by position.
  if (end != QuickRunEnd::Completed || host.steps.size() != kQuickSteps.size() || !host.errors.empty()) {
    std::fprintf(stderr, "quick backup did not complete: end %d after %zu steps, last result %d\n",
                 static_cast<int>(end), host.steps.size(), host.results.empty() ? 0 : host.results.back());
    return std::nullopt;
  }
  if (!BackupIsComplete(folder)) return std::nullopt;
  // The folder is removed only after a success; a failed run leaves its folder under root.
  fs::remove_all(folder);
  return QuickRun{total, host.steps};
}

// --- the engine alone -------------------------------------------------------------

struct EngineRun {
  double total = 0;
  std::vector<double> steps;      // each call, start to end
  std::vector<double> transfers;  // DATASTART .. DATAEND of each call
};

std::optional<EngineRun> RunEngineAlone(const fs::path& folder, GetObjectDataFunction get, const std::string& port) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  EngineRun run;
  const auto begin = Clock::now();
  for (const QuickStep& step : kQuickSteps) {
    const tidewell::service::KindObjects* objects = tidewell::service::ObjectsOfKind(step.serviceKind);
    if (objects == nullptr) return std::nullopt;
    // A separate file per step, named by service kind and local name, so no step overwrites
    // another.
    const std::string path = (folder / (std::to_string(step.serviceKind) + "-" + objects->localName)).string();
    // item points at path's characters, which stay valid because path outlives the call. The other
    // fields come from the catalogue entry for the step's kind.
    TransferItem item{path.c_str(), 1, objects->handsetObject, objects->infoObject, objects->recordEnd,
                      step.serviceKind, 0, 0};
    // Fresh notices for each call, so each transfer time covers only that call.
    PhaseNotices notices;
    int detail = 0;
    const auto stepBegin = Clock::now();
    // The step time spans the whole call, matching RunTransfer's measure from thread start to
    // thread end.
    const int result = get(&notices.window, port.c_str(), TRANSFER_MODE_RECEIVE_ALL, kPassword, &item, 1, &detail);
    run.steps.push_back(Seconds(Clock::now() - stepBegin));
    run.transfers.push_back(notices.TransferSeconds());
    // Only RS_NORMAL passes here, whereas the quick host also accepts RS_ERR_NOSELECTDATA.
    if (result != RS_NORMAL) {
      std::fprintf(stderr, "engine GET of %s failed: %s\n", objects->handsetObject, tidewell::ResultCodeName(result));
      return std::nullopt;
    }
  }
  run.total = Seconds(Clock::now() - begin);
  fs::remove_all(folder);
  return run;
}

// --- report -----------------------------------------------------------------------

double Median(std::vector<double> values) {
  // Sorts its own copy. {3, 1, 2} gives 2, {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5, and an empty list
  // gives 0.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const char* StepName(const QuickStep& step) {
  // The values follow WindowKind. Kind 8 has no name here and prints as ?.
  switch (step.windowKind) {
    case 1: return "Contacts";
    case 2: return "Calendar";
    case 3: return "To Do";
    case 4: return "Video";
    case 5: return "Audio";
    case 6: return "Image";
    case 7: return "Voice";
    case 9: return "MY VIDEO";
    case 10: return "MY IMAGE";
    default: return "?";
  }
}

}  // namespace

int main(int argc, char** argv) {
  // An argument that atoi reads as 0 or less, such as a word, still runs one pair.
  const int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultPairs;
  std::string pattern = (fs::temp_directory_path() / "tidewell-quick-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern then holds the created folder's name.
  if (mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path root = pattern;
  // A private desktop session: the program's log and settings, and the
  // registration through which port discovery finds the emulator.
  for (const char* name : {"XDG_RUNTIME_DIR", "XDG_STATE_HOME", "XDG_CONFIG_HOME"}) {
    const fs::path folder = root / name;
    fs::create_directories(folder);
    // owner_all with replace makes each folder private to the user, which a runtime folder is
    // expected to be.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
    setenv(name, folder.c_str(), 1);
  }

  std::printf("Quick backup benchmark: filling the handset's store...\n");
  std::fflush(stdout);
  const StoreSize size = FillStore(root / "store");
  std::printf("  %d contacts, %d events, %d to-dos, %d media files of %.1f MiB (100 KiB to 5 MiB)\n\n", kContacts,
              kEvents, kToDos, size.mediaFiles, size.mediaBytes / kMiB);

  tidewell::emulator::EmulatorConfig config;
  config.store = root / "store";
  config.maxPacket = 0xFFFF;
  config.keepRecords = false;
  tidewell::emulator::HandsetEmulator emulator(config);
  tidewell::emulator::HandsetRegistration registration;
  std::string error;
  tidewell::DynamicLibrary service;
  tidewell::DynamicLibrary engine;
  // Set-up stops at the first step that fails, and the message prints all the error texts
  // collected.
  if (!emulator.Start() ||
      !registration.Register(tidewell::emulator::HandsetRegistration::DefaultFolder(), "bench", emulator.PortPath(),
                             error) ||
      !service.Load(kServiceLibrary) || !engine.Load(kEngineLibrary)) {
    std::fprintf(stderr, "set-up failed: %s%s%s\n", error.c_str(), service.ErrorText().c_str(),
                 engine.ErrorText().c_str());
    return 1;
  }
  // Both functions are looked up once and used by every pair.
  const auto serviceGet = service.FunctionNamed<FerrantGetObjectFunction>("GetObjectIF");
  const auto engineGet = engine.FunctionNamed<GetObjectDataFunction>("GetObjectDataIF");
  if (serviceGet == nullptr || engineGet == nullptr) {
    std::fprintf(stderr, "GetObjectIF or GetObjectDataIF is missing\n");
    return 1;
  }

  std::vector<QuickRun> quick;
  std::vector<EngineRun> alone;
  std::vector<double> ratios;
  for (int pair = 0; pair < pairs; ++pair) {
    std::optional<QuickRun> ours;
    std::optional<EngineRun> reference;
    // Even pairs run the engine first and odd pairs the quick backup first, so any warm-up
    // advantage alternates between the two sides.
    if (pair % 2 == 0) {
      reference = RunEngineAlone(root / "engine", engineGet, emulator.PortPath());
      ours = RunQuickBackup(root / "backup", serviceGet);
    } else {
      ours = RunQuickBackup(root / "backup", serviceGet);
      reference = RunEngineAlone(root / "engine", engineGet, emulator.PortPath());
    }
    // A failure on either side ends the benchmark, since a ratio needs both.
    if (!ours || !reference) {
      std::fprintf(stderr, "pair %d failed\n", pair + 1);
      return 1;
    }
    std::printf("  pair %d: quick backup %.2f s, engine alone %.2f s, ratio %.3f\n", pair + 1, ours->total,
                reference->total, ours->total / reference->total);
    std::fflush(stdout);
    // Each pair keeps its own ratio; the reported ratio is the median of these, not the ratio of
    // the medians.
    ratios.push_back(ours->total / reference->total);
    quick.push_back(*ours);
    alone.push_back(*reference);
  }
  // Discovery and the emulator are no longer needed once all pairs have run.
  registration.Unregister();
  emulator.Stop();

  std::printf("\n  %-10s %12s %12s %12s %12s %12s\n", "step", "engine", "its transfer", "quick",
              "its transfer", "its conver-");
  std::printf("  %-10s %12s %12s %12s %12s %12s\n", "(medians)", "alone, s", "phase, s", "backup, s", "phase, s",
              "sion, s");
  // Each step's figures are medians across pairs. Every run holds all of its steps, because
  // incomplete runs were rejected above.
  for (size_t i = 0; i < kQuickSteps.size(); ++i) {
    std::vector<double> engineStep, engineTransfer, call, transfer, conversion;
    for (const EngineRun& run : alone) {
      engineStep.push_back(run.steps[i]);
      engineTransfer.push_back(run.transfers[i]);
    }
    for (const QuickRun& run : quick) {
      call.push_back(run.steps[i].call);
      transfer.push_back(run.steps[i].transfer);
      conversion.push_back(run.steps[i].conversion);
    }
    std::printf("  %-10s %12.3f %12.3f %12.3f %12.3f %12.3f\n", StepName(kQuickSteps[i]), Median(engineStep),
                Median(engineTransfer), Median(call), Median(transfer), Median(conversion));
  }
  std::vector<double> quickTotals, aloneTotals;
  for (const QuickRun& run : quick) quickTotals.push_back(run.total);
  for (const EngineRun& run : alone) aloneTotals.push_back(run.total);
  const double ratio = Median(ratios);
  // pairs is at least 1, so ratios is never empty and both iterators are valid.
  const auto [least, most] = std::minmax_element(ratios.begin(), ratios.end());
  std::printf("\n  quick backup, total      %8.2f s   (median of %d; each of its 9 calls includes the engine's\n"
              "  engine alone, total      %8.2f s    %.0f ms open pause, as does each engine-alone call)\n"
              "  ratio quick / engine     %8.3f     (min %.3f, max %.3f; per pair)   aim <= %.1f: %s\n",
              Median(quickTotals), pairs, Median(aloneTotals), kOpenPauseSeconds * 1000, ratio, *least, *most, kAim,
              ratio <= kAim ? "met" : "NOT met");
  // Every call on both sides pays the pause, so kQuickSteps.size() pauses are taken off both
  // totals. For example, with nine steps, medians of 20 s and 18 s and a 0.5 s pause give (20 -
  // 4.5) / (18 - 4.5) = 1.148.
  const double pauses = static_cast<double>(kQuickSteps.size()) * kOpenPauseSeconds;
  std::printf("  ratio without the pauses %8.3f     (%.2f s / %.2f s)\n",
              (Median(quickTotals) - pauses) / (Median(aloneTotals) - pauses), Median(quickTotals) - pauses,
              Median(aloneTotals) - pauses);
  std::error_code ignored;
  // Removes the whole temporary tree and ignores errors; the earlier failure exits leave it in
  // place.
  fs::remove_all(root, ignored);
  return 0;
}
