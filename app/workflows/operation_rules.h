// The decisions of the main window's workflows that do not need a window:
// which progress dialog a run uses, the Outlook flag, the port name, and what
// each status notice does to the progress dialogs.
#pragma once

#include <string>

namespace tidewell::app {

// Which progress dialog a notice or a workflow step addresses.
enum class ProgressDialogKind { None, Single, Double };

// The progress dialog's mode while files are sent (receive and list modes
// are the dialogs' own).
inline constexpr int kProgressModeSend = 2;

// The dialog a receive-all run shows: one bar for the record kinds, two bars
// (transfer, conversion) for files. Sending always uses one bar.
ProgressDialogKind ProgressDialogForTransfer(int action, int windowKind);

// m_bOutlook: receive all contacts always, any kind by the Outlook-format choice.
int OutlookFlagFor(int action, int windowKind);

// m_Port: "COM<n>" for a set port number, empty to let the service find the handset.
std::string PortNameFor(int comPort);

// What the main window does with a status notice from the libraries.
enum class BarKind { None, Single, Transfer, Conversion };

struct NoticeContext {
  int action = 0;
  int windowKind = 0;
  bool quickProcess = false;
  bool converting = false;     // the "Converting data..." caption shows
  bool singleExists = false;   // the one-bar dialog exists
};

struct NoticeEffect {
  ProgressDialogKind captionDialog = ProgressDialogKind::None;
  int captionString = 0;       // base id; 0: the caption stays
  BarKind bar = BarKind::None;
  bool setPosition = false;    // the bar moves to lParam
  bool disableCancel = false;  // of the one-bar dialog
  bool setConverting = false;
  bool clearConverting = false;
  bool armTimeout = true;      // every notice but the title-list hand-shake re-arms 1001
};

NoticeEffect DecideStatusNotice(unsigned int message, const NoticeContext& context);

}  // namespace tidewell::app
