/*
 * Collects the files to send to the handset in a two-column table of name and folder, then checks
 * them before accepting. Add opens a file chooser filtered by the kind's send restriction and
 * inserts each new path at the top, up to the kind's file limit. Delete removes the selected rows.
 * Upload joins the rows back into paths, keeps them newline-separated in m_strResult and runs
 * CFileChecker. It accepts only when the check passes; otherwise it reports the error and selects
 * the failing row.
 */
#include "app/services/dialogs/sel_up.h"
#include "app/services/dialogs/modal_loop.h"

#include <QEvent>
#include <algorithm>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/services/checker_result_codes.h"
#include "app/services/dialogs/dialog_text.h"
#include "app/services/dialogs/file_choosers.h"
#include "app/services/dialogs/message_box.h"
#include "app/services/dialogs/send_list_path.h"
#include "app/services/dialogs/send_restriction.h"
#include "app/services/file_checker.h"

namespace tidewell::app {
namespace {

constexpr int kTitleId = 301;
constexpr int kGroupId = 302;
constexpr int kAddId = 303;
constexpr int kDeleteId = 304;
constexpr int kUploadId = 305;
constexpr int kCancelId = 306;
constexpr int kOpenTitleId = 307;
constexpr int kFileColumnId = 308;
constexpr int kFolderColumnId = 309;
constexpr int kMaxFilesReachedId = 829;
constexpr int kPathTooLongId = 836;

constexpr int kRowPadding = 8;
constexpr int kFileColumn = 0;
constexpr int kFolderColumn = 1;
constexpr int kFileColumnWidth = 110;

// Maps a checker result to the message shown for it: 801 to 804 for the four known failures, the
// internal-error text for any other code.
int CheckMessageId(int32_t result) {
  switch (result) {
    case UI_ERR_FILESIZE: return 801;
    case UI_ERR_TOTALSIZE: return 802;
    case UI_ERR_NOTEXIST: return 803;
    case UI_ERR_INVALIDFILE: return 804;
    default: return kInternalErrorString;
  }
}

// A cell with no item reads as an empty string.
std::string CellText(const QTableWidget& list, int row, int column) {
  const QTableWidgetItem* item = list.item(row, column);
  return item ? item->text().toStdString() : std::string();
}

// Rebuilds the full path from the name and folder cells; IsInList compares this form and
// GetResultPaths returns it.
std::string RowPath(const QTableWidget& list, int row) {
  return JoinSendPath({CellText(list, row, kFileColumn), CellText(list, row, kFolderColumn)});
}

}  // namespace

CSelUp::CSelUp(const AppState& state, int objectKind, QWidget* parent)
    : QDialog(parent), m_state(state), m_nObjectKind(objectKind), m_log("CSelUp") {
  BuildWidgets();
}

void CSelUp::BuildWidgets() {
  setWindowTitle(Text(kTitleId));
  auto* group = new QGroupBox(Text(kGroupId), this);
  m_pList = new QTableWidget(0, 2, group);
  m_pList->setHorizontalHeaderLabels({Text(kFileColumnId), Text(kFolderColumnId)});
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->setSelectionMode(QAbstractItemView::ExtendedSelection);
  m_pList->setEditTriggers(QAbstractItemView::NoEditTriggers);
  m_pList->setShowGrid(true);
  m_pList->verticalHeader()->hide();
  m_pList->verticalHeader()->setDefaultSectionSize(m_pList->fontMetrics().height() + kRowPadding);
  m_pList->setColumnWidth(kFileColumn, kFileColumnWidth);
  m_pList->horizontalHeader()->setStretchLastSection(true);
  m_pList->setWordWrap(false);
  m_pList->installEventFilter(this);

  m_pAdd = new QPushButton(Text(kAddId), group);
  m_pDelete = new QPushButton(Text(kDeleteId), group);
  auto* groupButtons = new QVBoxLayout;
  groupButtons->addWidget(m_pAdd);
  groupButtons->addWidget(m_pDelete);
  groupButtons->addStretch();
  auto* groupLayout = new QHBoxLayout(group);
  groupLayout->addWidget(m_pList, 1);
  groupLayout->addLayout(groupButtons);

  m_pUpload = new QPushButton(Text(kUploadId), this);
  m_pCancel = new QPushButton(Text(kCancelId), this);
  m_pUpload->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(m_pUpload);
  buttons->addWidget(m_pCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group, 1);
  layout->addLayout(buttons);
  resize(560, 340);

  // Upload stays disabled until there is a first row, and Delete until there is a selection.
  m_pUpload->setEnabled(false);
  m_pDelete->setEnabled(false);
  connect(m_pAdd, &QPushButton::clicked, this, [this] { OnButtonAdd(); });
  connect(m_pDelete, &QPushButton::clicked, this, [this] { OnButtonDel(); });
  connect(m_pUpload, &QPushButton::clicked, this, [this] { OnOK(); });
  // Cancel rejects directly, without the check that Upload runs.
  connect(m_pCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(m_pList, &QTableWidget::itemSelectionChanged, this, [this] { OnClickList2(); });
}

int CSelUp::DoModal() { return RunModal(*this); }

std::vector<std::string> CSelUp::GetResultPaths() const {
  std::vector<std::string> paths;
  // Rows come out top to bottom and new files go in at the top, so adding a and then b yields b
  // before a.
  for (int row = 0; row < m_pList->rowCount(); ++row) paths.push_back(RowPath(*m_pList, row));
  return paths;
}

QString CSelUp::Text(int base) const { return DialogText(m_state, base); }

void CSelUp::ShowError(int base) { ShowErrorText(this, m_state, base); }

void CSelUp::OnButtonAdd() {
  const SendRestriction restriction = SetRestriction(m_nObjectKind);
  const std::string description = Text(restriction.descriptionId).toStdString();
  OpenFilesRequest request;
  request.parent = this;
  request.title = Text(kOpenTitleId);
  request.nameFilter = QString::fromStdString(NameFilter(description, restriction.filterText));
  request.startFolder = QString::fromStdString(m_strLastFolder);
  const OpenFilesAnswer answer = ChooseOpenFiles(request);
  if (!answer.accepted) {
    m_log.DebugF("OnButtonAdd", "Cancel:folder=%s", answer.folder.toStdString().c_str());
    return;
  }
  // The remembered folder starts as the chooser's folder and then follows each chosen file that
  // splits, even one that is refused, because the split comes before AddChosenFile.
  std::string lastFolder = answer.folder.toStdString();
  for (const QString& chosen : answer.paths) {
    const std::string path = chosen.toStdString();
    if (const auto entry = SplitSendPath(path)) lastFolder = entry->folder;
    // ADD_STOP ends the whole batch; a skipped duplicate moves on to the next file.
    if (AddChosenFile(path, restriction.maxFiles) == ADD_STOP) break;
  }
  m_strLastFolder = lastFolder;
  m_log.DebugF("OnButtonAdd", "OK:folder=%s", m_strLastFolder.c_str());
  if (m_pList->rowCount() > 0) m_pUpload->setEnabled(true);
  // Reaching the limit, for example a tenth row with maxFiles 10, disables Add and moves focus to
  // Upload.
  if (m_pList->rowCount() >= restriction.maxFiles) {
    m_pAdd->setEnabled(false);
    m_pUpload->setFocus();
  }
}

CSelUp::AddStep CSelUp::AddChosenFile(const std::string& path, int maxFiles) {
  // The length check counts bytes and is inclusive: a path of exactly kMaxSendPathBytes is
  // refused, and so is the rest of the batch.
  if (path.size() >= kMaxSendPathBytes) {
    ShowError(kPathTooLongId);
    m_log.ErrorF("OnButtonAdd", "%s:%s", EnglishText(kPathTooLongId).c_str(), path.c_str());
    return ADD_STOP;
  }
  const auto entry = SplitSendPath(path);
  // A path that does not split into folder and name stops the batch without a message.
  if (!entry) return ADD_STOP;
  // Duplicates are compared in joined form and dropped without a message.
  if (IsInList(JoinSendPath(*entry))) return ADD_SKIP;
  // The limit is checked before inserting, so a batch that overflows shows 829 once and keeps the
  // rows already added.
  if (m_pList->rowCount() >= maxFiles) {
    ShowError(kMaxFilesReachedId);
    m_log.Information("OnButtonAdd", EnglishText(kMaxFilesReachedId));
    m_pAdd->setEnabled(false);
    return ADD_STOP;
  }
  m_pList->insertRow(0);
  m_pList->setItem(0, kFileColumn, new QTableWidgetItem(QString::fromStdString(entry->name)));
  m_pList->setItem(0, kFolderColumn, new QTableWidgetItem(QString::fromStdString(entry->folder)));
  return ADD_NEXT;
}

// Linux file names are case-sensitive: "a.jpg" and "A.jpg" are two files, so
// only the exact path counts as the same file.
bool CSelUp::IsInList(const std::string& path) const {
  for (int row = 0; row < m_pList->rowCount(); ++row) {
    if (RowPath(*m_pList, row) == path) return true;
  }
  return false;
}

void CSelUp::OnButtonDel() {
  m_log.Debug("OnButtonDel", "Start");
  const QModelIndexList rows = m_pList->selectionModel()->selectedRows();
  std::vector<int> positions;
  for (const QModelIndex& index : rows) positions.push_back(index.row());
  // Removing from the highest row down keeps the remaining indices valid. With rows 1 and 3
  // selected, row 3 goes first and row 1 still points to the same file.
  std::sort(positions.rbegin(), positions.rend());
  for (int row : positions) m_pList->removeRow(row);
  if (m_pList->rowCount() == 0) m_pUpload->setEnabled(false);
  // Refreshes Delete for whatever selection is left after the removal.
  OnClickList2();
  m_pAdd->setEnabled(true);
  m_pAdd->setFocus();
}

void CSelUp::OnClickList2() { m_pDelete->setEnabled(m_pList->selectionModel()->hasSelection()); }

bool CSelUp::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pList && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::SelectAll)) {
    m_log.Debug("OnKeydownOnPutFileList", "Ctrl+A");
    m_pList->selectAll();
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void CSelUp::OnOK() {
  std::vector<std::string> paths = GetResultPaths();
  // m_strResult is rebuilt from the rows before the check, so it holds the paths even when the
  // check then fails.
  m_strResult.clear();
  for (const std::string& path : paths) {
    m_log.Debug("OnOK", path);
    if (!m_strResult.empty()) m_strResult += '\n';
    m_strResult += path;
  }
  CFileChecker checker;
  int count = 0;
  // The checker takes the kind as a zero-based index; on failure, count is used as the row index
  // of the failing file.
  const int32_t result = checker.Check(m_nObjectKind - 1, paths, &count);
  if (result == 0) {
    accept();
    return;
  }
  const int messageId = CheckMessageId(result);
  ShowError(messageId);
  SelectFailingRow(count);
  m_log.ErrorF("OnOK", "Check=%d:%d", count, messageId);
}

void CSelUp::SelectFailingRow(int row) {
  m_pList->clearSelection();
  // An out-of-range row only clears the selection.
  if (row >= 0 && row < m_pList->rowCount()) {
    m_pList->selectRow(row);
    m_pList->scrollToItem(m_pList->item(row, kFileColumn));
  }
  // Delete is enabled and the list focused so that the failing file can be removed at once.
  m_pDelete->setEnabled(true);
  m_pList->setFocus();
}

}  // namespace tidewell::app
