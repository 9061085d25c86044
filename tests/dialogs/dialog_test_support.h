// What the dialog tests share: message boxes and choosers answered by
// script and recorded, exact-length paths, and the program state.
#pragma once

#include <QApplication>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <deque>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/services/dialogs/file_choosers.h"
#include "app/services/dialogs/message_box.h"
#include "app/workflows/app_state.h"
#include "app/workflows/window_kind.h"
#include "app/services/app_log.h"
#include "platform/notice_window.h"
#include "platform/settings_store.h"

namespace tidewell::test {

using app::MessageAnswer;
using app::MessageButtons;
using app::MessageIcon;

struct ShownMessage {
  QString text;
  QString caption;
  MessageIcon icon;
  MessageButtons buttons;
};

// Records every message box and answers from a script (Ok once it runs out).
class MessageScript {
 public:
  MessageScript() {
    m_previous = app::SetMessagePresenter([this](const app::MessageRequest& request) {
      shown.push_back({request.text, request.caption, request.icon, request.buttons});
      if (answers.empty()) return MessageAnswer::Ok;
      const MessageAnswer answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  ~MessageScript() { app::SetMessagePresenter(m_previous); }
  MessageScript(const MessageScript&) = delete;
  MessageScript& operator=(const MessageScript&) = delete;

  std::vector<ShownMessage> shown;
  std::deque<MessageAnswer> answers;

 private:
  app::MessagePresenter m_previous;
};

// Answers the file-open chooser with a fixed list (or a cancel) and keeps the requests.
class OpenFilesScript {
 public:
  OpenFilesScript() {
    m_previous = app::SetOpenFilesChooser([this](const app::OpenFilesRequest& request) {
      requests.push_back(request);
      return answer;
    });
  }
  ~OpenFilesScript() { app::SetOpenFilesChooser(m_previous); }
  OpenFilesScript(const OpenFilesScript&) = delete;
  OpenFilesScript& operator=(const OpenFilesScript&) = delete;

  void Choose(const QStringList& paths, const QString& folder = {}) {
    answer.accepted = true;
    answer.paths = paths;
    answer.folder = folder;
  }

  app::OpenFilesAnswer answer;
  std::vector<app::OpenFilesRequest> requests;

 private:
  app::OpenFilesChooser m_previous;
};

class FolderScript {
 public:
  FolderScript() {
    m_previous = app::SetFolderChooser([this](const app::FolderRequest& request) {
      requests.push_back(request);
      return answer;
    });
  }
  ~FolderScript() { app::SetFolderChooser(m_previous); }
  FolderScript(const FolderScript&) = delete;
  FolderScript& operator=(const FolderScript&) = delete;

  void Choose(const std::string& folder) {
    answer.status = app::FolderStatus::Chosen;
    answer.folder = QString::fromStdString(folder);
  }

  app::FolderAnswer answer;
  std::vector<app::FolderRequest> requests;

 private:
  app::FolderChooser m_previous;
};

// The main window as the dialogs see it: records what they post and can
// react the way the main window would (for example by ending a dialog).
class PostedNotices {
 public:
  struct Notice {
    unsigned int message;
    uintptr_t wParam;
    intptr_t lParam;
    bool operator==(const Notice&) const = default;
  };

  NoticeWindow* Window() { return &m_sink.window; }

  std::vector<Notice> notices;
  std::function<void(const Notice&)> onPost;

 private:
  struct Sink {
    NoticeWindow window;
    PostedNotices* owner;
  };
  static void Post(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam) {
    PostedNotices& self = *reinterpret_cast<Sink*>(window)->owner;
    self.notices.push_back({message, wParam, lParam});
    if (self.onPost) self.onPost(self.notices.back());
  }
  static intptr_t Send(NoticeWindow* window, unsigned int message, uintptr_t wParam, intptr_t lParam) {
    Post(window, message, wParam, lParam);
    return 0;
  }
  Sink m_sink{{&PostedNotices::Post, &PostedNotices::Send}, this};
};

// Switches every log level on into a file in folder for as long as it lives
// and hands the records back without their time stamps, e.g.
// Debug,U,CAllDown,OnOK,"path=/x". Construct it before the dialog under test.
class LogCapture {
 public:
  explicit LogCapture(const std::filesystem::path& folder) : m_path(folder / "capture.csv") {
    const SettingsStore store(SettingsRoot::CurrentUser, folder / "capture.reg", true);
    SettingsKey key;
    key.OpenOrCreate(store, kLogSettingsKey);
    key.WriteString("FilePath", m_path.string());
    for (const char* level : {"Error", "Warning", "Information", "Debug"}) key.WriteNumber(level, 1);
    LogSetup setup{store, folder, [] { return LogTime{2026, 1, 2, 3, 4, 5, 6}; }, std::chrono::milliseconds(15000)};
    initialized = CAppLog::GetInstance().Initialize(m_window.Window(), setup) == 0;
  }
  ~LogCapture() { CAppLog::Release(); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList Records() const {
    constexpr qsizetype kStampLength = sizeof("2026/01/02,03:04:05,006,") - 1;
    QStringList records;
    std::ifstream in(m_path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      records << QString::fromStdString(line).mid(kStampLength);
    }
    return records;
  }

  // The expected records in this order, others allowed between; empty when
  // all are there, else the first one missing.
  QString Missing(const QStringList& expected) const {
    const QStringList records = Records();
    qsizetype at = 0;
    for (const QString& wanted : expected) {
      at = records.indexOf(wanted, at);
      if (at < 0) return wanted + "\nin:\n" + records.join('\n');
      ++at;
    }
    return {};
  }

  bool initialized = false;

 private:
  std::filesystem::path m_path;
  PostedNotices m_window;
};

// One record as LogCapture returns it.
inline QString LogRecord(const QString& level, const QString& className, const QString& function,
                         const QString& message) {
  return QStringLiteral("%1,U,%2,%3,\"%4\"").arg(level, className, function, message);
}

// base + "/" + a name of 'x's, the whole exactly `bytes` long (base must be shorter).
inline std::string PathOfBytes(const std::string& base, size_t bytes, const std::string& suffix = {}) {
  return base + "/" + std::string(bytes - base.size() - 1 - suffix.size(), 'x') + suffix;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// The visible top-level button with this text, or nullptr.
template <typename Widget>
QPushButton* ButtonOf(Widget& widget, const QString& text) {
  for (QPushButton* button : widget.template findChildren<QPushButton*>()) {
    if (button->text() == text) return button;
  }
  return nullptr;
}

}  // namespace tidewell::test
