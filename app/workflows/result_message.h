// The message a transfer result gives the user and the log: which text, in
// which language, and whether it is news (Information) or a failure (Error).
#pragma once

#include <string>

namespace tidewell::app {

enum ResultBox : int {
  RESULT_BOX_INFORMATION = 0,
  RESULT_BOX_ERROR = 1,
};

// What the transfer reported and in which situation.
struct TransferOutcome {
  int result = 0;          // RS_NORMAL, an RS_ERR_* code or a program code
  long error = 0;          // lParam: system error (errno) or the service's detail
  int windowKind = 0;      // WindowKind of the main window
  bool afterSend = false;  // the operation sent files (action 1)
};

struct ResultMessage {
  int baseId = 0;  // 0: the result is not in the table and both texts are empty
  ResultBox box = RESULT_BOX_ERROR;
  std::string shown;   // in the user's language
  std::string logged;  // English
};

// Base id of the message for an outcome; 0 when the table has none.
int ResultMessageId(const TransferOutcome& outcome);

// RS_NORMAL, RS_ERR_NOSELECTDATA and RS_ERR_ABORT are news for the user;
// everything else is a failure.
ResultBox ResultBoxFor(int result);

// The texts of an outcome. RS_ERR_FILEIO with a non-zero error adds the
// system's text for that number ("%s:%s"; the log keeps the number, "%s:%ld"),
// or the number itself when the system has no text for it ("%s:%ld").
ResultMessage BuildResultMessage(const TransferOutcome& outcome, int language);

// Adds a line under the message (a hint on what to do): `shown` in the user's
// language, `logged` in English. An empty message stays empty.
void AppendLine(ResultMessage& message, const std::string& shown, const std::string& logged);

// The system's own text for an errno value; empty when it has none.
std::string SystemErrorText(long error);

}  // namespace tidewell::app
