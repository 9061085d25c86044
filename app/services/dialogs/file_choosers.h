// The two system choosers the dialogs open: the multi-selection file-open
// dialog of the send list and the folder browser of the receive folder
// dialog. Both go through a replaceable chooser so that tests answer them
// without a modal window; the real ones are Qt's own (non-native) dialogs,
// because only those let the program refuse network folders, hidden files
// and oversized selections while the user browses.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace tidewell::app {

struct OpenFilesRequest {
  QWidget* parent = nullptr;
  QString title;        // window title
  QString nameFilter;   // Qt form: "Contacts (*.vcf)"
  QString startFolder;  // empty: the chooser's own choice
};

struct OpenFilesAnswer {
  bool accepted = false;
  QStringList paths;  // full paths, in the order the chooser returns them
  QString folder;     // the folder the chooser showed last
};

struct FolderRequest {
  QWidget* parent = nullptr;
  QString caption;      // window caption ("Browse folders")
  QString instruction;  // the line above the folder view
  QString startFolder;
};

enum class FolderStatus { Chosen, Cancelled, Failed };

struct FolderAnswer {
  FolderStatus status = FolderStatus::Cancelled;
  QString folder;  // with Chosen: the full path of the folder
};

using OpenFilesChooser = std::function<OpenFilesAnswer(const OpenFilesRequest&)>;
using FolderChooser = std::function<FolderAnswer(const FolderRequest&)>;

OpenFilesAnswer ChooseOpenFiles(const OpenFilesRequest& request);
FolderAnswer ChooseFolder(const FolderRequest& request);

// Install a chooser and return the one it replaces; an empty one restores the
// real dialog (COpenFileDlg, CFolderBrowser).
OpenFilesChooser SetOpenFilesChooser(OpenFilesChooser chooser);
FolderChooser SetFolderChooser(FolderChooser chooser);

}  // namespace tidewell::app
