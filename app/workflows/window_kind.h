// The main window's object kinds (1..10) as the buttons, menus and dialogs
// know them. FileKind of the checkers is this value minus 1.
#pragma once

namespace tidewell::app {

enum WindowKind : int {
  WK_CONTACTS = 1,
  WK_CALENDAR = 2,
  WK_TODO = 3,
  WK_VIDEO = 4,
  WK_AUDIO = 5,
  WK_IMAGE = 6,
  WK_VOICE = 7,
  WK_ANY_FILES = 8,
  WK_MY_VIDEO = 9,
  WK_MY_IMAGE = 10,
};

inline constexpr bool IsWindowKind(int kind) { return kind >= WK_CONTACTS && kind <= WK_MY_IMAGE; }

// Contacts, Calendar and To Do: records, shown with the one-bar progress dialog.
inline constexpr bool IsPimKind(int kind) { return kind >= WK_CONTACTS && kind <= WK_TODO; }

}  // namespace tidewell::app
