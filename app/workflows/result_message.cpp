/*
 * Turns a transfer's outcome into the message the user sees and the one written to the log.
 * ResultMessageId picks a base id: sent or received for success, a per-kind pair for a full
 * database, a fixed table otherwise. ResultBoxFor picks an information or error box, and
 * BuildResultMessage loads the text in the user's language and in English, adding the system's
 * detail for a file error. AppendLine then adds further lines to both texts.
 */
#include "app/workflows/result_message.h"

#include <cstdint>
#include <cstring>

#include "app/workflows/message_ids.h"
#include "app/workflows/string_table.h"
#include "app/workflows/window_kind.h"
#include "platform/transfer_codes.h"

namespace tidewell::app {
namespace {

constexpr int kMessageNone = 0;
constexpr int kMessageSent = 509;
constexpr int kMessageReceived = 508;
constexpr int kMessageFileIo = 862;
constexpr char kLineBreak[] = "\n";

struct ResultRow {
  int result;
  int baseId;
};

// The result codes whose message does not depend on the situation.
constexpr ResultRow kFixedMessages[] = {
    {RS_ERR_COM, 821},
    {RS_ERR_MEMORY, 848},
    {RS_ERR_TIMEOUT, 820},
    {RS_ERR_ABORT, 822},
    {RS_ERR_HANDLE, 823},
    {RS_ERR_PORT, 824},
    {RS_ERR_MODE, 825},
    {RS_ERR_PASS, 826},
    {RS_ERR_KIND, 827},
    {RS_ERR_DLLSYS, 849},
    {RS_ERR_FILEIO, kMessageFileIo},
    {RS_ERR_AUTHORITY, 810},
    {RS_ERR_NOSELECTDATA, 860},
    {RS_ERR_ANALYSIS, 861},
    {RS_ERR_DBLOCK, 850},
    {RS_ERR_BADREQ, 819},
    {RS_ERR_UNAUTHORIZED, 810},
    {RS_ERR_FORBIDDEN, 827},
    {RS_ERR_UNKNOWN_ERRCODE, 828},
    {UI_ERR_LPGETFUNC_OBEX, kInternalErrorString},
    {UI_ERR_LPPUTFUNC_OBEX, kInternalErrorString},
};

// RS_ERR_DBFULL: "unable to save" when the handset reported no detail,
// "transfer cancelled" when it did.
struct DatabaseFullRow {
  int windowKind;
  int unableToSave;
  int cancelled;
};

constexpr DatabaseFullRow kDatabaseFullMessages[] = {
    {WK_CONTACTS, 811, 812},
    {WK_CALENDAR, 813, 814},
    {WK_TODO, 815, 816},
};
constexpr DatabaseFullRow kDatabaseFullOtherKinds = {0, 817, 818};

int DatabaseFullMessage(int windowKind, long error) {
  DatabaseFullRow row = kDatabaseFullOtherKinds;
  for (const DatabaseFullRow& candidate : kDatabaseFullMessages) {
    // A kind missing from the table keeps the other-kinds pair; e.g. WK_CALENDAR with error 0
    // gives 813, with any other error 814.
    if (candidate.windowKind == windowKind) row = candidate;
  }
  return error == 0 ? row.unableToSave : row.cancelled;
}

// "%s:%s" and "%s:%ld": the message, a colon, the detail.
std::string WithDetail(const std::string& text, const std::string& detail) { return text + ":" + detail; }

}  // namespace

int ResultMessageId(const TransferOutcome& outcome) {
  if (outcome.result == RS_NORMAL) return outcome.afterSend ? kMessageSent : kMessageReceived;
  if (outcome.result == RS_ERR_DBFULL) return DatabaseFullMessage(outcome.windowKind, outcome.error);
  for (const ResultRow& row : kFixedMessages) {
    if (row.result == outcome.result) return row.baseId;
  }
  // A result not in the table gives no message, and BuildResultMessage then returns with empty
  // texts.
  return kMessageNone;
}

ResultBox ResultBoxFor(int result) {
  // Success, nothing selected and an abort are told in an information box; every other result in
  // an error box.
  const bool news = result == RS_NORMAL || result == RS_ERR_NOSELECTDATA || result == RS_ERR_ABORT;
  return news ? RESULT_BOX_INFORMATION : RESULT_BOX_ERROR;
}

std::string SystemErrorText(long error) {
  // Zero, negative or out-of-range values give no text, so callers fall back to the number.
  if (error <= 0 || error > INT32_MAX) return {};
  // The untranslated description; null for a number the system does not know.
  const char* description = strerrordesc_np(static_cast<int>(error));
  return description != nullptr ? std::string(description) : std::string();
}

ResultMessage BuildResultMessage(const TransferOutcome& outcome, int language) {
  ResultMessage message;
  message.baseId = ResultMessageId(outcome);
  message.box = ResultBoxFor(outcome.result);
  if (message.baseId == kMessageNone) return message;
  message.shown = LoadText(message.baseId, language);
  message.logged = LoadText(message.baseId, kEnglish);
  // Only a file error with a nonzero error carries a detail: the shown text uses the system's
  // words where known, while the log always gets the number, e.g. error 2 appends ":2".
  if (outcome.result == RS_ERR_FILEIO && outcome.error != 0) {
    const std::string systemText = SystemErrorText(outcome.error);
    const std::string number = std::to_string(outcome.error);
    message.shown = WithDetail(message.shown, systemText.empty() ? number : systemText);
    message.logged = WithDetail(message.logged, number);
  }
  return message;
}

void AppendLine(ResultMessage& message, const std::string& shown, const std::string& logged) {
  // Without a base message nothing is appended, so an extra line never shows on its own.
  if (message.baseId == kMessageNone) return;
  message.shown += kLineBreak + shown;
  message.logged += kLineBreak + logged;
}

}  // namespace tidewell::app
