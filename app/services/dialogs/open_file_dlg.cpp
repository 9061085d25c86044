/*
 * Builds the send list's file-open dialog and the receive folder browser on Qt's non-native
 * QFileDialog, and holds the rules that refuse folders and selections. Each dialog hooks its own
 * button update to the file dialog's signals through ConnectAfter and also queues one update at
 * construction. It overrides accept() because Enter and double-click accept without the button.
 * IsRejectedOpenFolder and IsRejectedOpenSelection are the single source of the rules for the
 * button, accept() and callers with no dialog.
 */
#include "app/services/dialogs/open_file_dlg.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <vector>

#include "platform/network_path.h"

namespace tidewell::app {
namespace {

bool IsNetworkFolder(const QString& folder) {
  // toStdString gives UTF-8 bytes, and the path is built from them.
  return IsNetworkPath(std::filesystem::path(folder.toStdString()));
}

bool IsHiddenFile(const QString& path) {
  const QFileInfo info(path);
  // Only existing dot-named files count; dot-named folders and names not on disk pass.
  return info.fileName().startsWith(QLatin1Char('.')) && info.exists() && !info.isDir();
}

QPushButton* AcceptButtonOf(const QFileDialog& dialog) {
  // The dialog's accept button is the Open button of its button box in both the file dialog and
  // the folder browser; null if Qt's layout has none.
  const auto* box = dialog.findChild<QDialogButtonBox*>();
  return box ? box->button(QDialogButtonBox::Open) : nullptr;
}

// QFileDialog enables its own button as the user types or selects; ours
// runs after it (queued) so that the restriction has the last word.
void ConnectAfter(QFileDialog* dialog, const std::function<void()>& update) {
  // A zero-delay single shot runs update after QFileDialog's own slot has set the button. The
  // dialog is the context, so pending calls die with it.
  const auto later = [dialog, update] { QTimer::singleShot(0, dialog, update); };
  QObject::connect(dialog, &QFileDialog::directoryEntered, dialog, later);
  QObject::connect(dialog, &QFileDialog::currentChanged, dialog, later);
  // setDirectory() and the "Look in" box change folders without directoryEntered.
  if (auto* model = dialog->findChild<QFileSystemModel*>()) {
    QObject::connect(model, &QFileSystemModel::rootPathChanged, dialog, later);
    QObject::connect(model, &QFileSystemModel::directoryLoaded, dialog, later);
  }
  // Each view of the dialog (list and detail) has its own selection model, so each one is watched.
  for (auto* view : dialog->findChildren<QAbstractItemView*>()) {
    if (view->selectionModel()) {
      QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, dialog, later);
    }
  }
  // Typing a name changes the selection without a selection signal; "fileNameEdit" is the object
  // name of Qt's name field.
  if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
    QObject::connect(edit, &QLineEdit::textChanged, dialog, later);
  }
}

// QFileSystemModel's columns: name, then size, type and modification date.
constexpr int kNameColumn = 0;
// Columns 1 to 3 are sized to their contents; column 0 stretches.
constexpr int kLastColumn = 3;

// Size, type and date as wide as what they show, the name in the room left:
// Qt's default widths cut the dates off in the middle, and nothing shows them
// whole.
void FitDetailColumns(QFileDialog* dialog) {
  // "treeView" is the object name of the detail view in Qt's non-native dialog; with no such view
  // nothing changes.
  auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
  if (view == nullptr) return;
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  header->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
  for (int column = kNameColumn + 1; column <= kLastColumn; ++column) {
    header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }
}

// Puts label above everything else in the dialog's grid.
void InsertLineAbove(QFileDialog* dialog, QLabel* label) {
  auto* grid = qobject_cast<QGridLayout*>(dialog->layout());
  if (!grid) return;
  struct Placed {
    QLayoutItem* item;
    int row, column, rowSpan, columnSpan;
  };
  std::vector<Placed> items;
  // The position is read before takeAt(0) because removing the item renumbers the rest. Every item
  // is moved, leaving the grid empty.
  while (grid->count() > 0) {
    Placed placed{};
    grid->getItemPosition(0, &placed.row, &placed.column, &placed.rowSpan, &placed.columnSpan);
    placed.item = grid->takeAt(0);
    items.push_back(placed);
  }
  // A column span of -1 makes the label stretch across every column.
  grid->addWidget(label, 0, 0, 1, -1);
  for (const Placed& placed : items) {
    // Each item goes back at its old place one row lower, under the label.
    grid->addItem(placed.item, placed.row + 1, placed.column, placed.rowSpan, placed.columnSpan);
  }
}

}  // namespace

bool IsRejectedOpenFolder(const QString& folder) {
  const QFileInfo info(folder);
  // A path that is missing or is a file fails isDir, so it is refused like a network folder.
  return !info.isDir() || IsNetworkFolder(info.absoluteFilePath());
}

bool IsRejectedOpenSelection(const QString& folder, const QStringList& names) {
  // The bound is inclusive: 254 names pass and 255 are refused, before any file is checked.
  if (names.size() >= kMaxOpenSelection) return true;
  for (const QString& name : names) {
    // Names may come as full paths or relative to folder; "a.vcf" in /x is tested as /x/a.vcf.
    const QString path = QFileInfo(name).isAbsolute() ? name : folder + QLatin1Char('/') + name;
    if (IsHiddenFile(path)) return true;
  }
  return false;
}

COpenFileDlg::COpenFileDlg(QWidget* parent, const QString& title, const QString& nameFilter,
                           const QString& startFolder)
    : QFileDialog(parent, title, startFolder, nameFilter) {
  // The non-native option must come before any findChild lookup, because only Qt's own widgets
  // have the children the helpers search for.
  setOption(QFileDialog::DontUseNativeDialog);
  setFileMode(QFileDialog::ExistingFiles);
  setAcceptMode(QFileDialog::AcceptOpen);
  FitDetailColumns(this);
  WatchSelection();
}

void COpenFileDlg::WatchSelection() {
  ConnectAfter(this, [this] { UpdateOpenButton(); });
  // The queued first update applies the rules to the start folder before the user does anything.
  QTimer::singleShot(0, this, [this] { UpdateOpenButton(); });
}

QStringList COpenFileDlg::SelectedNames() const { return selectedFiles(); }

bool COpenFileDlg::IsOpenAllowed() const {
  const QString folder = directory().absolutePath();
  if (IsRejectedOpenFolder(folder)) return false;
  return !IsRejectedOpenSelection(folder, SelectedNames());
}

void COpenFileDlg::UpdateOpenButton() {
  QPushButton* open = AcceptButtonOf(*this);
  if (!open) return;
  if (!IsOpenAllowed()) {
    open->setEnabled(false);
    // The flag records that this code, not QFileDialog, turned Open off.
    m_bHeldByRule = true;
  } else if (m_bHeldByRule) {
    // QFileDialog does not look again after a folder change; Open needs
    // something chosen, as it does there.
    m_bHeldByRule = false;
    // The button is touched again only after a rule held it; otherwise QFileDialog's own state
    // stands.
    open->setEnabled(!SelectedNames().isEmpty());
  }
}

void COpenFileDlg::accept() {
  // Enter in the list and a double-click come here too.
  if (!IsOpenAllowed()) {
    // A refused accept leaves the dialog open and disables the button again.
    UpdateOpenButton();
    return;
  }
  QFileDialog::accept();
}

CFolderBrowser::CFolderBrowser(QWidget* parent, const QString& caption, const QString& instruction,
                               const QString& startFolder)
    : QFileDialog(parent, caption, startFolder) {
  setOption(QFileDialog::DontUseNativeDialog);
  setFileMode(QFileDialog::Directory);
  // ShowDirsOnly with Directory mode lists folders only, so the selection is always a folder or
  // nothing.
  setOption(QFileDialog::ShowDirsOnly);
  FitDetailColumns(this);
  auto* line = new QLabel(instruction, this);
  line->setWordWrap(true);
  // The instruction line is inserted after the dialog's grid exists, pushing every row down by
  // one.
  InsertLineAbove(this, line);
  ConnectAfter(this, [this] { UpdateChooseButton(); });
  // As in COpenFileDlg, the queued first update checks the start folder.
  QTimer::singleShot(0, this, [this] { UpdateChooseButton(); });
}

QString CFolderBrowser::HighlightedFolder() const {
  const QStringList chosen = selectedFiles();
  // With nothing selected, the folder being shown is the one OK would choose.
  return chosen.isEmpty() ? directory().absolutePath() : chosen.front();
}

bool CFolderBrowser::IsChoiceAllowed() const { return !IsRejectedOpenFolder(HighlightedFolder()); }

void CFolderBrowser::UpdateChooseButton() {
  // Unlike the open dialog, the button state always follows the rule here.
  if (QPushButton* choose = AcceptButtonOf(*this)) choose->setEnabled(IsChoiceAllowed());
}

void CFolderBrowser::accept() {
  if (!IsChoiceAllowed()) {
    // The refusal also resets the button, for Enter or a double-click that bypassed it.
    UpdateChooseButton();
    return;
  }
  QFileDialog::accept();
}

}  // namespace tidewell::app
