/*
 * Shows a transfer bar above a conversion bar in a modal dialog that only its owner ends, through
 * EndDialog. When the lower bar first moves from its minimum, the texts switch to conversion and
 * Cancel is disabled for good. Cancel, Escape and window close all go through OnCancel. OnCancel
 * sets the quick-cancel flag in quick modes and calls the state's abort hook; it disables Cancel
 * first, so this happens at most once. Confirm keys are filtered out on the dialog and on its
 * Cancel button.
 */
#include "app/services/dialogs/two_stage_progress_dlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/dialogs/dialog_text.h"
#include "app/services/dialogs/modal_loop.h"
#include "app/services/dialogs/progress_mode.h"
#include "app/services/dialogs/progress_texts.h"

namespace tidewell::app {
namespace {

constexpr int kCancelId = 502;
constexpr int kAuthenticationId = 451;
constexpr int kTransferredId = 506;
constexpr int kConvertingId = 507;
constexpr int kDialogWidth = 380;

QProgressBar* NewBar(QWidget* parent) {
  auto* bar = new QProgressBar(parent);
  // Every bar starts on the shared 0..kProgressMaximum range until SetUpperRange or SetLowerRange
  // changes it.
  bar->setRange(0, kProgressMaximum);
  bar->setValue(0);
  return bar;
}

bool IsConfirmKey(const QEvent* event) {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
  const int key = static_cast<const QKeyEvent*>(event)->key();
  // Space is included because it would otherwise click the focused Cancel button.
  return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
}

}  // namespace

CTwoStageProgressDlg::CTwoStageProgressDlg(AppState& state, int mode, int objectKind, QWidget* parent)
    : QDialog(parent), m_state(state), m_nMode(mode) {
  setWindowTitle(DialogText(m_state, ProgressTitleId(mode)));
  // Quick modes open with the mode's own first status text; the other modes start on the
  // authentication text.
  const QString first =
      IsQuickProgressMode(mode) ? FirstStatusText(m_state, mode, objectKind) : DialogText(m_state, kAuthenticationId);
  m_pUpperText = new QLabel(first, this);
  m_pUpperBar = NewBar(this);
  m_pLowerText = new QLabel(this);
  m_pLowerBar = NewBar(this);
  m_pCancel = new QPushButton(DialogText(m_state, kCancelId), this);
  // Not auto-default, so Enter cannot press Cancel when it has focus.
  m_pCancel->setAutoDefault(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pUpperText);
  layout->addWidget(m_pUpperBar);
  layout->addWidget(m_pLowerText);
  layout->addWidget(m_pLowerBar);
  layout->addLayout(buttons);
  setMinimumWidth(kDialogWidth);
  // The lower label starts empty. Giving it the upper label's height keeps the layout from jumping
  // when its text arrives.
  m_pLowerText->setMinimumHeight(m_pUpperText->sizeHint().height());
  // Filtering both the dialog and Cancel catches the confirm keys wherever the focus sits.
  installEventFilter(this);
  m_pCancel->installEventFilter(this);
  connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  // Records in the shared state that the double progress dialog is open.
  m_state.m_nOpenProgress = OPEN_PROGRESS_DOUBLE;
}

void CTwoStageProgressDlg::SetUpperRange(int lower, int upper) { m_pUpperBar->setRange(lower, upper); }

void CTwoStageProgressDlg::SetUpperPos(int pos) {
  // Passes the current value and the maximum so the bar never moves back and clamps at its
  // maximum.
  m_pUpperBar->setValue(NextProgressPosition(m_pUpperBar->value(), pos, m_pUpperBar->maximum()));
}

int CTwoStageProgressDlg::GetUpperPos() const { return m_pUpperBar->value(); }

void CTwoStageProgressDlg::SetUpperText(const QString& text) { m_pUpperText->setText(text); }

QString CTwoStageProgressDlg::GetUpperText() const { return m_pUpperText->text(); }

void CTwoStageProgressDlg::SetLowerRange(int lower, int upper) { m_pLowerBar->setRange(lower, upper); }

void CTwoStageProgressDlg::SetLowerPos(int pos) {
  // Only the first call made while the bar still sits at its minimum enters conversion.
  // m_bConverting stops repeats even if the range is reset later.
  if (!m_bConverting && m_pLowerBar->value() == m_pLowerBar->minimum()) EnterConversion();
  m_pLowerBar->setValue(NextProgressPosition(m_pLowerBar->value(), pos, m_pLowerBar->maximum()));
}

int CTwoStageProgressDlg::GetLowerPos() const { return m_pLowerBar->value(); }

void CTwoStageProgressDlg::SetLowerText(const QString& text) { m_pLowerText->setText(text); }

QString CTwoStageProgressDlg::GetLowerText() const { return m_pLowerText->text(); }

bool CTwoStageProgressDlg::IsCancelEnabled() const { return m_pCancel->isEnabled(); }

// The conversion has begun: from here on the data is being written and
// cannot be cancelled.
void CTwoStageProgressDlg::EnterConversion() {
  m_bConverting = true;
  // In quick modes the upper text is left as it is.
  if (!IsQuickProgressMode(m_nMode)) m_pUpperText->setText(DialogText(m_state, kTransferredId));
  m_pLowerText->setText(DialogText(m_state, kConvertingId));
  m_pCancel->setEnabled(false);
}

void CTwoStageProgressDlg::OnCancel() {
  // A disabled Cancel means a cancel is already under way or conversion has begun, so the abort
  // hook runs at most once.
  if (!m_pCancel->isEnabled()) return;
  m_pCancel->setEnabled(false);
  if (IsQuickProgressMode(m_nMode)) m_state.m_bQuickCancel = 1;
  // The abort hook may be unset; then only the flag and the button change.
  if (m_state.lpAbortIF) m_state.lpAbortIF();
}

void CTwoStageProgressDlg::reject() { OnCancel(); }

void CTwoStageProgressDlg::closeEvent(QCloseEvent* event) {
  // The close is refused so the window stays open until EndDialog, but it still counts as a cancel
  // request.
  event->ignore();
  OnCancel();
}

bool CTwoStageProgressDlg::eventFilter(QObject* watched, QEvent* event) {
  // Returning true consumes the key, so the dialog's default handling never sees it.
  if (IsConfirmKey(event)) return true;
  return QDialog::eventFilter(watched, event);
}

int CTwoStageProgressDlg::DoModal() { return RunModal(*this); }

void CTwoStageProgressDlg::EndDialog(int result) {
  done(result);
}

}  // namespace tidewell::app
