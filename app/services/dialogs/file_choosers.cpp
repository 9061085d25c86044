/*
 * Routes every file-open and folder request through a replaceable chooser held in a function-local
 * static, falling back to the real Qt dialogs when none is installed. Tests install a chooser with
 * the Set functions and put back the returned one afterwards. The real paths build a dialog, run
 * it modally and copy its outcome into a plain answer struct.
 */
#include "app/services/dialogs/file_choosers.h"

#include <utility>

#include "app/services/dialogs/open_file_dlg.h"

namespace tidewell::app {
namespace {

OpenFilesChooser& CurrentOpenFilesChooser() {
  // A function-local static is built on first use. It stays empty, so the real dialog is used,
  // until a chooser is installed.
  static OpenFilesChooser chooser;
  return chooser;
}

FolderChooser& CurrentFolderChooser() {
  static FolderChooser chooser;
  return chooser;
}

OpenFilesAnswer RunOpenFileDialog(const OpenFilesRequest& request) {
  COpenFileDlg dialog(request.parent, request.title, request.nameFilter, request.startFolder);
  OpenFilesAnswer answer;
  answer.accepted = dialog.exec() == QDialog::Accepted;
  // The last folder shown is recorded even on cancel; paths are filled only when the user
  // accepted.
  answer.folder = dialog.directory().absolutePath();
  if (answer.accepted) answer.paths = dialog.selectedFiles();
  return answer;
}

FolderAnswer RunFolderBrowser(const FolderRequest& request) {
  CFolderBrowser browser(request.parent, request.caption, request.instruction, request.startFolder);
  FolderAnswer answer;
  // Cancel and an empty selection both leave the default answer: Cancelled with an empty folder.
  // This real browser never answers Failed.
  if (browser.exec() != QDialog::Accepted || browser.selectedFiles().isEmpty()) return answer;
  answer.status = FolderStatus::Chosen;
  answer.folder = browser.selectedFiles().front();
  return answer;
}

}  // namespace

OpenFilesAnswer ChooseOpenFiles(const OpenFilesRequest& request) {
  const OpenFilesChooser& chooser = CurrentOpenFilesChooser();
  // An empty std::function tests false, so no installed chooser means the real dialog.
  return chooser ? chooser(request) : RunOpenFileDialog(request);
}

FolderAnswer ChooseFolder(const FolderRequest& request) {
  const FolderChooser& chooser = CurrentFolderChooser();
  return chooser ? chooser(request) : RunFolderBrowser(request);
}

OpenFilesChooser SetOpenFilesChooser(OpenFilesChooser chooser) {
  // std::exchange stores the new chooser and hands back the previous one, so a caller can restore
  // it.
  return std::exchange(CurrentOpenFilesChooser(), std::move(chooser));
}

FolderChooser SetFolderChooser(FolderChooser chooser) {
  return std::exchange(CurrentFolderChooser(), std::move(chooser));
}

}  // namespace tidewell::app
