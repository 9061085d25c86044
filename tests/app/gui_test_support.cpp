/*
 * Gives the GUI tests a private environment, recorded message boxes, scripted modal answers, fake
 * service entry points and an emulated handset, each undone by its destructor. PrivateSession
 * points environment variables into a temporary folder and restores the saved values when it is
 * destroyed. MessageRecorder and the FakeService functions replace global hooks: the message
 * presenter, and the function pointers held in AppState. The fake functions share file-level
 * atomics and one mutex with the counters the tests read. EmulatedRun composes the pieces so the
 * handset and service binding exist before the window is built, and the window is destroyed before
 * the service is unbound.
 */
#include "tests/app/gui_test_support.h"

#include <QApplication>
#include <QRadioButton>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

#include "app/services/app_log.h"
#include "app/workflows/port_hint_probe.h"
#include "app/workflows/string_table.h"
#include "platform/status_messages.h"
#include "platform/transfer_codes.h"
#include "tests/support/file_bytes.h"

namespace tidewell::app::testing {

namespace {
constexpr int kPollMilliseconds = 5;
}

// Each variable's old value is recorded before it is overwritten so the destructor can put it
// back; its folder is created before the variable points at it, so the program never sees a
// missing path.
PrivateSession::PrivateSession() : root_("tidewell-gui") {
  const std::pair<const char*, fs::path> variables[] = {
      {"XDG_RUNTIME_DIR", Runtime()},
      {"XDG_CONFIG_HOME", Root() / "config"},
      {"XDG_STATE_HOME", Root() / "state"},
      {"HOME", Home()},
      // Empty device trees, so that no port of the machine running the tests
      // adds a hint line to the messages the tests compare.
      {kSysfsRootVariable, Root() / "sys"},
      {kDeviceRootVariable, Root() / "dev"},
      {kProcRootVariable, Root() / "proc"},
  };
  for (const auto& [name, path] : variables) {
    const char* old = std::getenv(name);
    // had separates an unset variable from one set to an empty string, which the destructor
    // restores differently.
    saved_.push_back({name, old != nullptr, old != nullptr ? old : ""});
    fs::create_directories(path);
    setenv(name, path.c_str(), 1);
  }
  // The XDG base directory rules ask for a runtime folder only its owner can reach; replace drops
  // any other permission bits the folder was created with.
  fs::permissions(Runtime(), fs::perms::owner_all, fs::perm_options::replace);
}

// Variables that did not exist before are removed rather than set to an empty string.
PrivateSession::~PrivateSession() {
  for (const Saved& saved : saved_) {
    if (saved.had) {
      setenv(saved.name, saved.value.c_str(), 1);
    } else {
      unsetenv(saved.name);
    }
  }
}

// create_directories does not fail on an existing folder, so calling this twice with one name
// returns the same folder with its contents.
fs::path PrivateSession::NewFolder(const std::string& name) const {
  const fs::path folder = Home() / name;
  fs::create_directories(folder);
  return folder;
}

MessageRecorder::MessageRecorder() {
  // The lambda captures this, so the recorder must live as long as it is installed; the destructor
  // puts back the presenter it replaced.
  previous_ = SetMessagePresenter([this](const MessageRequest& request) {
    ShownMessage message{request.text, request.caption, request.icon};
    shown_.push_back(message);
    // onShow runs after the message is stored, so Shown() already includes it inside the callback.
    if (onShow) onShow(message);
    // An OK-only box is answered Ok whatever answer holds; for example, with answer set to Cancel,
    // an OK-only box still gets Ok, and any other box gets Cancel.
    return request.buttons == MessageButtons::Ok ? MessageAnswer::Ok : answer;
  });
}

MessageRecorder::~MessageRecorder() { SetMessagePresenter(previous_); }

ModalScript::ModalScript() {
  // The timer keeps firing inside nested event loops, such as a modal dialog's exec, which is how
  // steps reach dialogs that block the caller.
  timer_.setInterval(kPollMilliseconds);
  connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
  timer_.start();
}

void ModalScript::Then(Step step) { steps_.push_back(std::move(step)); }

void ModalScript::Poll() {
  // A step may open a nested event loop (a dialog it accepts); do not re-enter.
  if (busy_ || steps_.empty()) return;
  busy_ = true;
  QWidget* modal = QApplication::activeModalWidget();
  // The step is copied because the step may call Then, and push_back on the deque would invalidate
  // a reference to the front element.
  Step step = steps_.front();
  // A step that returns false stays at the front and is retried on the next tick.
  if (step(modal)) steps_.pop_front();
  busy_ = false;
}

// Radios are matched by their exact text in English. If none matches, nothing is checked, but the
// dialog is still accepted.
void ChooseOperation(QDialog* dialog, int choiceString, bool secondFolder) {
  const QList<QRadioButton*> radios = dialog->findChildren<QRadioButton*>();
  for (QRadioButton* radio : radios) {
    if (radio->text() == QTextOf(choiceString)) radio->setChecked(true);
  }
  if (secondFolder) {
    for (QRadioButton* radio : radios) {
      const QString text = radio->text();
      if (text == QTextOf(264) || text == QTextOf(266)) radio->setChecked(true);
    }
  }
  dialog->accept();
}

WindowUnderTest::WindowUnderTest(AppState& state)
    : window_(std::make_unique<CBriskDlg>(state, QStringLiteral("Product"), QStringLiteral("Notice"))) {
  window_->Initialize();
  window_->show();
}

WindowUnderTest::~WindowUnderTest() {
  // The window is reset explicitly so it is destroyed before the log is released; a member
  // destroyed by default would be destroyed only after this body runs.
  window_.reset();
  CAppLog::Release();
}

namespace {
// These values are atomic because the test thread reads them while a fake call can be running
// elsewhere, as the blocking wait in BlockingGet shows.
std::atomic<int> g_result{0};
std::atomic<int> g_error{0};
std::atomic<int> g_calls{0};
std::atomic<int> g_aborts{0};

// The caller must pass a non-null lastError; the configured error is written there.
int FakeGet(NoticeWindow*, const char*, int, const char*, int, const char*, int* lastError, int) {
  ++g_calls;
  *lastError = g_error;
  return g_result;
}
int FakePut(NoticeWindow*, const char*, int, const char*, int, const char*, int* lastError) {
  ++g_calls;
  *lastError = g_error;
  return g_result;
}
std::mutex g_mutex;
std::condition_variable g_aborted;
std::atomic<bool> g_inCall{false};
// Bounds the stand-in's wait should nobody ever abort it.
constexpr std::chrono::seconds kLongestCall{120};

int FakeAbort() {
  {
    // The count is raised under the mutex, so BlockingGet cannot check its predicate between this
    // increment and the notify and then miss the wakeup.
    std::lock_guard lock(g_mutex);
    ++g_aborts;
  }
  g_aborted.notify_all();
  return 0;
}

int BlockingGet(NoticeWindow*, const char*, int, const char*, int, const char*, int* lastError, int) {
  ++g_calls;
  *lastError = 0;
  // g_inCall is set before the wait, so IsInCall turns true once the call has been entered.
  g_inCall = true;
  std::unique_lock lock(g_mutex);
  g_aborted.wait_for(lock, kLongestCall, [] { return g_aborts > 0; });
  g_inCall = false;
  // RS_ERR_ABORT is returned even when the wait ends at kLongestCall without any abort.
  return RS_ERR_ABORT;
}
int EmptyListGet(NoticeWindow* window, const char*, int, const char*, int, const char*, int* lastError, int) {
  ++g_calls;
  *lastError = 0;
  // send delivers the notice before the abort count is checked, so the window has already handled
  // the list when the call returns.
  window->send(window, WM_STATUSNOTICE_FILELIST, 0, 100);
  std::lock_guard lock(g_mutex);
  return g_aborts > 0 ? RS_ERR_ABORT : RS_NORMAL;
}
}  // namespace

void FakeService::InstallEmptyList(AppState& state) {
  Install(state, RS_NORMAL, 0);
  // Install sets every pointer and resets the counters first; the get pointer is then replaced, so
  // this order must stay.
  state.lpGetObjectIF = &EmptyListGet;
}

void FakeService::InstallBlocking(AppState& state) {
  Install(state, RS_ERR_ABORT, 0);
  state.lpGetObjectIF = &BlockingGet;
}
bool FakeService::IsInCall() { return g_inCall; }

void FakeService::Install(AppState& state, int result, int error) {
  // The counters start from zero on each install, so Calls() and Aborts() count only the calls of
  // the current test.
  g_result = result;
  g_error = error;
  g_calls = 0;
  g_aborts = 0;
  state.lpGetObjectIF = &FakeGet;
  state.lpPutObjectIF = &FakePut;
  state.lpAbortIF = &FakeAbort;
}
int FakeService::Calls() { return g_calls; }
int FakeService::Aborts() { return g_aborts; }

std::string TextOf(int base) { return LoadText(base, kEnglish); }
QString QTextOf(int base) { return QString::fromStdString(TextOf(base)); }

EmulatedHandset::EmulatedHandset(const fs::path& store) : store_(store) {
  // The media folders exist before Start, and config_ is kept as a member so SetFaults can send
  // the whole configuration again.
  for (const char* folder : kMediaStores) fs::create_directories(store_ / folder);
  config_.store = store_;
  emulator_.SetConfig(config_);
  if (!emulator_.Start()) qFatal("emulator: %s", emulator_.LastError().c_str());
  std::string error;
  if (!registration_.Register(emulator::HandsetRegistration::DefaultFolder(), "emulator", emulator_.PortPath(),
                              error)) {
    qFatal("registration: %s", error.c_str());
  }
}

EmulatedHandset::~EmulatedHandset() {
  // The handset is unregistered before the emulator stops.
  registration_.Unregister();
  emulator_.Stop();
}

void EmulatedHandset::Put(const std::string& relative, const std::string& bytes) const {
  tidewell::test::WriteBytes(store_ / relative, bytes);
}

void EmulatedHandset::GoSilentAtFirstGet() {
  // SetFaults replaces the fault list; it does not add to it, so this undoes any earlier rule.
  SetFaults({emulator::FaultRule{emulator::RequestKind::Get, 1, emulator::FaultKind::Silence}});
}

void EmulatedHandset::AnswerEveryGetAfter(uint32_t delayMilliseconds) {
  SetFaults({emulator::FaultRule{emulator::RequestKind::Get, 0, emulator::FaultKind::Delay, 0, delayMilliseconds}});
}

bool EmulatedHandset::HasSeenGet() const {
  for (const auto& request : emulator_.Requests()) {
    // The opcode is masked with 0x7F because OBEX marks a final packet with the high bit; both a
    // final GET and a non-final GET count.
    if ((request.opcode & 0x7F) == emulator::obex::kOpGet) return true;
  }
  return false;
}

void EmulatedHandset::SetFaults(std::vector<emulator::FaultRule> faults) {
  config_.faults = std::move(faults);
  emulator_.SetConfig(config_);
}

// Members are built in declaration order, so the recorder is installed before the window exists
// and records the messages the window shows at startup.
EmulatedRun::EmulatedRun() {
  if (!service.Bind(state)) qFatal("service: %s", service.ErrorText().c_str());
  window = std::make_unique<WindowUnderTest>(state);
}

EmulatedRun::~EmulatedRun() {
  window.reset();
  service.Unbind(state);
}

QStringList EmulatedRun::Texts() const {
  QStringList texts;
  for (const ShownMessage& message : messages.Shown()) texts << message.text;
  return texts;
}

}  // namespace tidewell::app::testing
