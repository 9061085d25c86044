// The send list's file-open dialog: Qt's own multi-selection file dialog
// whose Open button (and Enter, and double-click) is refused while the
// current folder is missing or on the network, while 255 or more items are
// selected, or while a selected item is a hidden file.
#pragma once

#include <QFileDialog>
#include <QStringList>

namespace tidewell::app {

inline constexpr int kMaxOpenSelection = 255;

// The rules, also usable without a dialog.
bool IsRejectedOpenFolder(const QString& folder);
bool IsRejectedOpenSelection(const QString& folder, const QStringList& names);

class COpenFileDlg : public QFileDialog {
  Q_OBJECT

 public:
  COpenFileDlg(QWidget* parent, const QString& title, const QString& nameFilter, const QString& startFolder);

  // Whether Open is allowed for the folder and selection shown now.
  bool IsOpenAllowed() const;

 public slots:
  void accept() override;

 private:
  void WatchSelection();
  void UpdateOpenButton();
  QStringList SelectedNames() const;

  bool m_bHeldByRule = false;  // Open was disabled here, not by QFileDialog
};

// The receive folder dialog's folder browser: Qt's own directory dialog whose
// OK is refused while the highlighted folder is missing or on the network.
class CFolderBrowser : public QFileDialog {
  Q_OBJECT

 public:
  CFolderBrowser(QWidget* parent, const QString& caption, const QString& instruction, const QString& startFolder);

  bool IsChoiceAllowed() const;

 public slots:
  void accept() override;

 private:
  void UpdateChooseButton();
  QString HighlightedFolder() const;
};

}  // namespace tidewell::app
