/*
 * Builds the Help menu's version dialog. A white framed field holds the program badge beside the
 * product and notice lines, and a default OK button accepts the dialog. The size is fixed at
 * construction, and the getters read back the two label texts.
 */
#include "app/services/dialogs/version_dlg.h"
#include "app/services/dialogs/modal_loop.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/dialogs/dialog_text.h"
#include "app/services/dialogs/program_badge.h"

namespace tidewell::app {
namespace {

constexpr int kTitleId = 201;
constexpr int kOkId = 204;

}  // namespace

CVersionDlg::CVersionDlg(const AppState& state, const QString& productLine, const QString& noticeLine,
                         QWidget* parent)
    : QDialog(parent) {
  setWindowTitle(DialogText(state, kTitleId));
  auto* field = new QFrame(this);
  field->setFrameShape(QFrame::StyledPanel);
  field->setAutoFillBackground(true);
  // The white palette only shows because the frame fills its own background.
  QPalette white = field->palette();
  white.setColor(QPalette::Window, Qt::white);
  white.setColor(QPalette::WindowText, Qt::black);
  field->setPalette(white);

  auto* badge = new QLabel(field);
  // Drawn for the widget's device pixel ratio, so the badge stays sharp on scaled displays.
  badge->setPixmap(DrawProgramBadge(devicePixelRatioF()));
  m_pProduct = new QLabel(productLine, field);
  m_pNotice = new QLabel(noticeLine, field);
  auto* lines = new QVBoxLayout;
  lines->addWidget(m_pProduct);
  lines->addWidget(m_pNotice);
  auto* fieldLayout = new QHBoxLayout(field);
  fieldLayout->addWidget(badge, 0, Qt::AlignTop);
  fieldLayout->addSpacing(8);
  fieldLayout->addLayout(lines, 1);

  auto* ok = new QPushButton(DialogText(state, kOkId), this);
  // Set as the default button so that Enter accepts the dialog.
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(field);
  layout->addLayout(buttons);
  // Fixed at the natural size, widened to at least 360 pixels; the height stays as laid out.
  setFixedSize(sizeHint().expandedTo(QSize(360, 0)));
}

int CVersionDlg::DoModal() { return RunModal(*this); }

QString CVersionDlg::GetProductLine() const { return m_pProduct->text(); }

QString CVersionDlg::GetNoticeLine() const { return m_pNotice->text(); }

}  // namespace tidewell::app
