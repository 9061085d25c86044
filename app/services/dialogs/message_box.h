// The one way the program shows a message box. Every dialog and the main
// window call ShowMessage; the presenter behind it is replaceable so that
// tests record what the user would have seen and answer without a real modal
// box.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace tidewell::app {

enum class MessageIcon { Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel };
enum class MessageAnswer { Ok, Cancel };

struct MessageRequest {
  QWidget* parent = nullptr;
  QString text;
  QString caption;
  MessageIcon icon = MessageIcon::Error;
  MessageButtons buttons = MessageButtons::Ok;
  MessageAnswer defaultButton = MessageAnswer::Ok;
};

// Shows the box and returns the button pressed. A box with only OK returns
// Ok; closing a box with Escape or its Close command returns Cancel when it
// has a Cancel button.
using MessagePresenter = std::function<MessageAnswer(const MessageRequest&)>;

MessageAnswer ShowMessage(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons = MessageButtons::Ok,
                          MessageAnswer defaultButton = MessageAnswer::Ok);

// Installs presenter and returns the one it replaces; an empty presenter
// restores the real modal QMessageBox.
MessagePresenter SetMessagePresenter(MessagePresenter presenter);

// The real presenter: a modal QMessageBox.
MessageAnswer PresentWithMessageBox(const MessageRequest& request);

}  // namespace tidewell::app
