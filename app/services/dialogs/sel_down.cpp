/*
 * Presents the handset's title list for ticking and hands the ticked rows back through the
 * selection list. DoModal reads the work file into m_records, fills a three-column table and runs
 * the modal loop. Clicks on the check boxes, the Space key and a context menu change the ticks in
 * the number column, and each change re-decides whether Download is allowed. Download passes the
 * ticked row indices to Update and accepts. Every cancel route only posts a notice and greys the
 * widgets, then waits for the main window's EndDialog.
 */
#include "app/services/dialogs/sel_down.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/services/checker_result_codes.h"
#include "app/services/dialogs/dialog_text.h"
#include "app/services/dialogs/modal_loop.h"
#include "app/workflows/window_kind.h"
#include "platform/status_messages.h"

namespace tidewell::app {
namespace {

constexpr int kTitleId = 401;
constexpr int kTitleListId = 402;
constexpr int kExplanationId = 403;
constexpr int kNoColumnId = 404;
constexpr int kTitleColumnId = 405;
constexpr int kNameColumnId = 406;
constexpr int kFolderCaptionId = 407;
constexpr int kDownloadId = 410;
constexpr int kCancelId = 411;
constexpr int kAddCheckId = 924;
constexpr int kRemoveCheckId = 925;
constexpr int kListUnreadableId = 808;
constexpr int kListNotUpdatedId = 809;

constexpr int kRowPadding = 8;
constexpr int kNoColumn = 0;
constexpr int kTitleColumn = 1;
constexpr int kNameColumn = 2;
constexpr int kNoColumnWidth = 40;
constexpr int kTitleColumnWidth = 100;

// Titles come from the handset: shown as UTF-8 when they are, else as the
// single-byte text they then are.
QString HandsetText(const std::string& text) {
  const QByteArray bytes = QByteArray::fromStdString(text);
  const QString decoded = QString::fromUtf8(bytes);
  // The UTF-8 reading is kept when it produced no replacement character, or when the raw bytes
  // already held U+FFFD in UTF-8 form. Otherwise every byte is read as Latin-1. For example, the
  // bytes c, a, f, 0xE9 are invalid UTF-8, so they are shown as Latin-1.
  if (!decoded.contains(QChar::ReplacementCharacter) || bytes.contains("\xEF\xBF\xBD")) return decoded;
  return QString::fromLatin1(bytes);
}

QTableWidgetItem* ReadOnlyItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  // Without ItemIsEditable a cell can be selected but never edited; LoadList adds a check box to
  // the number cell only.
  item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
  return item;
}

}  // namespace

CSelDown::CSelDown(const AppState& state, int objectKind, std::string storageFolder, NoticeWindow* mainWindow,
                   QWidget* parent)
    : QDialog(parent),
      m_state(state),
      m_nObjectKind(objectKind),
      m_strStorageFolder(std::move(storageFolder)),
      m_pMainWindow(mainWindow),
      m_log("CSelDown") {
  BuildWidgets();
}

QString CSelDown::Text(int base) const { return DialogText(m_state, base); }

QString CSelDown::KindCaption() const {
  switch (m_nObjectKind) {
    case WK_VIDEO:
    case WK_MY_VIDEO:
    case WK_IMAGE:
    // Video and image kinds also name their handset folder. Audio and Any Files use the bare kind
    // name, and every other kind is captioned with the voice kind's name.
    case WK_MY_IMAGE: return WithKindFolder(m_state, Text(KindNameId(m_nObjectKind)), m_nObjectKind);
    case WK_AUDIO:
    case WK_ANY_FILES: return Text(KindNameId(m_nObjectKind));
    default: return Text(KindNameId(WK_VOICE));
  }
}

void CSelDown::BuildWidgets() {
  setWindowTitle(Text(kTitleId));
  auto* explanation = new QLabel(Text(kExplanationId), this);
  auto* group = new QGroupBox(KindCaption() + QLatin1Char(' ') + Text(kTitleListId), this);
  m_pTitles = new QTableWidget(0, 3, group);
  m_pTitles->setHorizontalHeaderLabels({Text(kNoColumnId), Text(kTitleColumnId), Text(kNameColumnId)});
  m_pTitles->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pTitles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pTitles->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pTitles->setShowGrid(true);
  m_pTitles->setWordWrap(false);
  m_pTitles->verticalHeader()->hide();
  // Each row is one line of text plus 8 pixels high, matching the single-line cells with word wrap
  // off.
  m_pTitles->verticalHeader()->setDefaultSectionSize(m_pTitles->fontMetrics().height() + kRowPadding);
  m_pTitles->setColumnWidth(kNoColumn, kNoColumnWidth + 20);
  m_pTitles->setColumnWidth(kTitleColumn, kTitleColumnWidth + 60);
  m_pTitles->horizontalHeader()->setStretchLastSection(true);
  // The table itself neither shows nor passes on a context menu; right-clicks are caught by the
  // viewport filter installed below.
  m_pTitles->setContextMenuPolicy(Qt::PreventContextMenu);
  m_pTitles->installEventFilter(this);
  m_pTitles->viewport()->installEventFilter(this);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(m_pTitles);

  auto* folderCaption = new QLabel(Text(kFolderCaptionId), this);
  m_pFolder = new QLineEdit(this);
  m_pFolder->setReadOnly(true);
  auto* folderRow = new QHBoxLayout;
  folderRow->addWidget(folderCaption);
  folderRow->addWidget(m_pFolder, 1);

  m_pDownload = new QPushButton(Text(kDownloadId), this);
  m_pCancel = new QPushButton(Text(kCancelId), this);
  m_pDownload->setDefault(true);
  m_pDownload->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pDownload);
  buttons->addWidget(m_pCancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(explanation);
  layout->addWidget(group, 1);
  layout->addLayout(folderRow);
  layout->addLayout(buttons);
  resize(560, 400);

  m_pMenu = new QMenu(this);
  m_pAddCheck = m_pMenu->addAction(Text(kAddCheckId), this, [this] { AddCheckmark(); });
  m_pRemoveCheck = m_pMenu->addAction(Text(kRemoveCheckId), this, [this] { RemoveCheckmark(); });

  connect(m_pDownload, &QPushButton::clicked, this, [this] { OnDownload(); });
  connect(m_pCancel, &QPushButton::clicked, this, [this] { OnCancel(); });
  // Toggling a check box changes its item and lands here. LoadList blocks this signal while it
  // builds the rows.
  connect(m_pTitles, &QTableWidget::itemChanged, this, [this] { UpdateDownloadButton(); });
}

int CSelDown::DoModal(CSelectionFileList& list) {
  m_pList = &list;
  // Set before LoadList so that the UpdateDownloadButton call inside it is not skipped.
  m_bListLoaded = true;
  if (!LoadList()) {
    m_bErrorShown = true;
    ShowErrorText(this, m_state, kListUnreadableId);
    m_log.Error("DoModal", EnglishText(kListUnreadableId));
    // A read failure takes the cancel route: the notice goes to the main window and the dialog
    // greys, with its own error already shown.
    OnCancel();
  }
  // The main window may have ended the dialog already (a notice handled at once).
  if (m_bEnding) return result();
  return RunModal(*this);
}

bool CSelDown::LoadList() {
  if (m_pList->Read(m_strStorageFolder, m_records) != 0) return false;
  const QSignalBlocker blocker(m_pTitles);
  m_pTitles->setRowCount(static_cast<int>(m_records.size()));
  for (size_t i = 0; i < m_records.size(); ++i) {
    const int row = static_cast<int>(i);
    // The shown number is one-based, while TickedPositions reports zero-based rows. Ticking the
    // rows numbered 1 and 3 passes {0, 2} to Update.
    auto* number = ReadOnlyItem(QString::number(row + 1));
    number->setFlags(number->flags() | Qt::ItemIsUserCheckable);
    number->setCheckState(Qt::Unchecked);
    m_pTitles->setItem(row, kNoColumn, number);
    m_pTitles->setItem(row, kTitleColumn, ReadOnlyItem(HandsetText(m_records[i].title)));
    m_pTitles->setItem(row, kNameColumn, ReadOnlyItem(HandsetText(m_records[i].name)));
  }
  m_pFolder->setText(QString::fromStdString(m_strStorageFolder));
  UpdateDownloadButton();
  return true;
}

std::vector<int> CSelDown::TickedPositions() const {
  std::vector<int> positions;
  for (int row = 0; row < m_pTitles->rowCount(); ++row) {
    if (m_pTitles->item(row, kNoColumn)->checkState() == Qt::Checked) positions.push_back(row);
  }
  return positions;
}

void CSelDown::UpdateDownloadButton() {
  // After a cancel m_bListLoaded is false, so later item changes can never re-enable Download.
  if (!m_bListLoaded) return;
  m_pDownload->setEnabled(!TickedPositions().empty());
}

bool CSelDown::AnySelectedWithCheck(bool checked) const {
  const Qt::CheckState wanted = checked ? Qt::Checked : Qt::Unchecked;
  for (const QModelIndex& index : m_pTitles->selectionModel()->selectedRows()) {
    if (m_pTitles->item(index.row(), kNoColumn)->checkState() == wanted) return true;
  }
  return false;
}

void CSelDown::SetCheckOfSelected(bool checked) {
  for (const QModelIndex& index : m_pTitles->selectionModel()->selectedRows()) {
    m_pTitles->item(index.row(), kNoColumn)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  }
  UpdateDownloadButton();
}

void CSelDown::AddCheckmark() { SetCheckOfSelected(true); }

void CSelDown::RemoveCheckmark() { SetCheckOfSelected(false); }

void CSelDown::ToggleBySpace() {
  // Space ticks the whole selection if any selected row is unticked, and clears it only when all
  // are ticked. With two rows selected and one ticked, Space ticks both; a second Space clears
  // both.
  if (AnySelectedWithCheck(false)) {
    AddCheckmark();
  } else {
    RemoveCheckmark();
  }
}

void CSelDown::ShowContextMenu() {
  const QModelIndexList rows = m_pTitles->selectionModel()->selectedRows();
  // No menu opens for an empty selection or for a table greyed by a cancel.
  if (rows.isEmpty() || !m_pTitles->isEnabled()) return;
  int first = rows.front().row();
  for (const QModelIndex& index : rows) first = std::min(first, index.row());
  m_pAddCheck->setEnabled(AnySelectedWithCheck(false));
  m_pRemoveCheck->setEnabled(AnySelectedWithCheck(true));
  // The menu opens at the centre of the number cell of the topmost selected row. So it always
  // appears by the selection, whether a right-click or a key opened it.
  const QRect rect = m_pTitles->visualRect(m_pTitles->model()->index(first, kNoColumn));
  m_pMenu->exec(m_pTitles->viewport()->mapToGlobal(rect.center()));
}

bool CSelDown::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pTitles->viewport() && event->type() == QEvent::ContextMenu) {
    ShowContextMenu();
    return true;
  }
  if (watched == m_pTitles && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The Menu key, or F10 with Shift and no other modifier, opens the same menu as a right-click.
    const bool menuKey = key->key() == Qt::Key_Menu ||
                         (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier);
    if (menuKey) {
      ShowContextMenu();
      return true;
    }
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier) {
      ToggleBySpace();
      return true;
    }
    if (key->matches(QKeySequence::SelectAll)) {
      m_pTitles->selectAll();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void CSelDown::OnDownload() {
  const std::vector<int> positions = TickedPositions();
  if (positions.empty()) return;
  // Only UI_ERR_UPDATELIST is taken as failure. On it 809 is shown, m_bErrorShown tells the caller
  // not to show another error, and the cancel route follows.
  if (m_pList->Update(positions) == UI_ERR_UPDATELIST) {
    m_bErrorShown = true;
    ShowErrorText(this, m_state, kListNotUpdatedId);
    m_log.Error("OnDownload", EnglishText(kListNotUpdatedId));
    OnCancel();
    return;
  }
  EndDialog(QDialog::Accepted);
}

void CSelDown::OnCancel() {
  // A disabled Cancel marks a cancel already done, so the notice is posted at most once.
  if (!m_pCancel->isEnabled()) return;
  m_bListLoaded = false;
  if (m_pMainWindow) m_pMainWindow->post(m_pMainWindow, WM_STATUSNOTICE_UI_SELDLG_CANCEL, 0, 0);
  m_pDownload->setEnabled(false);
  m_pCancel->setEnabled(false);
  m_pTitles->setEnabled(false);
}

void CSelDown::reject() { OnCancel(); }

void CSelDown::closeEvent(QCloseEvent* event) {
  event->ignore();
  OnCancel();
}

void CSelDown::EndDialog(int result) {
  // Lets DoModal see that the main window ended the dialog while the list was loading, so it can
  // skip the modal loop.
  m_bEnding = true;
  done(result);
}

}  // namespace tidewell::app
