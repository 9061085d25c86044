// The operation choice (texts, results, the 57-pixel layout rule), the
// version dialog, the splash and the hover-reporting button.
#include <QLabel>
#include <QRadioButton>
#include <QtTest>

#include "app/services/dialogs/hover_button.h"
#include "app/services/dialogs/operation_dlg.h"
#include "app/services/dialogs/program_badge.h"
#include "app/services/dialogs/splash_wnd.h"
#include "app/services/dialogs/version_dlg.h"
#include "dialog_test_support.h"
#include "platform/status_messages.h"

using namespace tidewell::app;
using tidewell::test::ButtonOf;
using tidewell::test::PostedNotices;

namespace {

// Collects the texts of the radio buttons that are not hidden, in the order findChildren returns
// them. The expected lists therefore also fix the order of the choices.
QStringList VisibleChoices(COperationDlg& dialog) {
  QStringList texts;
  for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
    if (!radio->isHidden()) texts << radio->text();
  }
  return texts;
}

// Matches on the exact text, ampersand included, and returns the first radio that matches. It
// returns nullptr when no radio has that text.
QRadioButton* RadioOf(COperationDlg& dialog, const QString& text) {
  for (QRadioButton* radio : dialog.findChildren<QRadioButton*>()) {
    if (radio->text() == text) return radio;
  }
  return nullptr;
}

// The ampersands mark keyboard mnemonics, and QRadioButton::text() returns them, so these
// constants must keep them to compare equal.
const QString kSend = QStringLiteral("&Send (PC->Handset)");
const QString kReceiveAll = QStringLiteral("Receive &All (Handset->PC)");
const QString kSelected = QStringLiteral("Receive selected &file (Handset->PC)");
const QString kOutlook = QStringLiteral("Receive All (Handset->PC) in &Outlook format");
const QString kQuickRestore = QStringLiteral("Quick &restore (PC -> handset)");
const QString kQuickBackup = QStringLiteral("Quick &backup (handset -> PC)");
const QString kQuickOutlook = QStringLiteral("Quick backup for &Outlook (handset -> PC)");

}  // namespace

class SmallDialogsTest : public QObject {
  Q_OBJECT

 private slots:
  // Each row gives a kind and the quick flag, then the expected title and the visible choices in
  // order. Only the non-quick Video and Image rows get the two folder choices and the other title.
  // The quick row uses Image to show that quick mode drops them even for a kind that has them.
  void operationChoices_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("quick");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("choices");
    QTest::newRow("Contacts: send and receive all only")
        << int(WK_CONTACTS) << false << "Select operation" << QStringList{kSend, kReceiveAll};
    QTest::newRow("Calendar") << int(WK_CALENDAR) << false << "Select operation" << QStringList{kSend, kReceiveAll};
    QTest::newRow("To Do: Outlook format") << int(WK_TODO) << false << "Select operation"
                                           << QStringList{kSend, kReceiveAll, kOutlook};
    QTest::newRow("Audio") << int(WK_AUDIO) << false << "Select operation"
                           << QStringList{kSend, kReceiveAll, kSelected};
    QTest::newRow("Video: folder choices")
        << int(WK_VIDEO) << false << "Folder selection and functions"
        << QStringList{"Folder:&VIDEO", "Folder:&MY VIDEO", kSend, kReceiveAll, kSelected};
    QTest::newRow("Image: folder choices")
        << int(WK_IMAGE) << false << "Folder selection and functions"
        << QStringList{"Folder:&IMAGE", "Folder:&MY IMAGE", kSend, kReceiveAll, kSelected};
    QTest::newRow("quick, from the Image kind") << int(WK_IMAGE) << true << "Select operation"
                                                << QStringList{kQuickRestore, kQuickBackup, kQuickOutlook};
  }
  // The dialog is never shown, so only isHidden(), not visibility, separates created radios from
  // the ones that count.
  void operationChoices() {
    QFETCH(int, kind);
    QFETCH(bool, quick);
    QFETCH(QString, title);
    QFETCH(QStringList, choices);
    AppState state;
    COperationDlg dialog(state, kind, quick);
    QCOMPARE(dialog.windowTitle(), title);
    QCOMPARE(VisibleChoices(dialog), choices);
    QVERIFY(ButtonOf(dialog, "OK"));
    QVERIFY(ButtonOf(dialog, "Cancel"));
  }

  // An empty folder or choice means no click. The result column is what GetResult() should return,
  // and kindAfter is what GetObjectKind() should return after OK.
  void operationResults_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("quick");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("choice");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("kindAfter");
    // With no click at all the result is still 1, the Send value, because the first operation
    // choice starts checked.
    QTest::newRow("first choice is preset: send") << int(WK_AUDIO) << false << "" << "" << 1 << int(WK_AUDIO);
    QTest::newRow("receive all") << int(WK_CONTACTS) << false << "" << kReceiveAll << 2 << int(WK_CONTACTS);
    QTest::newRow("To Do: Outlook yields 4") << int(WK_TODO) << false << "" << kOutlook << 4 << int(WK_TODO);
    QTest::newRow("Voice: selected yields 3") << int(WK_VOICE) << false << "" << kSelected << 3 << int(WK_VOICE);
    // Picking the second folder changes the object kind. The operation result still comes only
    // from the operation choice, 3 for the selected-file choice here.
    QTest::newRow("Video, MY VIDEO becomes 9")
        << int(WK_VIDEO) << false << "Folder:&MY VIDEO" << kSelected << 3 << int(WK_MY_VIDEO);
    QTest::newRow("Image, MY IMAGE becomes 10")
        << int(WK_IMAGE) << false << "Folder:&MY IMAGE" << kSend << 1 << int(WK_MY_IMAGE);
    QTest::newRow("Image, IMAGE stays 6") << int(WK_IMAGE) << false << "Folder:&IMAGE" << kReceiveAll << 2
                                          << int(WK_IMAGE);
    // Quick results share their numbers with the normal choices at the same place: the first quick
    // choice gives 1 and the third gives 4.
    QTest::newRow("quick restore") << int(WK_CONTACTS) << true << "" << kQuickRestore << 1 << int(WK_CONTACTS);
    QTest::newRow("quick backup for Outlook") << int(WK_VIDEO) << true << "" << kQuickOutlook << 4 << int(WK_VIDEO);
  }
  // Each click lands at (6, 6), near the left edge where the radio indicator sits, rather than at
  // the centre of the widget.
  void operationResults() {
    QFETCH(int, kind);
    QFETCH(bool, quick);
    QFETCH(QString, folder);
    QFETCH(QString, choice);
    QFETCH(int, result);
    QFETCH(int, kindAfter);
    AppState state;
    COperationDlg dialog(state, kind, quick);
    dialog.show();
    if (!folder.isEmpty()) QTest::mouseClick(RadioOf(dialog, folder), Qt::LeftButton, {}, QPoint(6, 6));
    if (!choice.isEmpty()) QTest::mouseClick(RadioOf(dialog, choice), Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(ButtonOf(dialog, "OK"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.GetResult(), result);
    QCOMPARE(dialog.GetObjectKind(), kindAfter);
  }

  // The folder radio is clicked, yet after Cancel the kind is still WK_VIDEO. So the kind switch
  // is applied only when the dialog is accepted, and OPERATION_NONE marks the missing result.
  void operationCancelLeavesNoResult() {
    AppState state;
    COperationDlg dialog(state, WK_VIDEO, false);
    dialog.show();
    QTest::mouseClick(RadioOf(dialog, "Folder:&MY VIDEO"), Qt::LeftButton, {}, QPoint(6, 6));
    QTest::mouseClick(ButtonOf(dialog, "Cancel"), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QCOMPARE(dialog.GetResult(), int(OPERATION_NONE));
    QCOMPARE(dialog.GetObjectKind(), int(WK_VIDEO));
  }

  // Each row is a dialog without folder choices. It is compared against a non-quick Image dialog,
  // which has them.
  void withoutFolderChoicesEverythingMovesUp57Pixels_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("quick");
    QTest::newRow("Audio") << int(WK_AUDIO) << false;
    QTest::newRow("Contacts") << int(WK_CONTACTS) << false;
    QTest::newRow("quick from Image") << int(WK_IMAGE) << true;
  }
  // The two folder choices take 57 pixels. Without them the dialog is 57 pixels shorter, and OK,
  // Cancel and each operation choice sit 57 pixels higher.
  void withoutFolderChoicesEverythingMovesUp57Pixels() {
    QFETCH(int, kind);
    QFETCH(bool, quick);
    AppState state;
    COperationDlg withFolders(state, WK_IMAGE, false);
    COperationDlg without(state, kind, quick);
    QVERIFY(withFolders.HasFolderChoices());
    QVERIFY(!without.HasFolderChoices());
    QCOMPARE(withFolders.height() - without.height(), 57);
    const auto y = [](COperationDlg& dialog, const QString& text) { return ButtonOf(dialog, text)->geometry().y(); };
    QCOMPARE(y(withFolders, "OK") - y(without, "OK"), 57);
    QCOMPARE(y(withFolders, "Cancel") - y(without, "Cancel"), 57);
    // findChildren also returns hidden radios, so indices 2 to 4 exist even in the Contacts
    // dialog, which shows only two choices.
    const QList<QRadioButton*> choicesWith = withFolders.findChildren<QRadioButton*>();
    const QList<QRadioButton*> choicesWithout = without.findChildren<QRadioButton*>();
    // The three operation choices follow the two folder choices.
    for (int i = 2; i < 5; ++i) QCOMPARE(choicesWith[i]->y() - choicesWithout[i]->y(), 57);
  }

  // A label holding a pixmap is taken as the badge, and every other label adds its text in order.
  // The badge size is checked in device-independent pixels, so a high-DPI pixmap still matches
  // kBadgeWidth by kBadgeHeight.
  void versionDialogShowsTheTwoLines() {
    AppState state;
    CVersionDlg dialog(state, "Orrin PC File Transfer Ver0.1", "Copyright (C) 2026 The Tidewell developers");
    dialog.show();
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Version information"));
    QStringList texts;
    QLabel* badge = nullptr;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
      if (!label->pixmap().isNull()) badge = label;
      else texts << label->text();
    }
    QCOMPARE(texts, QStringList({"Orrin PC File Transfer Ver0.1", "Copyright (C) 2026 The Tidewell developers"}));
    QVERIFY(badge);
    QCOMPARE(badge->pixmap().deviceIndependentSize().toSize(), QSize(kBadgeWidth, kBadgeHeight));
    QTest::mouseClick(ButtonOf(dialog, "OK"), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
  }

  void splashIgnoresEnterEscapeAndClose() {
    // An hour-long duration keeps the splash from ending on its own while the keys are sent.
    SetSplashDurationForTesting(std::chrono::hours(1));
    CSplashWnd splash("Orrin PC File Transfer Ver0.1", "Copyright");
    bool shownThroughout = false;
    // DoModal blocks, so the key presses run from a zero-delay timer once its event loop is going.
    // done(Rejected) then ends that loop so DoModal returns.
    QTimer::singleShot(0, &splash, [&] {
      QTest::keyClick(&splash, Qt::Key_Escape);
      QTest::keyClick(&splash, Qt::Key_Return);
      QTest::keyClick(&splash, Qt::Key_Enter);
      const bool closed = splash.close();  // Alt+F4
      // close() returns false when the close is refused. The check needs both that result and the
      // splash still being visible.
      shownThroughout = splash.isVisible() && !closed;
      splash.done(QDialog::Rejected);
    });
    splash.DoModal();
    // The override is cleared before any QVERIFY, because a failing check returns from the test
    // and would leave the hour-long duration in place. Cleared, SplashDuration() is back at 2000
    // ms.
    SetSplashDurationForTesting({});
    QVERIFY(shownThroughout);
    QCOMPARE(SplashDuration(), std::chrono::milliseconds(2000));
  }

  void splashEndsItself() {
    // With a 1 ms duration the splash ends itself, and DoModal reports Accepted.
    SetSplashDurationForTesting(std::chrono::milliseconds(1));
    CSplashWnd splash("Orrin PC File Transfer Ver0.1", "Copyright");
    QCOMPARE(splash.DoModal(), int(QDialog::Accepted));
    SetSplashDurationForTesting({});
  }

  // The pointer starts outside the button, moves three times inside and twice outside. Exactly two
  // notices with id 1003 may result, 1 on entering and 0 on leaving, so moves within either area
  // post nothing more.
  void hoverButtonReportsEnterAndLeaveOnce() {
    PostedNotices main;
    QWidget window;
    window.resize(300, 200);
    auto* button = new CHoverButton(1003, main.Window(), &window);
    button->setGeometry(20, 20, 100, 40);
    window.show();
    // The window must be exposed before the synthetic moves, or no enter and leave events would
    // reach the button.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTest::mouseMove(&window, QPoint(250, 150));
    QTest::mouseMove(button, QPoint(10, 10));
    QTest::mouseMove(button, QPoint(50, 20));
    QTest::mouseMove(button, QPoint(90, 30));
    QTest::mouseMove(&window, QPoint(250, 150));
    QTest::mouseMove(&window, QPoint(260, 160));
    using Notice = PostedNotices::Notice;
    const unsigned int hover = tidewell::WM_STATUSNOTICE_UI_BUTTONHOVER;
    QVERIFY(main.notices == std::vector<Notice>({{hover, 1003, 1}, {hover, 1003, 0}}));
  }
};

QTEST_MAIN(SmallDialogsTest)
#include "small_dialogs_test.moc"
