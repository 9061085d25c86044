/*
 * Tests turning a transfer result into the message box the user sees and the line written to the
 * log. BuildResultMessage takes the result, a detail number, the window kind and the direction,
 * plus a language. It gives a base string id, the box type, the text shown in that language and
 * the English text logged. ResultMessageId picks the id alone, SystemErrorText maps an error
 * number to system text, AppendLine adds a line to both texts, and TransferResultName names a
 * result code. A result outside the table gives an empty error message that AppendLine leaves
 * empty.
 */
#include "app/workflows/result_message.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "app/workflows/string_table.h"
#include "app/workflows/transfer_result_name.h"
#include "app/workflows/window_kind.h"
#include "platform/transfer_codes.h"

namespace tidewell::app {
namespace {

struct ResultRowCase {
  int result;
  int expectedId;
  ResultBox expectedBox;
};

// Every row of the result table, for a receive of images.
TEST(ResultMessage, EveryResultCodeHasItsMessageAndBox) {
  // An abort and "no data" are information boxes like success. Some codes share a text: both 810
  // rows and both 827 rows give the same message.
  const ResultRowCase rows[] = {
      {RS_NORMAL, 508, RESULT_BOX_INFORMATION},
      {RS_ERR_COM, 821, RESULT_BOX_ERROR},
      {RS_ERR_MEMORY, 848, RESULT_BOX_ERROR},
      {RS_ERR_TIMEOUT, 820, RESULT_BOX_ERROR},
      {RS_ERR_ABORT, 822, RESULT_BOX_INFORMATION},
      {RS_ERR_HANDLE, 823, RESULT_BOX_ERROR},
      {RS_ERR_PORT, 824, RESULT_BOX_ERROR},
      {RS_ERR_MODE, 825, RESULT_BOX_ERROR},
      {RS_ERR_PASS, 826, RESULT_BOX_ERROR},
      {RS_ERR_KIND, 827, RESULT_BOX_ERROR},
      {RS_ERR_DLLSYS, 849, RESULT_BOX_ERROR},
      {RS_ERR_FILEIO, 862, RESULT_BOX_ERROR},
      {RS_ERR_AUTHORITY, 810, RESULT_BOX_ERROR},
      {RS_ERR_NOSELECTDATA, 860, RESULT_BOX_INFORMATION},
      {RS_ERR_ANALYSIS, 861, RESULT_BOX_ERROR},
      {RS_ERR_DBFULL, 817, RESULT_BOX_ERROR},
      {RS_ERR_DBLOCK, 850, RESULT_BOX_ERROR},
      {RS_ERR_BADREQ, 819, RESULT_BOX_ERROR},
      {RS_ERR_UNAUTHORIZED, 810, RESULT_BOX_ERROR},
      {RS_ERR_FORBIDDEN, 827, RESULT_BOX_ERROR},
      {RS_ERR_UNKNOWN_ERRCODE, 828, RESULT_BOX_ERROR},
      {UI_ERR_LPGETFUNC_OBEX, 834, RESULT_BOX_ERROR},
      {UI_ERR_LPPUTFUNC_OBEX, 834, RESULT_BOX_ERROR},
  };
  for (const ResultRowCase& row : rows) {
    // Detail 0, images, receive direction; with detail 0 no system text is added.
    const ResultMessage message = BuildResultMessage({row.result, 0, WK_IMAGE, false}, kEnglish);
    EXPECT_EQ(message.baseId, row.expectedId) << "result " << row.result;
    EXPECT_EQ(message.box, row.expectedBox) << "result " << row.result;
    EXPECT_EQ(message.shown, LoadText(row.expectedId, kEnglish)) << "result " << row.result;
    // In English, the shown and logged texts are the same string.
    EXPECT_EQ(message.logged, message.shown) << "result " << row.result;
    EXPECT_FALSE(message.shown.empty()) << "result " << row.result;
  }
}

TEST(ResultMessage, SuccessNamesTheDirection) {
  // The last field marks a send, which picks the "sent" wording over "received".
  EXPECT_EQ(BuildResultMessage({RS_NORMAL, 0, WK_VOICE, true}, kEnglish).shown, "The data was sent.");
  EXPECT_EQ(BuildResultMessage({RS_NORMAL, 0, WK_VOICE, false}, kEnglish).shown, "The data was received.");
}

struct DatabaseFullCase {
  int windowKind;
  long error;
  int expectedId;
};

TEST(ResultMessage, DatabaseFullDependsOnKindAndDetail) {
  const DatabaseFullCase cases[] = {
      {WK_CONTACTS, 0, 811}, {WK_CONTACTS, 1, 812}, {WK_CALENDAR, 0, 813}, {WK_CALENDAR, 5, 814},
      {WK_TODO, 0, 815},     {WK_TODO, -1, 816},    {WK_VIDEO, 0, 817},    {WK_MY_IMAGE, 3, 818},
      {WK_ANY_FILES, 0, 817}, {0, 7, 818},
  };
  for (const DatabaseFullCase& c : cases) {
    EXPECT_EQ(ResultMessageId({RS_ERR_DBFULL, c.error, c.windowKind, false}), c.expectedId)
        << "kind " << c.windowKind << " detail " << c.error;
  }
  EXPECT_EQ(BuildResultMessage({RS_ERR_DBFULL, 5, WK_CALENDAR, false}, kEnglish).shown,
            "Calendar application is full. The transfer has been cancelled.");
}

TEST(ResultMessage, FileErrorAddsTheSystemText) {
  // The screen gets the system's text for the number after a colon; the log gets the number
  // itself.
  const ResultMessage noSpace = BuildResultMessage({RS_ERR_FILEIO, ENOSPC, WK_IMAGE, false}, kEnglish);
  EXPECT_EQ(noSpace.shown, "File processing failed.:No space left on device");
  EXPECT_EQ(noSpace.logged, "File processing failed.:" + std::to_string(ENOSPC));
  EXPECT_EQ(noSpace.box, RESULT_BOX_ERROR);
}

TEST(ResultMessage, FileErrorWithoutNumberShowsOnlyTheText) {
  const ResultMessage message = BuildResultMessage({RS_ERR_FILEIO, 0, WK_IMAGE, false}, kEnglish);
  EXPECT_EQ(message.shown, "File processing failed.");
  EXPECT_EQ(message.logged, "File processing failed.");
}

TEST(ResultMessage, FileErrorWithAnUnknownNumberShowsTheNumber) {
  for (const long error : {100000L, -7L}) {
    // An unknown number has no system text, so the number is shown and logged alike.
    EXPECT_EQ(SystemErrorText(error), "");
    const ResultMessage message = BuildResultMessage({RS_ERR_FILEIO, error, WK_IMAGE, false}, kEnglish);
    EXPECT_EQ(message.shown, "File processing failed.:" + std::to_string(error));
    EXPECT_EQ(message.logged, message.shown);
  }
}

TEST(ResultMessage, ConversionFailureIsTwoLines) {
  EXPECT_EQ(BuildResultMessage({RS_ERR_ANALYSIS, 0, WK_CONTACTS, false}, kEnglish).shown,
            "Data conversion failed.\nConfirm that the format of the transfer data is correct.");
}

TEST(ResultMessage, ResultOutsideTheTableGivesAnEmptyError) {
  // Positive codes and UI_ERR_PARAM are outside the table just like unknown negative codes.
  for (const int result : {-29, -25, -15, 1, static_cast<int>(UI_ERR_PARAM)}) {
    const ResultMessage message = BuildResultMessage({result, 3, WK_CONTACTS, false}, kEnglish);
    EXPECT_EQ(message.baseId, 0) << result;
    EXPECT_EQ(message.box, RESULT_BOX_ERROR) << result;
    EXPECT_EQ(message.shown, "") << result;
    EXPECT_EQ(message.logged, "") << result;
  }
}

TEST(ResultMessage, OtherLanguageIsShownButEnglishIsLogged) {
  // Without a French text of its own the French block falls back to English;
  // either way the log line is the English one.
  const ResultMessage message = BuildResultMessage({RS_ERR_PORT, 0, WK_CONTACTS, false}, 1);
  EXPECT_EQ(message.shown, LoadText(824, 1));
  // The log line is the English text of 824.
  EXPECT_EQ(message.logged, "Handset cannot be detected. Please check the connection.");
}

TEST(ResultMessage, AddedLineGoesUnderBothTextsButNeverMakesAMessage) {
  // Language 2 for the screen; detail 13 does not change the communication message.
  ResultMessage message = BuildResultMessage({RS_ERR_COM, 13, WK_CONTACTS, false}, 2);
  // The first text goes under the shown message, the second under the logged one.
  AppendLine(message, "Zeile", "line");
  EXPECT_EQ(message.shown, LoadText(821, 2) + "\nZeile");
  EXPECT_EQ(message.logged, LoadText(821, kEnglish) + "\nline");

  ResultMessage none = BuildResultMessage({-29, 0, WK_CONTACTS, false}, kEnglish);
  // AppendLine leaves an empty message empty instead of starting one.
  AppendLine(none, "Zeile", "line");
  EXPECT_EQ(none.shown, "");
  EXPECT_EQ(none.logged, "");
}

TEST(TransferResultName, NamesEveryCodeAndNothingElse) {
  EXPECT_STREQ(TransferResultName(RS_NORMAL), "RS_NORMAL");
  EXPECT_STREQ(TransferResultName(RS_ERR_NOSELECTDATA), "RS_ERR_NOSELECTDATA");
  EXPECT_STREQ(TransferResultName(RS_ERR_UNKNOWN_ERRCODE), "RS_ERR_UNKNOWN_ERRCODE");
  EXPECT_STREQ(TransferResultName(UI_ERR_PARAM), "UI_ERR_PARAM");
  // A number that is no result code gets nullptr, not an empty name.
  EXPECT_EQ(TransferResultName(-29), nullptr);
}

}  // namespace
}  // namespace tidewell::app
