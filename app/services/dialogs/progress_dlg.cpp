/*
 * Builds the one-bar progress window: a status label, a bar from 0 to kProgressMaximum and a
 * right-aligned Cancel button. It also records in the shared AppState that this dialog is open.
 * The main window feeds it through SetPos and SetStatusText and closes it with EndDialog. Every
 * way the user can close it leads into OnCancel, which raises a flag in AppState and calls the
 * abort hook but leaves the window up.
 */
#include "app/services/dialogs/progress_dlg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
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
constexpr int kDialogWidth = 380;

}  // namespace

CProgressDlg::CProgressDlg(AppState& state, int mode, int objectKind, QWidget* parent)
    : QDialog(parent), m_state(state), m_nMode(mode) {
  setWindowTitle(DialogText(m_state, ProgressTitleId(mode)));
  m_pStatus = new QLabel(FirstStatusText(m_state, mode, objectKind), this);
  m_pBar = new QProgressBar(this);
  m_pBar->setRange(0, kProgressMaximum);
  m_pBar->setValue(0);
  m_pCancel = new QPushButton(DialogText(m_state, kCancelId), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pStatus);
  layout->addWidget(m_pBar);
  layout->addLayout(buttons);
  setMinimumWidth(kDialogWidth);
  connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  m_state.m_nOpenProgress = OPEN_PROGRESS_SINGLE;
}

void CProgressDlg::SetRange(int lower, int upper) { m_pBar->setRange(lower, upper); }

void CProgressDlg::SetPos(int pos) {
  // With the bar at 40, a request for 30 keeps it at 40, and a request for 120 against a maximum
  // of 100 shows 100.
  m_pBar->setValue(NextProgressPosition(m_pBar->value(), pos, m_pBar->maximum()));
}

int CProgressDlg::GetPos() const { return m_pBar->value(); }

void CProgressDlg::SetStatusText(const QString& text) { m_pStatus->setText(text); }

QString CProgressDlg::GetStatusText() const { return m_pStatus->text(); }

bool CProgressDlg::IsCancelEnabled() const { return m_pCancel->isEnabled(); }

void CProgressDlg::DisableCancel() { m_pCancel->setEnabled(false); }

void CProgressDlg::OnCancel() {
  // A disabled button means cancel has already run, so the flag and the abort hook fire at most
  // once.
  if (!m_pCancel->isEnabled()) return;
  m_pCancel->setEnabled(false);
  if (IsQuickProgressMode(m_nMode)) {
    m_state.m_bQuickCancel = 1;
  } else {
    m_state.m_bUserCancel = 1;
  }
  // The abort hook is optional; without one, only the flag is set.
  if (m_state.lpAbortIF) m_state.lpAbortIF();
}

// Escape and the Close command cancel like the button; the dialog itself
// stays until the main window ends it.
void CProgressDlg::reject() { OnCancel(); }

void CProgressDlg::closeEvent(QCloseEvent* event) {
  event->ignore();
  OnCancel();
}

int CProgressDlg::DoModal() { return RunModal(*this); }

void CProgressDlg::EndDialog(int result) {
  done(result);
}

}  // namespace tidewell::app
