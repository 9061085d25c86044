/*
 * Checks the pure mapping rules of the operation workflow. It maps window kinds to their buttons,
 * menu commands and service kinds, gives the file-type hint per button, and derives the outlook
 * flag, progress dialog and port name from an action and kind. A parameterised table then drives
 * DecideStatusNotice. Each NoticeRow fills a NoticeContext and states which dialog gets a caption,
 * which bar moves, and whether Cancel is disabled and the timeout timer is re-armed. Rows print by
 * name through PrintTo and are named through test::CaseName.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "app/workflows/operation_commands.h"
#include "app/workflows/operation_kinds.h"
#include "app/workflows/operation_rules.h"
#include "app/workflows/window_kind.h"
#include "platform/status_messages.h"
#include "platform/transfer_codes.h"
#include "tests/support/case_name.h"

namespace tidewell::app {
namespace {

// WK_VOICE is passed as the current kind to KindForMenuCommand, so for every row but the voice one
// a match shows that the command itself chose the kind.
TEST(OperationKinds, EveryWindowKindMapsToTheServiceKindItsButtonAndMenuSelect) {
  struct Row {
    int kind, button, command, serviceKind;
  };
  const Row rows[] = {
      {WK_CONTACTS, IDC_CONTACTS, ID_FILE_CONTACTS, SERVICE_KIND_CONTACTS},
      {WK_CALENDAR, IDC_CALENDAR, ID_FILE_CALENDAR, SERVICE_KIND_CALENDAR},
      {WK_TODO, IDC_TODO, ID_FILE_TODO, SERVICE_KIND_TODO},
      {WK_VIDEO, IDC_VIDEO, ID_FILE_VIDEO, SERVICE_KIND_VIDEO},
      {WK_AUDIO, IDC_AUDIO, ID_FILE_AUDIO, SERVICE_KIND_AUDIO},
      {WK_IMAGE, IDC_IMAGE, ID_FILE_IMAGE, SERVICE_KIND_IMAGE},
      {WK_VOICE, IDC_VOICE, ID_FILE_VOICE, SERVICE_KIND_VOICE},
      {WK_ANY_FILES, IDC_ANY_FILES, ID_FILE_ANY_FILES, SERVICE_KIND_ANY_FILES},
  };
  for (const Row& row : rows) {
    // Tags every failure inside the loop with the kind of the row that produced it.
    SCOPED_TRACE(row.kind);
    // ASSERT rather than EXPECT, so a missing button ends the test before the next line
    // dereferences nullptr.
    ASSERT_NE(FindKindByButton(row.button), nullptr);
    EXPECT_EQ(FindKindByButton(row.button)->windowKind, row.kind);
    EXPECT_EQ(KindForMenuCommand(row.command, WK_VOICE), row.kind);
    EXPECT_EQ(ServiceKindOf(row.kind), row.serviceKind);
  }
  // The two "My" kinds have no button or menu command in the table, yet still map to their own
  // service kinds.
  EXPECT_EQ(ServiceKindOf(WK_MY_VIDEO), SERVICE_KIND_MY_VIDEO);
  EXPECT_EQ(ServiceKindOf(WK_MY_IMAGE), SERVICE_KIND_MY_IMAGE);
  // Numbers outside the known window kinds, such as 0 and 11, give service kind 0 instead of
  // failing.
  EXPECT_EQ(ServiceKindOf(0), 0);
  EXPECT_EQ(ServiceKindOf(11), 0);
  // A button that selects no kind, such as backup, yields nullptr, so callers must check before
  // reading windowKind.
  EXPECT_EQ(FindKindByButton(IDC_BACKUP), nullptr);
}

TEST(OperationKinds, MenuCommandsWithoutAKindKeepTheCurrentOne) {
  // Commands that name no kind return the current kind unchanged, whatever that kind is.
  EXPECT_EQ(KindForMenuCommand(32793, WK_AUDIO), WK_AUDIO);
  EXPECT_EQ(KindForMenuCommand(32794, WK_IMAGE), WK_IMAGE);
  EXPECT_EQ(KindForMenuCommand(ID_FILE_BACKUP, WK_TODO), WK_TODO);
}

TEST(OperationKinds, FileTypeHintsPerButton) {
  // Each hint is a comma-separated list ending in a full stop. A button with no file kind gets an
  // empty string rather than null, which EXPECT_STREQ can compare.
  EXPECT_STREQ(FileTypesOfButton(IDC_CONTACTS), "VCF.");
  EXPECT_STREQ(FileTypesOfButton(IDC_CALENDAR), "VCS.");
  EXPECT_STREQ(FileTypesOfButton(IDC_TODO), "VCS.");
  EXPECT_STREQ(FileTypesOfButton(IDC_VIDEO), "MP4, WMV, 3GP, ASF.");
  EXPECT_STREQ(FileTypesOfButton(IDC_AUDIO), "AAC, WMA, 3GA, MP3, ASF, MID, MIDI.");
  EXPECT_STREQ(FileTypesOfButton(IDC_IMAGE), "JPG, JPEG, JPE, JFIF, GIF, PNG, BMP, WBMP.");
  EXPECT_STREQ(FileTypesOfButton(IDC_VOICE), "AMR, WAV.");
  EXPECT_STREQ(FileTypesOfButton(IDC_ANY_FILES), "*.*.");
  EXPECT_STREQ(FileTypesOfButton(IDC_BACKUP), "");
}

TEST(OperationRules, OutlookFlagAndProgressDialogFollowActionAndKind) {
  EXPECT_EQ(OutlookFlagFor(ACTION_RECEIVE_ALL, WK_CONTACTS), 1);
  EXPECT_EQ(OutlookFlagFor(ACTION_RECEIVE_ALL, WK_TODO), 0);
  EXPECT_EQ(OutlookFlagFor(ACTION_RECEIVE_ALL_OUTLOOK, WK_TODO), 1);
  EXPECT_EQ(OutlookFlagFor(ACTION_RECEIVE_ALL, WK_CALENDAR), 0);

  // A receive-all of a file kind uses the double dialog, while a calendar receive and a video send
  // use the single one.
  EXPECT_EQ(ProgressDialogForTransfer(ACTION_RECEIVE_ALL, WK_CALENDAR), ProgressDialogKind::Single);
  EXPECT_EQ(ProgressDialogForTransfer(ACTION_RECEIVE_ALL, WK_MY_IMAGE), ProgressDialogKind::Double);
  EXPECT_EQ(ProgressDialogForTransfer(ACTION_SEND, WK_VIDEO), ProgressDialogKind::Single);

  // Port 0 gives an empty name; port 4 gives "COM4".
  EXPECT_EQ(PortNameFor(0), "");
  EXPECT_EQ(PortNameFor(4), "COM4");
}

// What each notice does to the progress dialogs, by situation.
struct NoticeRow {
  // Shown as the test-case name and by PrintTo when a row fails.
  const char* name;
  unsigned int message;
  int action;
  int kind;
  // A quick run leaves every dialog and bar alone but still arms the timeout.
  bool quick;
  // Set when a conversion has already begun; the contacts caption is then not set a second time.
  bool converting;
  // Paired with caption: the dialog whose caption changes and the string id it gets. P::None with
  // 0 means no caption change.
  ProgressDialogKind captionDialog;
  int caption;
  // The bar whose position moves; the test expects setPosition exactly when this is not None.
  BarKind bar;
  bool disableCancel;
  bool armTimeout;
};

// gtest hook: prints a parameter as its name, so failure output names the situation instead of
// dumping the struct.
void PrintTo(const NoticeRow& row, std::ostream* out) { *out << row.name; }

class StatusNotice : public ::testing::TestWithParam<NoticeRow> {};

TEST_P(StatusNotice, AddressesTheRightDialogAndBar) {
  const NoticeRow& row = GetParam();
  NoticeContext context;
  context.action = row.action;
  context.windowKind = row.kind;
  context.quickProcess = row.quick;
  context.converting = row.converting;
  // Every row runs with the single dialog already open, so the table covers only that case.
  context.singleExists = true;
  const NoticeEffect effect = DecideStatusNotice(row.message, context);
  EXPECT_EQ(effect.captionDialog, row.captionDialog);
  EXPECT_EQ(effect.captionString, row.caption);
  EXPECT_EQ(effect.bar, row.bar);
  // Derived from the bar instead of stored in the row, which ties the two: a moving bar always
  // gets a position and no bar never does.
  EXPECT_EQ(effect.setPosition, row.bar != BarKind::None);
  EXPECT_EQ(effect.disableCancel, row.disableCancel);
  EXPECT_EQ(effect.armTimeout, row.armTimeout);
}

using P = ProgressDialogKind;
using B = BarKind;
// Auth challenges caption the dialog that owns the transfer. A selected receive of images uses the
// single dialog, and a receive-all of images uses the double one. Sends and quick runs are left
// untouched. Data end disables Cancel for contacts but not for voice. Data change captions
// contacts only once, does nothing for calendar and moves the conversion bar for files. In this
// table only the file-list notice and the unknown notice 0x600 leave the timer unarmed.
INSTANTIATE_TEST_SUITE_P(
    Table, StatusNotice,
    ::testing::Values(
        NoticeRow{"AuthPimOnSingle", WM_STATUSNOTICE_AUTHCHALLENGE, ACTION_RECEIVE_ALL, WK_CALENDAR, false, false,
                  P::Single, 451, B::None, false, true},
        NoticeRow{"AuthFilesOnDouble", WM_STATUSNOTICE_AUTHCHALLENGE, ACTION_RECEIVE_ALL, WK_IMAGE, false, false,
                  P::Double, 451, B::None, false, true},
        NoticeRow{"AuthSelectedOnSingle", WM_STATUSNOTICE_AUTHCHALLENGE, ACTION_RECEIVE_SELECTED, WK_IMAGE, false,
                  false, P::Single, 451, B::None, false, true},
        NoticeRow{"AuthSendUntouched", WM_STATUSNOTICE_AUTHCHALLENGE, ACTION_SEND, WK_CONTACTS, false, false,
                  P::None, 0, B::None, false, true},
        NoticeRow{"AuthQuickUntouched", WM_STATUSNOTICE_AUTHCHALLENGE, ACTION_RECEIVE_ALL, WK_CONTACTS, true, false,
                  P::None, 0, B::None, false, true},
        NoticeRow{"ResponseOnlyTimer", WM_STATUSNOTICE_RESPONSE, ACTION_RECEIVE_ALL, WK_CONTACTS, false, false,
                  P::None, 0, B::None, false, true},
        NoticeRow{"StartPim", WM_STATUSNOTICE_DATASTART, ACTION_RECEIVE_ALL, WK_TODO, false, false, P::Single, 505,
                  B::Single, false, true},
        NoticeRow{"StartFiles", WM_STATUSNOTICE_DATASTART, ACTION_RECEIVE_ALL, WK_AUDIO, false, false, P::Double,
                  505, B::Transfer, false, true},
        NoticeRow{"StartQuick", WM_STATUSNOTICE_DATASTART, ACTION_RECEIVE_ALL, WK_AUDIO, true, false, P::None, 0,
                  B::None, false, true},
        NoticeRow{"ObjectSendFiles", WM_STATUSNOTICE_DATAOBJECT, ACTION_SEND, WK_VIDEO, false, false, P::None, 0,
                  B::Single, false, true},
        NoticeRow{"TotalFiles", WM_STATUSNOTICE_DATATOTAL, ACTION_RECEIVE_ALL, WK_VIDEO, false, false, P::None, 0,
                  B::Transfer, false, true},
        NoticeRow{"EndPimDisablesCancel", WM_STATUSNOTICE_DATAEND, ACTION_RECEIVE_ALL, WK_CONTACTS, false, false,
                  P::None, 0, B::Single, true, true},
        NoticeRow{"EndFiles", WM_STATUSNOTICE_DATAEND, ACTION_RECEIVE_ALL, WK_VOICE, false, false, P::None, 0,
                  B::Transfer, false, true},
        NoticeRow{"ListProgress", WM_STATUSNOTICE_MAKEFILELIST, ACTION_RECEIVE_SELECTED, WK_VOICE, false, false,
                  P::Single, 504, B::Single, false, true},
        NoticeRow{"ListReadyNoTimer", WM_STATUSNOTICE_FILELIST, ACTION_RECEIVE_SELECTED, WK_VOICE, false, false,
                  P::None, 0, B::None, false, false},
        NoticeRow{"ChangeContactsCaption", WM_STATUSNOTICE_DATACHANGE, ACTION_RECEIVE_ALL, WK_CONTACTS, false,
                  false, P::Single, 507, B::None, false, true},
        NoticeRow{"ChangeContactsOnce", WM_STATUSNOTICE_DATACHANGE, ACTION_RECEIVE_ALL, WK_CONTACTS, false, true,
                  P::None, 0, B::None, false, true},
        NoticeRow{"ChangeCalendarNothing", WM_STATUSNOTICE_DATACHANGE, ACTION_RECEIVE_ALL, WK_CALENDAR, false,
                  false, P::None, 0, B::None, false, true},
        NoticeRow{"ChangeFilesConversionBar", WM_STATUSNOTICE_DATACHANGE, ACTION_RECEIVE_ALL, WK_IMAGE, false,
                  false, P::None, 0, B::Conversion, false, true},
        NoticeRow{"UnknownNoticeNoTimer", 0x600, ACTION_RECEIVE_ALL, WK_IMAGE, false, false, P::None, 0, B::None,
                  false, false}),
    test::CaseName());

}  // namespace
}  // namespace tidewell::app
