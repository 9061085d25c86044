/*
 * The modal operation picker for an object kind: two folder choices (shown only for video and
 * image kinds outside quick mode), three operation choices, then OK and Cancel. The constructor
 * builds the widgets, sets their texts, then places them, because placement measures text width.
 * accept() turns the checked buttons into m_nResult and may switch m_nObjectKind to the My variant
 * of the kind, so callers read both after DoModal.
 */
#include "app/services/dialogs/operation_dlg.h"
#include "app/services/dialogs/modal_loop.h"

#include <QButtonGroup>
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "app/services/dialogs/dialog_text.h"
#include "app/workflows/window_kind.h"

namespace tidewell::app {
namespace {

// These are base string ids passed to Text().
constexpr int kSelectOperationId = 251;
constexpr int kFolderAndFunctionsId = 262;
constexpr int kSendId = 252;
constexpr int kReceiveAllId = 253;
constexpr int kReceiveSelectedId = 254;
constexpr int kReceiveOutlookId = 255;
constexpr int kOkId = 256;
constexpr int kCancelId = 257;
constexpr int kQuickBackupId = 258;
constexpr int kQuickBackupOutlookId = 259;
constexpr int kQuickRestoreId = 260;
constexpr int kVideoFolderId = 263;
constexpr int kMyVideoFolderId = 264;
constexpr int kImageFolderId = 265;
constexpr int kMyImageFolderId = 266;

// Fixed geometry, in pixels. The folder block (two choices and their
// separator) is kFolderBlockHeight tall; everything under it moves up by
// that much when it is hidden.
constexpr int kMargin = 12;
constexpr int kRowPitch = 24;
constexpr int kRowHeight = 22;
// The separator's offset is measured from the top margin, below the two folder rows.
constexpr int kFolderSeparatorY = 51;
constexpr int kChoicesGap = 10;
constexpr int kButtonHeight = 28;
constexpr int kButtonWidth = 88;
constexpr int kButtonGap = 8;
constexpr int kMinimumWidth = 320;
constexpr int kSeparatorHeight = 2;
constexpr int kChoiceCount = 3;

// Only these two kinds have a "My" folder variant to choose.
bool HasFolderKind(int objectKind) { return objectKind == WK_VIDEO || objectKind == WK_IMAGE; }

}  // namespace

COperationDlg::COperationDlg(const AppState& state, int objectKind, bool quick, QWidget* parent)
    : QDialog(parent), m_state(state), m_nObjectKind(objectKind), m_bQuick(quick) {
  // The order matters: PlaceWidgets reads sizeHint, which depends on the texts set by ApplyTexts.
  BuildWidgets();
  ApplyTexts();
  PlaceWidgets();
}

QString COperationDlg::Text(int base) const { return DialogText(m_state, base); }

bool COperationDlg::HasFolderChoices() const { return !m_bQuick && HasFolderKind(m_nObjectKind); }

void COperationDlg::BuildWidgets() {
  for (auto*& folder : m_pFolder) folder = new QRadioButton(this);
  m_pFolderSeparator = new QFrame(this);
  m_pFolderSeparator->setFrameShape(QFrame::HLine);
  m_pFolderSeparator->setFrameShadow(QFrame::Sunken);
  for (auto*& choice : m_pChoice) choice = new QRadioButton(this);
  // The folder choices and the operation choices are two separate groups.
  auto* folderGroup = new QButtonGroup(this);
  for (auto* folder : m_pFolder) folderGroup->addButton(folder);
  auto* choiceGroup = new QButtonGroup(this);
  for (auto* choice : m_pChoice) choiceGroup->addButton(choice);
  m_pLowerSeparator = new QFrame(this);
  m_pLowerSeparator->setFrameShape(QFrame::HLine);
  m_pLowerSeparator->setFrameShadow(QFrame::Sunken);
  m_pOk = new QPushButton(this);
  m_pCancel = new QPushButton(this);
  m_pOk->setDefault(true);
  // The first button of each set starts checked, so accept() always finds a choice.
  m_pFolder[0]->setChecked(true);
  m_pChoice[0]->setChecked(true);
  connect(m_pOk, &QPushButton::clicked, this, &COperationDlg::accept);
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void COperationDlg::ApplyTexts() {
  const bool folderTitle = !m_bQuick && HasFolderKind(m_nObjectKind);
  setWindowTitle(Text(folderTitle ? kFolderAndFunctionsId : kSelectOperationId));
  if (m_bQuick) {
    m_pChoice[0]->setText(Text(kQuickRestoreId));
    m_pChoice[1]->setText(Text(kQuickBackupId));
    m_pChoice[2]->setText(Text(kQuickBackupOutlookId));
  } else {
    m_pChoice[0]->setText(Text(kSendId));
    m_pChoice[1]->setText(Text(kReceiveAllId));
    // The third operation's text is the Outlook receive text for WK_TODO and the selected-receive
    // text for the other kinds.
    m_pChoice[2]->setText(Text(m_nObjectKind == WK_TODO ? kReceiveOutlookId : kReceiveSelectedId));
    // With contacts and calendar the third row is hidden, but PlaceWidgets still lays out three
    // rows.
    m_pChoice[2]->setVisible(m_nObjectKind != WK_CONTACTS && m_nObjectKind != WK_CALENDAR);
  }
  const bool video = m_nObjectKind == WK_VIDEO;
  // Folder texts are set even when the folder block stays hidden.
  m_pFolder[0]->setText(Text(video ? kVideoFolderId : kImageFolderId));
  m_pFolder[1]->setText(Text(video ? kMyVideoFolderId : kMyImageFolderId));
  m_pOk->setText(Text(kOkId));
  m_pCancel->setText(Text(kCancelId));
}

void COperationDlg::PlaceWidgets() {
  const bool folders = HasFolderChoices();
  for (auto* folder : m_pFolder) folder->setVisible(folders);
  m_pFolderSeparator->setVisible(folders);

  // The text column is at least 296 (320 minus both margins) and widens to the widest radio text.
  int textWidth = kMinimumWidth - 2 * kMargin;
  for (auto* radio : m_pFolder) textWidth = std::max(textWidth, radio->sizeHint().width());
  for (auto* radio : m_pChoice) textWidth = std::max(textWidth, radio->sizeHint().width());
  const int width = textWidth + 2 * kMargin;

  for (int i = 0; i < 2; ++i) m_pFolder[i]->setGeometry(kMargin, kMargin + i * kRowPitch, textWidth, kRowHeight);
  m_pFolderSeparator->setGeometry(kMargin, kMargin + kFolderSeparatorY, textWidth, kSeparatorHeight);

  // Without folders the choices start at the top margin. Example: choicesTop 12, separator at
  // 12+72+10=94, buttons at 106, height 146, and with width 320 Cancel sits at 220 and OK at 124.
  const int shift = folders ? 0 : kFolderBlockHeight;
  const int choicesTop = kMargin + kFolderBlockHeight - shift;
  for (int i = 0; i < kChoiceCount; ++i) {
    m_pChoice[i]->setGeometry(kMargin, choicesTop + i * kRowPitch, textWidth, kRowHeight);
  }
  const int separatorY = choicesTop + kChoiceCount * kRowPitch + kChoicesGap;
  m_pLowerSeparator->setGeometry(kMargin, separatorY, textWidth, kSeparatorHeight);
  const int buttonsY = separatorY + kSeparatorHeight + kChoicesGap;
  m_pCancel->setGeometry(width - kMargin - kButtonWidth, buttonsY, kButtonWidth, kButtonHeight);
  m_pOk->setGeometry(width - kMargin - 2 * kButtonWidth - kButtonGap, buttonsY, kButtonWidth, kButtonHeight);
  setFixedSize(width, buttonsY + kButtonHeight + kMargin);
}

int COperationDlg::DoModal() { return RunModal(*this); }

void COperationDlg::accept() {
  // The folder is mapped only when the block was shown, so a stale check under a hidden block does
  // nothing.
  if (m_pFolder[1]->isChecked() && HasFolderChoices()) {
    m_nObjectKind = m_nObjectKind == WK_VIDEO ? WK_MY_VIDEO : WK_MY_IMAGE;
  }
  // The result follows the row, not its text: in quick mode the restore row gives OPERATION_SEND
  // and the backup row gives OPERATION_RECEIVE_ALL.
  if (m_pChoice[0]->isChecked()) {
    m_nResult = OPERATION_SEND;
  } else if (m_pChoice[1]->isChecked()) {
    m_nResult = OPERATION_RECEIVE_ALL;
  } else {
    // In quick mode the third row always gives the Outlook result, whatever the kind.
    const bool outlook = m_bQuick || m_nObjectKind == WK_CONTACTS || m_nObjectKind == WK_TODO;
    m_nResult = outlook ? OPERATION_RECEIVE_OUTLOOK : OPERATION_RECEIVE_SELECTED;
  }
  QDialog::accept();
}

}  // namespace tidewell::app
