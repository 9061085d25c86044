#include "app/services/dialogs/message_box.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>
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

// What a window manager's title bar holds besides the caption: the window
// icon, the minimise, maximise and close buttons, and the gaps between them.
constexpr int kTitleBarExtras = 120;

// A message box is as wide as its text; under a short text a longer caption
// would be cut off in the title bar. A spacer as wide as the title bar needs
// keeps the caption whole.
void KeepCaptionWhole(QMessageBox& box, const QString& caption) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (grid == nullptr) return;
  QFont titleFont = box.font();
  titleFont.setBold(true);
  const int width = QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleBarExtras;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                grid->columnCount());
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
  KeepCaptionWhole(box, request.caption);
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
