/*
 * Implements the folder dialog for quick backup, quick restore, receive and other modes; the mode
 * picks the text ids for the title, the instruction, the browser prompt and the OK button. The
 * folder field is read-only and changes only through the chooser in OnSelectButton. OnOK checks
 * the folder according to the mode, then accepts, rejects or keeps the dialog open. On each
 * failure it shows an error and logs the English text together with the folder.
 */
#include "app/services/dialogs/all_down.h"
#include "app/services/dialogs/modal_loop.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/services/checker_result_codes.h"
#include "app/services/dialogs/dialog_text.h"
#include "app/services/dialogs/file_choosers.h"
#include "app/services/dialogs/message_box.h"
#include "app/services/dialogs/receive_folder_limits.h"
#include "app/services/folder_checker.h"
#include "app/workflows/message_ids.h"
#include "app/workflows/quick_folder_choice.h"
#include "app/workflows/window_kind.h"

namespace tidewell::app {
namespace {

// Ids of the dialog's texts, looked up through DialogText and EnglishText.
constexpr int kBackupTitleId = 358;
constexpr int kBackupLineId = 359;
constexpr int kRestoreLineId = 360;
constexpr int kBackupBrowserId = 361;
constexpr int kRestoreBrowserId = 362;
constexpr int kReceiveTitleId = 351;
constexpr int kReceiveLineId = 352;
constexpr int kReceiveBrowserId = 357;
constexpr int kSelectId = 353;
constexpr int kCancelId = 355;
constexpr int kBrowserCaptionId = 356;
constexpr int kDownloadId = 410;
constexpr int kUploadId = 305;
constexpr int kOkId = 455;
constexpr int kSameKindPresentId = 806;
constexpr int kNoResourcesId = 840;
constexpr int kDialogWidth = 480;

// The four text ids one mode uses.
struct ModeTexts {
  int title;
  int line;
  int browser;
  int ok;
};

ModeTexts TextsOfMode(int mode) {
  switch (mode) {
    case ALLDOWN_QUICK_BACKUP:
    case ALLDOWN_QUICK_BACKUP_OUTLOOK: return {kBackupTitleId, kBackupLineId, kBackupBrowserId, kDownloadId};
    case ALLDOWN_QUICK_RESTORE: return {kBackupTitleId, kRestoreLineId, kRestoreBrowserId, kUploadId};
    case ALLDOWN_RECEIVE: return {kReceiveTitleId, kReceiveLineId, kReceiveBrowserId, kDownloadId};
    // Any other mode uses the receive texts with an OK button.
    default: return {kReceiveTitleId, kReceiveLineId, kReceiveBrowserId, kOkId};
  }
}

// The checkers count kinds 0..9 by media classification: My Video and My
// Image are checked as Video and Image.
int CheckerKind(int objectKind) {
  if (objectKind == WK_MY_VIDEO) objectKind = WK_VIDEO;
  if (objectKind == WK_MY_IMAGE) objectKind = WK_IMAGE;
  // Object kinds here sit one above the checkers' numbering, hence the minus one after mapping My
  // Video and My Image.
  return objectKind - 1;
}

// The system's own text for an error number; strerror would invent
// "Unknown error N" where the system has none, so ask for the description.
QString SystemErrorText(int error) {
  const char* text = strerrordesc_np(error);
  if (text && *text) return QString::fromLocal8Bit(text);
  // When the system has no description, the raw number is shown instead.
  return QStringLiteral("Error code: %1").arg(error);
}

}  // namespace

CAllDown::CAllDown(const AppState& state, int objectKind, int mode, std::string folder, QWidget* parent)
    : QDialog(parent),
      m_state(state),
      m_nObjectKind(objectKind),
      m_nMode(mode),
      m_strFolder(std::move(folder)),
      m_log("CAllDown") {
  const ModeTexts texts = TextsOfMode(m_nMode);
  setWindowTitle(Text(texts.title));
  auto* line = new QLabel(Text(texts.line), this);
  line->setWordWrap(true);
  m_pFolder = new QLineEdit(QString::fromStdString(m_strFolder), this);
  // Read-only, so m_strFolder changes only when the chooser's answer passes the checks.
  m_pFolder->setReadOnly(true);
  m_pSelect = new QPushButton(Text(kSelectId), this);
  m_pOk = new QPushButton(Text(texts.ok), this);
  m_pCancel = new QPushButton(Text(kCancelId), this);
  // Pressing Enter in the dialog runs OnOK.
  m_pOk->setDefault(true);

  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(m_pFolder, 1);
  folderRow->addWidget(m_pSelect);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pOk);
  buttons->addWidget(m_pCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(line);
  layout->addLayout(folderRow);
  layout->addSpacing(layout->spacing() * 2);
  layout->addLayout(buttons);
  // The instruction wraps: the height follows from the lines it takes at the
  // dialog's width, not from the width the label would like on its own.
  const int height = hasHeightForWidth() ? heightForWidth(kDialogWidth) : sizeHint().height();
  resize(kDialogWidth, std::max(height, minimumSizeHint().height()));

  connect(m_pSelect, &QPushButton::clicked, this, [this] { OnSelectButton(); });
  connect(m_pOk, &QPushButton::clicked, this, [this] { OnOK(); });
  // Cancel closes the dialog without any check.
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
}

int CAllDown::DoModal() { return RunModal(*this); }

QString CAllDown::Text(int base) const { return DialogText(m_state, base); }

bool CAllDown::IsBackupMode() const {
  return m_nMode == ALLDOWN_QUICK_BACKUP || m_nMode == ALLDOWN_QUICK_BACKUP_OUTLOOK;
}

int CAllDown::FolderLimit() const {
  // Both backup modes share one fixed length limit; the other modes use the limit of their object
  // kind.
  return IsBackupMode() ? kBackupFolderMaxBytes : MaxReceiveFolderBytes(m_nObjectKind);
}

void CAllDown::ShowLoggedError(int base, const std::string& detail) {
  ShowErrorText(this, m_state, base);
  // The log always gets the English text, whatever the display language, with the detail after a
  // colon; the function name is fixed as OnOK, its only caller.
  m_log.ErrorF("OnOK", "%s:%s", EnglishText(base).c_str(), detail.c_str());
}

void CAllDown::OnSelectButton() {
  m_log.Debug("OnSelectButton", "Start");
  m_log.Debug("OnSelectButton", "Before _SelectDirectory()");
  FolderRequest request;
  request.parent = this;
  request.caption = Text(kBrowserCaptionId);
  request.instruction = Text(TextsOfMode(m_nMode).browser);
  request.startFolder = QString::fromStdString(m_strFolder);
  const FolderAnswer answer = ChooseFolder(request);
  if (answer.status == FolderStatus::Failed) {
    ShowErrorText(this, m_state, kNoResourcesId);
    m_log.ErrorF("OnSelectButton", "%s:%s", EnglishText(kNoResourcesId).c_str(), m_strFolder.c_str());
    return;
  }
  // A cancelled choice keeps the current folder.
  if (answer.status != FolderStatus::Chosen) return;
  const std::string chosen = answer.folder.toStdString();
  // Restore mode takes any folder without a length check, both here and in OnOK.
  if (m_nMode != ALLDOWN_QUICK_RESTORE) {
    const int limit = FolderLimit();
    m_log.DebugF("OnSelectButton", "Before OverLenCheck(), max size is %d", limit);
    // Length is counted in bytes of the converted string, so a path one byte over the limit is
    // refused.
    if (chosen.size() > static_cast<size_t>(limit)) {
      ShowErrorText(this, m_state, kFolderTooLongString);
      m_log.ErrorF("OnSelectButton", "%s:%s", EnglishText(kFolderTooLongString).c_str(), chosen.c_str());
      return;
    }
  }
  // The folder is stored only after the checks pass, so a refused choice leaves the previous one
  // in place.
  m_strFolder = chosen;
  m_pFolder->setText(answer.folder);
  m_log.DebugF("OnSelectButton", "path=%s", m_strFolder.c_str());
}

void CAllDown::OnOK() {
  m_log.DebugF("OnOK", "path=%s", m_strFolder.c_str());
  if (m_nMode == ALLDOWN_QUICK_RESTORE) {
    accept();
    return;
  }
  const int limit = FolderLimit();
  m_log.DebugF("OnOK", "Max size for selecting folder is %d", limit);
  // Checked again because the folder given to the constructor never went through OnSelectButton.
  if (m_strFolder.size() > static_cast<size_t>(limit)) {
    ShowLoggedError(kFolderTooLongString, m_strFolder);
    return;
  }
  if (IsBackupMode()) {
    // A non-zero result is the text id of the problem to show.
    if (const int message = QuickBackupFolderMessage(m_strFolder); message != 0) {
      ShowLoggedError(message, m_strFolder);
      return;
    }
    m_log.Debug("OnOK", "QUICK_PROCESS_BACKUP ok");
    accept();
    return;
  }
  switch (FolderCheckUI(m_nObjectKind, m_strFolder)) {
    case FOLDER_ACCEPT: accept(); break;
    // An internal error closes the dialog as cancelled; FOLDER_STAY and any other result keep it
    // open.
    case FOLDER_INTERNAL_ERROR: reject(); break;
    default: break;
  }
}

int CAllDown::FolderCheckUI(int objectKind, const std::string& folder) {
  CFolderChecker checker;
  // A result of 0 means the folder is usable for this kind.
  const int32_t result = checker.CheckAvailable(CheckerKind(objectKind), folder);
  if (result == 0) return FOLDER_ACCEPT;
  if (result == UI_ERR_ALREADY_EXISTS) {
    const MessageAnswer answer = ShowMessage(this, Text(kSameKindPresentId), Text(kWarningCaption),
                                             MessageIcon::Warning, MessageButtons::OkCancel);
    // The user may go on with a folder that already holds this kind: OK accepts, Cancel keeps the
    // dialog open.
    return answer == MessageAnswer::Ok ? FOLDER_ACCEPT : FOLDER_STAY;
  }
  if (result == UI_ERR_PARAM) {
    ShowErrorText(this, m_state, kInternalErrorString);
    m_log.ErrorF("_FolderCheckUI", "%s:%s", EnglishText(kInternalErrorString).c_str(), "UI_ERR_PARAM");
    return FOLDER_INTERNAL_ERROR;
  }
  // Any other code is shown with the system's text for that number.
  ShowMessage(this, SystemErrorText(result), Text(kErrorCaption), MessageIcon::Error);
  return FOLDER_STAY;
}

}  // namespace tidewell::app
