// Pieces the GUI tests share: a private desktop session (XDG folders, home),
// the message boxes the user would have seen, answers for modal dialogs as
// they come up, a stand-in service, and the main window set up as the
// program sets it up.
#pragma once

#include <QDialog>
#include <QString>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/brisk_dlg.h"
#include "app/service_binding.h"
#include "app/services/dialogs/message_box.h"
#include "app/workflows/app_state.h"
#include "emulator/handset_emulator.h"
#include "emulator/handset_registration.h"
#include "tests/support/temp_folder.h"

namespace tidewell::app::testing {

namespace fs = std::filesystem;

// Points XDG_RUNTIME_DIR, XDG_CONFIG_HOME, XDG_STATE_HOME and HOME into a
// fresh folder for the object's life.
class PrivateSession {
 public:
  PrivateSession();
  ~PrivateSession();
  PrivateSession(const PrivateSession&) = delete;
  PrivateSession& operator=(const PrivateSession&) = delete;

  const fs::path& Root() const { return root_.Path(); }
  fs::path Runtime() const { return Root() / "runtime"; }
  fs::path Home() const { return Root() / "home"; }
  // A new empty folder under the home folder.
  fs::path NewFolder(const std::string& name) const;

 private:
  struct Saved {
    const char* name;
    bool had;
    std::string value;
  };
  test::TempFolder root_;
  std::vector<Saved> saved_;
};

struct ShownMessage {
  QString text;
  QString caption;
  MessageIcon icon = MessageIcon::Error;
};

// Records every message box instead of showing it; answers OK unless told
// otherwise. onShow runs while the box would be up.
class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  const std::vector<ShownMessage>& Shown() const { return shown_; }
  std::function<void(const ShownMessage&)> onShow;
  MessageAnswer answer = MessageAnswer::Ok;

 private:
  std::vector<ShownMessage> shown_;
  MessagePresenter previous_;
};

// Acts on modal dialogs as they come up, one step after the other. A step
// looks at the active modal widget and returns true once it has done its part.
class ModalScript : public QObject {
 public:
  using Step = std::function<bool(QWidget* modal)>;
  ModalScript();
  void Then(Step step);
  // A step for the next modal dialog of type Dialog.
  template <typename Dialog>
  void When(std::function<void(Dialog*)> action) {
    Then([action](QWidget* modal) {
      auto* dialog = qobject_cast<Dialog*>(modal);
      if (dialog == nullptr || !dialog->isVisible()) return false;
      action(dialog);
      return true;
    });
  }
  bool Done() const { return steps_.empty(); }
  size_t Remaining() const { return steps_.size(); }

 private:
  void Poll();
  std::deque<Step> steps_;
  QTimer timer_;
  bool busy_ = false;
};

// The operation dialog's answer: the radio with this text (base id), and the
// second folder choice when secondFolder is set.
void ChooseOperation(QDialog* dialog, int choiceString, bool secondFolder = false);

// The main window as the program builds it, over a state the test fills.
class WindowUnderTest {
 public:
  explicit WindowUnderTest(AppState& state);
  ~WindowUnderTest();
  CBriskDlg& Window() { return *window_; }
  CBriskDlg* operator->() { return window_.get(); }

 private:
  std::unique_ptr<CBriskDlg> window_;
};

// A stand-in for the service's entry points: returns a chosen code and error.
struct FakeService {
  static void Install(AppState& state, int result, int error);
  // A call that runs until AbortIF, then returns RS_ERR_ABORT; it posts nothing
  // meanwhile, like a handset that went silent.
  static void InstallBlocking(AppState& state);
  static bool IsInCall();
  // A receive-selected call that hands over the title list (0x720) without
  // writing one, then ends with RS_ERR_ABORT when aborted, else RS_NORMAL.
  static void InstallEmptyList(AppState& state);
  static int Calls();
  static int Aborts();
};

// The handset emulator over a store with the media folders, registered where
// the service looks for virtual handsets.
class EmulatedHandset {
 public:
  static constexpr const char* kMediaStores[] = {"telecom/pn_vi", "telecom/pn_au", "telecom/pn_im", "telecom/pn_vo",
                                                 "telecom/pn_mi", "telecom/pn_vc", "telecom/pn_ic"};

  explicit EmulatedHandset(const fs::path& store);
  ~EmulatedHandset();
  EmulatedHandset(const EmulatedHandset&) = delete;
  EmulatedHandset& operator=(const EmulatedHandset&) = delete;

  void Put(const std::string& relative, const std::string& bytes) const;
  const fs::path& Store() const { return store_; }
  void GoSilentAtFirstGet();
  // Every GET packet waits this long before its answer, so a long transfer
  // stays in progress.
  void AnswerEveryGetAfter(uint32_t delayMilliseconds);
  // The cable is pulled: the engine's next read fails at once.
  void Unplug() { emulator_.Stop(); }
  bool HasSeenGet() const;

 private:
  void SetFaults(std::vector<emulator::FaultRule> faults);

  fs::path store_;
  emulator::EmulatorConfig config_;
  emulator::HandsetEmulator emulator_;
  emulator::HandsetRegistration registration_;
};

// A private session with the emulated handset, the real service bound and
// the main window shown, and every message box recorded.
struct EmulatedRun {
  PrivateSession session;
  EmulatedHandset handset{session.Root() / "store"};
  AppState state;
  CServiceBinding service;
  std::unique_ptr<WindowUnderTest> window;
  MessageRecorder messages;

  EmulatedRun();
  ~EmulatedRun();
  EmulatedRun(const EmulatedRun&) = delete;
  EmulatedRun& operator=(const EmulatedRun&) = delete;

  CBriskDlg& Window() { return window->Window(); }
  QStringList Texts() const;
};

std::string TextOf(int base);
QString QTextOf(int base);

}  // namespace tidewell::app::testing
