// Runs a dialog modally like QDialog::exec, except that a dialog ended while
// it is being shown (a timer or a posted notice handled inside show()) ends
// the run instead of leaving an event loop waiting for a hidden dialog.
#pragma once

class QDialog;

namespace tidewell::app {

// The dialog's result once it is finished or hidden.
int RunModal(QDialog& dialog);

}  // namespace tidewell::app
