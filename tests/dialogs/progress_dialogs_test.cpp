// The one-bar and two-bar progress dialogs: captions per mode, bars that
// never move back, Cancel that aborts once, and the conversion stage that
// cannot be cancelled.
#include <QLabel>
#include <QProgressBar>
#include <QtTest>

#include "app/services/dialogs/progress_dlg.h"
#include "app/services/dialogs/progress_mode.h"
#include "app/services/dialogs/two_stage_progress_dlg.h"
#include "dialog_test_support.h"

using namespace tidewell::app;
using tidewell::test::ButtonOf;

namespace {

// Counts calls to the abort hook that the dialogs reach through AppState. A free function with a
// global counter is used so that its address can be stored in lpAbortIF.
int g_abortCalls = 0;
int CountAbort() { return ++g_abortCalls; }

// Resets the counter to zero, so each test that builds its state here starts clean, whatever
// earlier rows left behind.
AppState StateCountingAborts() {
  g_abortCalls = 0;
  AppState state;
  state.lpAbortIF = &CountAbort;
  return state;
}

// Everything a user can do to cancel, twice over.
template <typename Dialog>
void TryEveryCancel(Dialog& dialog) {
  // Makes four cancel attempts: two clicks on Cancel, then Escape, then close. The tests expect at
  // most one abort from all of them, exactly one in cancelAbortsOnce and none in the conversion
  // stage.
  QPushButton* cancel = ButtonOf(dialog, "Cancel");
  QTest::mouseClick(cancel, Qt::LeftButton);
  QTest::mouseClick(cancel, Qt::LeftButton);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  dialog.close();
}

}  // namespace

class ProgressDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Modes are 0 transfer, 1 list retrieval, 3 quick backup, 4 quick backup for Outlook and 5 quick
  // restore. In quick modes the status names the kind and its folder, and Any Files falls back to
  // "Transferring data...". Mode 2 is the one case where the two dialogs differ: the one-bar
  // dialog shows "Transferring data..." and the two-bar dialog shows "Authentication".
  void captions_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("singleStatus");
    QTest::addColumn<QString>("doubleStatus");
    QTest::newRow("transfer") << 0 << int(WK_CONTACTS) << "Data transfer" << "Authentication" << "Authentication";
    QTest::newRow("list retrieval") << 1 << int(WK_IMAGE) << "Retrieve list file" << "Authentication"
                                    << "Authentication";
    QTest::newRow("other mode") << 2 << int(WK_TODO) << "Data transfer" << "Transferring data..."
                                << "Authentication";
    QTest::newRow("quick backup, Image") << 3 << int(WK_IMAGE) << "Quick backup" << "Image (Folder:IMAGE)"
                                         << "Image (Folder:IMAGE)";
    QTest::newRow("quick backup for Outlook, Contacts")
        << 4 << int(WK_CONTACTS) << "Quick backup for Outlook" << "Contacts" << "Contacts";
    QTest::newRow("quick restore, My Video") << 5 << int(WK_MY_VIDEO) << "Quick restore"
                                             << "Video (Folder:MY VIDEO)" << "Video (Folder:MY VIDEO)";
    QTest::newRow("quick restore, Any Files") << 5 << int(WK_ANY_FILES) << "Quick restore"
                                              << "Transferring data..." << "Transferring data...";
  }
  void captions() {
    QFETCH(int, mode);
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, singleStatus);
    QFETCH(QString, doubleStatus);
    AppState state;
    {
      // The one-bar dialog lives in its own block, so it is destroyed before the two-bar dialog is
      // built on the same state. m_nOpenProgress must then switch from the single value to the
      // double value.
      CProgressDlg single(state, mode, kind);
      QCOMPARE(single.windowTitle(), title);
      QCOMPARE(single.GetStatusText(), singleStatus);
      QCOMPARE(single.GetPos(), 0);
      QCOMPARE(state.m_nOpenProgress, int(OPEN_PROGRESS_SINGLE));
    }
    CTwoStageProgressDlg twoStage(state, mode, kind);
    QCOMPARE(twoStage.windowTitle(), title);
    QCOMPARE(twoStage.GetUpperText(), doubleStatus);
    QCOMPARE(twoStage.GetLowerText(), QString());
    QCOMPARE(state.m_nOpenProgress, int(OPEN_PROGRESS_DOUBLE));
  }

  // Each list is applied in order to all three bars. The expected values are the running maximum
  // capped at 100; for example, 10, 5, 50, 49, 51 shows as 10, 10, 50, 50, 51.
  void barsNeverMoveBack_data() {
    QTest::addColumn<QList<int>>("requested");
    QTest::addColumn<QList<int>>("shown");
    QTest::newRow("forward and back") << QList<int>{10, 5, 50, 49, 51} << QList<int>{10, 10, 50, 50, 51};
    QTest::newRow("150 shows as 100, then stays") << QList<int>{150, 20, 100} << QList<int>{100, 100, 100};
    QTest::newRow("negative") << QList<int>{-1, 0} << QList<int>{0, 0};
  }
  void barsNeverMoveBack() {
    QFETCH(QList<int>, requested);
    QFETCH(QList<int>, shown);
    AppState state;
    CProgressDlg single(state, PROGRESS_TRANSFER, WK_IMAGE);
    CTwoStageProgressDlg twoStage(state, PROGRESS_TRANSFER, WK_CONTACTS);
    QList<int> singleSeen, upperSeen, lowerSeen;
    for (int pos : requested) {
      single.SetPos(pos);
      twoStage.SetUpperPos(pos);
      twoStage.SetLowerPos(pos);
      singleSeen << single.GetPos();
      upperSeen << twoStage.GetUpperPos();
      lowerSeen << twoStage.GetLowerPos();
    }
    QCOMPARE(singleSeen, shown);
    QCOMPARE(upperSeen, shown);
    QCOMPARE(lowerSeen, shown);
    // Checks the QProgressBar widget itself as well, not only GetPos, so the shown bar must match
    // the stored position.
    QCOMPARE(single.findChild<QProgressBar*>()->value(), shown.back());
  }

  // userCancel and quickCancel are the expected values of m_bUserCancel and m_bQuickCancel.
  // One-bar transfer and list retrieval set the user flag, and the quick modes set the quick flag.
  // The two-bar transfer sets neither flag but still calls the abort hook once.
  void cancelAbortsOnce_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("twoStage");
    QTest::addColumn<int>("userCancel");
    QTest::addColumn<int>("quickCancel");
    QTest::newRow("one bar, transfer") << 0 << false << 1 << 0;
    QTest::newRow("one bar, list retrieval") << 1 << false << 1 << 0;
    QTest::newRow("one bar, quick backup") << 3 << false << 0 << 1;
    QTest::newRow("one bar, quick restore") << 5 << false << 0 << 1;
    QTest::newRow("two bars, transfer") << 0 << true << 0 << 0;
    QTest::newRow("two bars, quick backup for Outlook") << 4 << true << 0 << 1;
  }
  void cancelAbortsOnce() {
    QFETCH(int, mode);
    QFETCH(bool, twoStage);
    QFETCH(int, userCancel);
    QFETCH(int, quickCancel);
    AppState state = StateCountingAborts();
    bool stillShown = false, cancelEnabled = true;
    // Each dialog exists only inside its branch. Its visibility and Cancel state are read before
    // it is destroyed, and the shared state is compared afterwards.
    if (twoStage) {
      CTwoStageProgressDlg dialog(state, mode, WK_CONTACTS);
      dialog.show();
      TryEveryCancel(dialog);
      stillShown = dialog.isVisible();
      cancelEnabled = dialog.IsCancelEnabled();
    } else {
      CProgressDlg dialog(state, mode, WK_CONTACTS);
      dialog.show();
      TryEveryCancel(dialog);
      stillShown = dialog.isVisible();
      cancelEnabled = dialog.IsCancelEnabled();
    }
    // Four attempts must give exactly one abort. The dialog must stay visible because ending it is
    // left to the main window, and Cancel must be disabled after the first attempt.
    QCOMPARE(g_abortCalls, 1);
    QCOMPARE(state.m_bUserCancel, userCancel);
    QCOMPARE(state.m_bQuickCancel, quickCancel);
    QVERIFY2(stillShown, "the main window ends the dialog");
    QVERIFY(!cancelEnabled);
  }

  void mainWindowEndsTheDialog() {
    AppState state;
    CProgressDlg dialog(state, PROGRESS_TRANSFER, WK_CONTACTS);
    // EndDialog is queued with a zero-delay timer so that it runs inside the event loop that exec
    // starts. exec must return the code passed, 2.
    QTimer::singleShot(0, &dialog, [&] { dialog.EndDialog(2); });
    QCOMPARE(dialog.exec(), 2);
  }

  // In the conversion stage Cancel is disabled. The upper text becomes "Data transferred." in
  // transfer mode, while quick backup keeps the kind name, here Calendar.
  void conversionStageCannotBeCancelled_data() {
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("upperAfter");
    QTest::newRow("transfer") << 0 << "Data transferred.";
    QTest::newRow("quick backup keeps the kind") << 3 << "Calendar";
  }
  void conversionStageCannotBeCancelled() {
    QFETCH(int, mode);
    QFETCH(QString, upperAfter);
    AppState state = StateCountingAborts();
    CTwoStageProgressDlg dialog(state, mode, WK_CALENDAR);
    dialog.show();
    // An upper bar at 100 on its own leaves Cancel enabled; only the following move of the lower
    // bar starts the conversion stage.
    dialog.SetUpperPos(100);
    QVERIFY(dialog.IsCancelEnabled());
    dialog.SetLowerPos(10);
    QCOMPARE(dialog.GetUpperText(), upperAfter);
    QCOMPARE(dialog.GetLowerText(), QStringLiteral("Converting data..."));
    QVERIFY(!dialog.IsCancelEnabled());
    // Text the caller sets after the switch must survive the next move of the lower bar, so the
    // upper text is replaced only once.
    dialog.SetUpperText("next");
    dialog.SetLowerPos(20);
    QCOMPARE(dialog.GetUpperText(), QStringLiteral("next"));
    // With Cancel disabled, none of the four attempts may call the abort hook or set the quick
    // flag.
    TryEveryCancel(dialog);
    QCOMPARE(g_abortCalls, 0);
    QCOMPARE(state.m_bQuickCancel, 0);
  }

  // Return, Enter and Space go first to the dialog and then to the focused Cancel button. None of
  // them may abort, disable Cancel or hide the dialog.
  void enterAndSpaceDoNothingInTheTwoBarDialog() {
    AppState state = StateCountingAborts();
    CTwoStageProgressDlg dialog(state, PROGRESS_TRANSFER, WK_CALENDAR);
    dialog.show();
    QPushButton* cancel = ButtonOf(dialog, "Cancel");
    cancel->setFocus();
    for (QWidget* target : {static_cast<QWidget*>(&dialog), static_cast<QWidget*>(cancel)}) {
      QTest::keyClick(target, Qt::Key_Return);
      QTest::keyClick(target, Qt::Key_Enter);
      QTest::keyClick(target, Qt::Key_Space);
    }
    QCOMPARE(g_abortCalls, 0);
    QVERIFY(dialog.IsCancelEnabled());
    QVERIFY(dialog.isVisible());
  }
};

QTEST_MAIN(ProgressDialogsTest)
#include "progress_dialogs_test.moc"
