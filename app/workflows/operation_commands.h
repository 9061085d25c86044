// Identifiers of the main window's controls, menu commands and timers, and the
// operation numbers the operation dialog returns.
#pragma once

namespace tidewell::app {

// Operation dialog results (m_nAction).
enum OperationAction : int {
  ACTION_SEND = 1,
  ACTION_RECEIVE_ALL = 2,
  ACTION_RECEIVE_SELECTED = 3,
  ACTION_RECEIVE_ALL_OUTLOOK = 4,
};

// Kind buttons and the Backup button.
inline constexpr int IDC_CONTACTS = 1071;
inline constexpr int IDC_CALENDAR = 1013;
inline constexpr int IDC_TODO = 1014;
inline constexpr int IDC_VIDEO = 1015;
inline constexpr int IDC_AUDIO = 1016;
inline constexpr int IDC_IMAGE = 1017;
inline constexpr int IDC_VOICE = 1018;
inline constexpr int IDC_BACKUP = 1019;
inline constexpr int IDC_ANY_FILES = 1020;

// Labels under the buttons: 1054..1062.
inline constexpr int IDC_FIRST_LABEL = 1054;
inline constexpr int IDC_STATUS_BAR = 400;

// Menu commands.
inline constexpr int ID_HELP_VERSION = 101;
inline constexpr int ID_CLOSE_DIALOG = 3;
inline constexpr int ID_FILE_EXIT = 32784;
inline constexpr int ID_FILE_CONTACTS = 32786;
inline constexpr int ID_FILE_CALENDAR = 32787;
inline constexpr int ID_FILE_TODO = 32788;
inline constexpr int ID_FILE_VIDEO = 32789;
inline constexpr int ID_FILE_AUDIO = 32790;
inline constexpr int ID_FILE_IMAGE = 32791;
inline constexpr int ID_FILE_VOICE = 32792;
inline constexpr int ID_FILE_ANY_FILES = 32795;
inline constexpr int ID_FILE_BACKUP = 32796;
inline constexpr int ID_LANGUAGE_ENGLISH = 32800;
inline constexpr int ID_LANGUAGE_LAST = 32806;

// Timers of the main window.
inline constexpr int TIMER_CHECK_THREAD = 1000;
inline constexpr int TIMER_TRANSFER_TIMEOUT = 1001;

// What a dialog ends with (IDOK / IDCANCEL).
inline constexpr int DIALOG_OK = 1;
inline constexpr int DIALOG_CANCEL = 2;

// The password every transfer of the program uses.
inline constexpr char kTransferPassword[] = "5863";

}  // namespace tidewell::app
