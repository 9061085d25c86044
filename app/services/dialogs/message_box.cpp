#include "app/services/dialogs/message_box.h"

#include <QMessageBox>
#include <QPushButton>
#include <utility>

namespace tidewell::app {
namespace {

MessagePresenter& CurrentPresenter() {
  static MessagePresenter presenter;
  return presenter;
}

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
    case MessageIcon::Error: return QMessageBox::Critical;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

MessageAnswer PresentWithMessageBox(const MessageRequest& request) {
  QMessageBox box(ToQtIcon(request.icon), request.caption, request.text, QMessageBox::NoButton, request.parent);
  QPushButton* ok = box.addButton(QMessageBox::Ok);
  QPushButton* cancel = nullptr;
  if (request.buttons == MessageButtons::OkCancel) {
    cancel = box.addButton(QMessageBox::Cancel);
    box.setEscapeButton(cancel);
  } else {
    box.setEscapeButton(ok);
  }
  box.setDefaultButton(request.defaultButton == MessageAnswer::Cancel && cancel ? cancel : ok);
  box.exec();
  return cancel && box.clickedButton() != ok ? MessageAnswer::Cancel : MessageAnswer::Ok;
}

MessageAnswer ShowMessage(QWidget* parent, const QString& text, const QString& caption, MessageIcon icon,
                          MessageButtons buttons, MessageAnswer defaultButton) {
  const MessageRequest request{parent, text, caption, icon, buttons, defaultButton};
  const MessagePresenter& presenter = CurrentPresenter();
  return presenter ? presenter(request) : PresentWithMessageBox(request);
}

MessagePresenter SetMessagePresenter(MessagePresenter presenter) {
  return std::exchange(CurrentPresenter(), std::move(presenter));
}

}  // namespace tidewell::app
