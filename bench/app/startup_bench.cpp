// Start-up time and idle memory of Tidewell beside a minimal Qt Widgets
// program that shows one empty window.
//
//   startup_bench [--pairs N]
//
// Both programs (found beside this one) run on a private virtual X display
// with private HOME and XDG folders. Start-up is the time from starting the
// process until its top-level window is mapped on the display (Tidewell
// without its splash window); idle memory is the resident set one second
// after that; CPU is the processor time used until the window was mapped,
// steadier than the wall clock on a busy machine. The two programs run in
// interleaved pairs, alternating which goes first, after one uncounted
// warm-up pair; the figures are medians.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

// Upper bound on how long WaitForWindow waits for the matching window. When it runs out, RunOnce
// ends the child and the whole benchmark fails.
constexpr auto kWindowWait = std::chrono::seconds(60);
// How long StartDisplay waits for Xvfb to write its display number to the pipe.
constexpr auto kDisplayWait = std::chrono::seconds(30);
// Pause between the window being shown and the memory reading, so the figure is taken at idle
// rather than mid-start-up.
constexpr auto kSettleTime = std::chrono::seconds(1);
// Grace period after SIGTERM before EndProcess falls back to SIGKILL.
constexpr auto kExitWait = std::chrono::seconds(10);
// Counted pairs, not including the warm-up pair. With an odd count such as 11, Median picks a
// single middle sample rather than averaging two.
constexpr int kDefaultPairs = 11;

// One program under test. The title must equal the window's _NET_WM_NAME exactly for WaitForWindow
// to count the window as shown.
struct Subject {
  std::string label;
  std::filesystem::path program;
  std::vector<std::string> arguments;
  std::string title;  // the window that counts as shown
};

// Figures from one run. Each memory field stays 0 when its line is missing from smaps_rollup.
struct Sample {
  double startMilliseconds = 0;
  double cpuMilliseconds = 0;
  long residentKilobytes = 0;
  long proportionalKilobytes = 0;
};

// Prints the message with the program's prefix and exits with status 1 at once.
[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "startup_bench: %s\n", message.c_str());
  std::exit(1);
}

// Resolves the /proc/self/exe link, so the two subjects are found beside this binary whatever the
// working directory is.
std::filesystem::path OwnFolder() {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) Fail("cannot find my own program file");
  return self.parent_path();
}

// Private HOME and XDG folders, so that no run touches the user's settings.
std::filesystem::path MakePrivateHome() {
  // mkdtemp rewrites the XXXXXX in place, so the pattern must be a mutable buffer; afterwards it
  // holds the created folder's path.
  std::string pattern = (std::filesystem::temp_directory_path() / "tidewell-bench.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) Fail("cannot create a temporary folder");
  const std::filesystem::path root = pattern;
  const std::pair<const char*, const char*> folders[] = {
      {"HOME", "home"},          {"XDG_CONFIG_HOME", "config"}, {"XDG_STATE_HOME", "state"},
      {"XDG_DATA_HOME", "data"}, {"XDG_CACHE_HOME", "cache"},   {"XDG_RUNTIME_DIR", "runtime"},
  };
  // Each folder is created with mode 0700 and exported with setenv, so every child spawned later
  // inherits it, Xvfb included. main calls this before StartDisplay for that reason.
  for (const auto& [variable, name] : folders) {
    const auto path = root / name;
    if (mkdir(path.c_str(), 0700) != 0) Fail("cannot create " + path.string());
    setenv(variable, path.c_str(), 1);
  }
  // Drops the session variables so children cannot reach the user's bus, session manager or
  // Wayland compositor. Qt is forced onto xcb so it draws on the virtual X display.
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  unsetenv("SESSION_MANAGER");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("XAUTHORITY");
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  return root;
}

// argv is built before fork, so the child only needs dup2, open and execv. The strings live in
// `owned`, which fork duplicates into the child.
pid_t Spawn(const std::string& program, const std::vector<std::string>& arguments, int displayFd = -1) {
  std::vector<char*> argv;
  std::vector<std::string> owned = arguments;
  owned.insert(owned.begin(), program);
  for (auto& argument : owned) argv.push_back(argument.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) Fail("fork failed");
  if (pid == 0) {
    // Xvfb is told to write its display number to descriptor 3, so the pipe end is moved there
    // unless it already is. Only StartDisplay passes a displayFd.
    if (displayFd >= 0 && displayFd != 3) {
      dup2(displayFd, 3);
      close(displayFd);
    }
    // Sends the child's stdout and stderr to /dev/null so program output does not mix with the
    // results table; stdin is left alone.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) {
      dup2(devNull, STDOUT_FILENO);
      dup2(devNull, STDERR_FILENO);
    }
    execv(program.c_str(), argv.data());
    // If execv fails, the child exits with 127. The parent then sees the process end, and
    // WaitForWindow returns nullopt.
    _exit(127);
  }
  return pid;
}

// Reaps without blocking. ECHILD also counts as ended, since the pid is already reaped or is no
// child of ours. status is written only when this call did the reaping.
bool HasEnded(pid_t pid, int* status = nullptr) {
  int local = 0;
  const pid_t result = waitpid(pid, &local, WNOHANG);
  if (result == pid && status != nullptr) *status = local;
  return result == pid || (result < 0 && errno == ECHILD);
}

// Sends SIGTERM, polls every 20 ms until kExitWait runs out, then sends SIGKILL and waits
// blocking. Either way the child is reaped when this returns.
void EndProcess(pid_t pid) {
  if (HasEnded(pid)) return;
  kill(pid, SIGTERM);
  const auto deadline = Clock::now() + kExitWait;
  while (Clock::now() < deadline) {
    if (HasEnded(pid)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

// Xvfb chooses a free display itself and names it once it accepts clients.
pid_t StartDisplay() {
  int pipeFds[2];
  // The write end goes to Xvfb as descriptor 3. The parent closes its own copy, so read returns 0
  // if Xvfb exits without writing.
  if (pipe(pipeFds) != 0) Fail("pipe failed");
  const pid_t pid = Spawn("/usr/bin/Xvfb",
                          {"-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                          pipeFds[1]);
  close(pipeFds[1]);
  std::string number;
  const auto deadline = Clock::now() + kDisplayWait;
  // The number may arrive in pieces, so reading goes on until a newline. Each poll gets only the
  // time left before the deadline; a timeout or poll error fails the run.
  while (number.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    pollfd readable{pipeFds[0], POLLIN, 0};
    if (left <= 0 || poll(&readable, 1, static_cast<int>(left)) <= 0) Fail("Xvfb did not start");
    char buffer[16];
    const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
    if (got <= 0) Fail("Xvfb did not start (is the xvfb package installed?)");
    number.append(buffer, static_cast<size_t>(got));
  }
  close(pipeFds[0]);
  // Keeps only the digits before the newline, e.g. "1\n" becomes DISPLAY=":1". The watcher and
  // every later child inherit that value.
  number.erase(number.find('\n'));
  setenv("DISPLAY", (":" + number).c_str(), 1);
  return pid;
}

class DisplayWatcher {
 public:
  // xcb_connect(nullptr) reads DISPLAY, so this must be built after StartDisplay. The substructure
  // mask on the root delivers a map event for each top-level window.
  DisplayWatcher() : m_connection(xcb_connect(nullptr, nullptr)) {
    if (xcb_connection_has_error(m_connection) != 0) Fail("cannot connect to the virtual display");
    m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    m_pidAtom = Atom("_NET_WM_PID");
    m_nameAtom = Atom("_NET_WM_NAME");
    m_utf8Atom = Atom("UTF8_STRING");
    xcb_flush(m_connection);
  }
  // Owns the connection, so copying is disabled.
  ~DisplayWatcher() { xcb_disconnect(m_connection); }
  DisplayWatcher(const DisplayWatcher&) = delete;
  DisplayWatcher& operator=(const DisplayWatcher&) = delete;

  // Waits until process pid maps a top-level window titled title.
  std::optional<Clock::time_point> WaitForWindow(pid_t pid, const std::string& title) {
    // Each pass drains the queued events, checks the connection, checks whether the child has
    // died, then waits up to 50 ms on the socket. A child that exits without mapping a window is
    // therefore noticed quickly.
    const auto deadline = Clock::now() + kWindowWait;
    const int fd = xcb_get_file_descriptor(m_connection);
    while (Clock::now() < deadline) {
      while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&free)> owned(event, &free);
        // The high bit of response_type marks events sent with SendEvent; masking it matches those
        // as well.
        if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
        const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
        // The window must carry both this pid and the exact title, so windows of other processes,
        // and this process's windows with other titles, are skipped.
        if (WindowPid(map->window) == pid && WindowTitle(map->window) == title) return Clock::now();
      }
      if (xcb_connection_has_error(m_connection) != 0) Fail("lost the virtual display");
      // The child exited before showing the window; RunOnce then fails.
      if (HasEnded(pid)) return std::nullopt;
      pollfd readable{fd, POLLIN, 0};
      poll(&readable, 1, 50);
    }
    return std::nullopt;
  }

 private:
  // A blocking round trip to the server; yields NONE when no reply comes back.
  xcb_atom_t Atom(const char* name) {
    const auto cookie = xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&free)> reply(
        xcb_intern_atom_reply(m_connection, cookie, nullptr), &free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
  }

  std::string Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
    // Asks for up to 1,024 32-bit units from offset 0. It returns empty when there is no reply or
    // the stored type differs, e.g. when the property is absent.
    const auto cookie = xcb_get_property(m_connection, 0, window, property, type, 0, 1024);
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&free)> reply(
        xcb_get_property_reply(m_connection, cookie, nullptr), &free);
    if (!reply || reply->type != type) return {};
    const auto length = static_cast<size_t>(xcb_get_property_value_length(reply.get()));
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
  }

  pid_t WindowPid(xcb_window_t window) {
    const std::string value = Property(window, m_pidAtom, XCB_ATOM_CARDINAL);
    uint32_t pid = 0;
    // _NET_WM_PID must be exactly one 32-bit value. Anything else gives -1, which never equals a
    // spawned pid.
    if (value.size() != sizeof pid) return -1;
    std::memcpy(&pid, value.data(), sizeof pid);
    return static_cast<pid_t>(pid);
  }

  std::string WindowTitle(xcb_window_t window) { return Property(window, m_nameAtom, m_utf8Atom); }

  xcb_connection_t* m_connection;
  xcb_window_t m_root = 0;
  xcb_atom_t m_pidAtom = XCB_ATOM_NONE;
  xcb_atom_t m_nameAtom = XCB_ATOM_NONE;
  xcb_atom_t m_utf8Atom = XCB_ATOM_NONE;
};

// CPU time the process's live threads have used so far: on a loaded machine
// this moves far less than the wall-clock start-up time.
double CpuMilliseconds(pid_t pid) {
  // The first field of each thread's schedstat is its on-CPU time in nanoseconds. These are summed
  // and then divided by 1e6. If the task folder cannot be listed, the result is 0.
  double nanoseconds = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double onCpu = 0;
    if (schedstat >> onCpu) nanoseconds += onCpu;
  }
  return nanoseconds / 1e6;
}

// "Rss:" and "Pss:" of the whole process, in kB.
void ReadMemory(pid_t pid, Sample& sample) {
  // Lines look like "Rss:  51200 kB", and the name token keeps its colon. Other lines are ignored,
  // and an unreadable file leaves both fields at 0.
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  while (std::getline(rollup, line)) {
    std::istringstream fields(line);
    std::string name;
    long kilobytes = 0;
    fields >> name >> kilobytes;
    if (name == "Rss:") sample.residentKilobytes = kilobytes;
    if (name == "Pss:") sample.proportionalKilobytes = kilobytes;
  }
}

Sample RunOnce(DisplayWatcher& display, const Subject& subject) {
  Sample sample;
  // Timing starts before fork, so the cost of fork and exec is part of the start-up figure.
  const auto started = Clock::now();
  const pid_t pid = Spawn(subject.program.string(), subject.arguments);
  const auto shown = display.WaitForWindow(pid, subject.title);
  if (!shown) {
    EndProcess(pid);
    Fail(subject.label + " showed no window titled \"" + subject.title + "\"");
  }
  sample.startMilliseconds = Milliseconds(*shown - started).count();
  // CPU is read as soon as the window is matched, before the settle pause adds idle time.
  sample.cpuMilliseconds = CpuMilliseconds(pid);
  std::this_thread::sleep_for(kSettleTime);
  ReadMemory(pid, sample);
  EndProcess(pid);
  return sample;
}

// Takes a copy so it can sort. For example, {3,1,2} gives 2, and {4,1,3,2} gives (2+3)/2 = 2.5.
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct Summary {
  double startMilliseconds;
  double cpuMilliseconds;
  double residentMegabytes;
  double proportionalMegabytes;
};

Summary Summarise(const std::vector<Sample>& samples) {
  std::vector<double> start;
  std::vector<double> cpu;
  std::vector<double> resident;
  std::vector<double> proportional;
  for (const Sample& sample : samples) {
    start.push_back(sample.startMilliseconds);
    cpu.push_back(sample.cpuMilliseconds);
    // Kilobytes are divided by 1024 to give MiB, e.g. 51200 kB becomes 50.0.
    resident.push_back(static_cast<double>(sample.residentKilobytes) / 1024.0);
    proportional.push_back(static_cast<double>(sample.proportionalKilobytes) / 1024.0);
  }
  return {Median(start), Median(cpu), Median(resident), Median(proportional)};
}

// Only the exact form "--pairs N" is accepted. atoi gives 0 for text that is not a number, and the
// range check rejects it. No arguments means the default; anything else prints the usage and
// fails.
int ParsePairs(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--pairs") == 0) {
    const int pairs = std::atoi(argv[2]);
    if (pairs >= 1 && pairs <= 1000) return pairs;
  }
  if (argc != 1) Fail("usage: startup_bench [--pairs N]  (N from 1 to 1000)");
  return kDefaultPairs;
}

}  // namespace

int main(int argc, char** argv) {
  const int pairs = ParsePairs(argc, argv);
  const auto folder = OwnFolder();
  // Index 0 is the reference and index 1 is Tidewell; the samples, the summaries and the ratio
  // line all rely on this order.
  const Subject subjects[2] = {
      {"minimal Qt window", folder / "minimal_qt_window", {}, "Minimal Qt window"},
      {"Tidewell", folder / "Tidewell", {"--skip-splash"}, "Orrin PC File Transfer"},
  };
  // Both programs are checked before any folder or display is created.
  for (const Subject& subject : subjects) {
    if (access(subject.program.c_str(), X_OK) != 0) Fail("missing " + subject.program.string());
  }
  const auto home = MakePrivateHome();
  const pid_t server = StartDisplay();
  std::vector<Sample> samples[2];
  {
    // Scoped so the X connection is closed before the Xvfb server is ended below.
    DisplayWatcher display;
    std::printf("Start-up to the window shown, and memory 1 s later: %d interleaved pairs (+1 warm-up)\n", pairs);
    // Runs pairs + 1 times, because pair 0 is the warm-up that the check at the push_back
    // discards.
    for (int pair = 0; pair <= pairs; ++pair) {
      // Alternate which program goes first, so neither always runs on a warmer cache.
      for (int turn = 0; turn < 2; ++turn) {
        // Pair 0 runs 0 then 1, pair 1 runs 1 then 0, pair 2 runs 0 then 1 again, and so on.
        const int which = (pair + turn) % 2;
        const Sample sample = RunOnce(display, subjects[which]);
        if (pair > 0) samples[which].push_back(sample);
      }
    }
  }
  // Ends Xvfb, then removes the private folders; a failure to remove is ignored.
  EndProcess(server);
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);

  const Summary reference = Summarise(samples[0]);
  const Summary program = Summarise(samples[1]);
  std::printf("%-20s %12s %12s %12s %12s\n", "", "start (ms)", "CPU (ms)", "RSS (MiB)", "PSS (MiB)");
  for (int which = 0; which < 2; ++which) {
    const Summary& summary = which == 0 ? reference : program;
    std::printf("%-20s %12.1f %12.1f %12.1f %12.1f\n", subjects[which].label.c_str(), summary.startMilliseconds,
                summary.cpuMilliseconds, summary.residentMegabytes, summary.proportionalMegabytes);
  }
  // Each column divides Tidewell's median by the minimal window's, so 2.00x means twice the
  // reference.
  std::printf("%-20s %11.2fx %11.2fx %11.2fx %11.2fx\n", "Tidewell / minimal",
              program.startMilliseconds / reference.startMilliseconds,
              program.cpuMilliseconds / reference.cpuMilliseconds,
              program.residentMegabytes / reference.residentMegabytes,
              program.proportionalMegabytes / reference.proportionalMegabytes);
  return 0;
}
