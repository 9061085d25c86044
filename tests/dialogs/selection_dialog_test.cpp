// The receive selection dialog on a real work file: ticking with the space
// bar, Ctrl+A and the context menu, "&Download" that rewrites the file with
// the ticked titles, and Cancel that only tells the main window.
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

#include "app/services/dialogs/sel_down.h"
#include "dialog_test_support.h"
#include "platform/status_messages.h"

using namespace tidewell::app;
using tidewell::CSelectionFileList;
using tidewell::test::ButtonOf;
using tidewell::test::MessageScript;
using tidewell::test::PostedNotices;
using tidewell::test::WriteFile;

namespace {

// The button's text exactly as looked up by Download(), mnemonic ampersand included; a text that
// differs finds no button.
const QString kDownload = QStringLiteral("&Download");
// Five CRLF-ended lines, each a title, a file name and a number joined by colons; every fixture
// writes this as the work file unless a test passes other content.
const std::string kFiveTitles =
    "Sunset:sunset.jpg:0\r\nHarbour:harbour.jpg:1\r\nGarden:garden.png:2\r\nSnow:snow.jpg:3\r\nCat:cat.gif:4\r\n";

// A file that cannot be opened reads as an empty string, so a missing file and an empty one
// compare the same here.
std::string ReadAll(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll().toStdString();
}

// Runs the dialog; `during` runs once it is up and must end it.
int RunDialog(CSelDown& dialog, CSelectionFileList& list, const std::function<void()>& during) {
  // The zero-delay timer queues `during` for the event loop that DoModal runs, so it runs after
  // the dialog has loaded its list; with the dialog as context, it is dropped if the dialog is
  // destroyed first.
  QTimer::singleShot(0, &dialog, during);
  return dialog.DoModal(list);
}

// Members are built in declaration order, so the folder, state and main window exist before the
// dialog's constructor uses them; the work file is written in the constructor body, after the
// dialog is built but before any DoModal.
struct Fixture {
  Fixture(int kind = WK_IMAGE, const std::string& content = kFiveTitles)
      : dialog(state, kind, folder.path().toStdString(), main.Window()) {
    WriteFile((folder.path() + "/~filelist.tmp").toStdString(), content);
    // The main window ends the dialog when told of a cancel.
    main.onPost = [this](const PostedNotices::Notice&) {
      // The dialog is ended from a queued call, not from inside the notice call itself, so the
      // dialog's own cancel handling finishes first.
      QTimer::singleShot(0, &dialog, [this] { dialog.EndDialog(QDialog::Rejected); });
    };
  }

  // findChild returns the first table widget found, which these tests take to be the title list.
  QTableWidget* Titles() { return dialog.findChild<QTableWidget*>(); }
  QPushButton* Download() { return ButtonOf(dialog, kDownload); }
  // This only changes the selection; no tick changes until a key or menu entry acts on the
  // selected rows.
  void SelectRows(std::initializer_list<int> rows) {
    Titles()->clearSelection();
    for (int row : rows) {
      Titles()->selectionModel()->select(Titles()->model()->index(row, 0),
                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
  }
  // The key event goes straight to the table widget, so it does not depend on where the focus is.
  void PressOnList(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(Titles(), key, modifiers);
  }
  // Reads the check state of column 0 for each row in order; for example, with only rows 0 and 2
  // ticked it gives {true, false, true, false, false}.
  QList<bool> Ticks() {
    QList<bool> ticks;
    for (int row = 0; row < Titles()->rowCount(); ++row) ticks << (Titles()->item(row, 0)->checkState() == Qt::Checked);
    return ticks;
  }

  QTemporaryDir folder;
  AppState state;
  PostedNotices main;
  MessageScript messages;
  CSelectionFileList list;
  CSelDown dialog;
};

}  // namespace

class SelectionDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Video and Image kinds name their folder in the caption, and the "My" variants keep the base
  // noun with their own folder; the other kinds have no folder part.
  void captionPerKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("caption");
    QTest::newRow("Video") << int(WK_VIDEO) << "Video (Folder:VIDEO) title list";
    QTest::newRow("My Video") << int(WK_MY_VIDEO) << "Video (Folder:MY VIDEO) title list";
    QTest::newRow("Image") << int(WK_IMAGE) << "Image (Folder:IMAGE) title list";
    QTest::newRow("My Image") << int(WK_MY_IMAGE) << "Image (Folder:MY IMAGE) title list";
    QTest::newRow("Audio") << int(WK_AUDIO) << "Audio title list";
    QTest::newRow("Any Files") << int(WK_ANY_FILES) << "Any Files title list";
    QTest::newRow("Voice") << int(WK_VOICE) << "Voice title list";
  }
  void captionPerKind() {
    QFETCH(int, kind);
    QFETCH(QString, caption);
    // The dialog is never run here, so the captions must already be set once construction ends.
    Fixture f(kind);
    QCOMPARE(f.dialog.findChild<QGroupBox*>()->title(), caption);
    QCOMPARE(f.dialog.windowTitle(), QStringLiteral("Select received file"));
  }

  // Each title gets one row with a 1-based number, the title and the file name, in file order;
  // with nothing ticked, Download starts disabled; the line edit shows the fixture's folder.
  void showsOneRowPerTitle() {
    Fixture f;
    QStringList numbers, titles, names;
    bool downloadEnabled = true;
    QString folderShown;
    RunDialog(f.dialog, f.list, [&] {
      for (int row = 0; row < f.Titles()->rowCount(); ++row) {
        numbers << f.Titles()->item(row, 0)->text();
        titles << f.Titles()->item(row, 1)->text();
        names << f.Titles()->item(row, 2)->text();
      }
      downloadEnabled = f.Download()->isEnabled();
      folderShown = f.dialog.findChild<QLineEdit*>()->text();
      f.dialog.EndDialog(QDialog::Rejected);
    });
    QCOMPARE(numbers, QStringList({"1", "2", "3", "4", "5"}));
    QCOMPARE(titles, QStringList({"Sunset", "Harbour", "Garden", "Snow", "Cat"}));
    QCOMPARE(names, QStringList({"sunset.jpg", "harbour.jpg", "garden.png", "snow.jpg", "cat.gif"}));
    QVERIFY(!downloadEnabled);
    QCOMPARE(folderShown, f.folder.path());
  }

  // Space ticks the one selected row, so rows 1 and 3 (Harbour and Snow) end up ticked.
  void twoTicksOfFiveAreWhatRemains() {
    Fixture f;
    const int result = RunDialog(f.dialog, f.list, [&] {
      f.SelectRows({1});
      f.PressOnList(Qt::Key_Space);
      f.SelectRows({3});
      f.PressOnList(Qt::Key_Space);
      QTest::mouseClick(f.Download(), Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    // A successful Download ends the dialog as Accepted and posts nothing to the main window.
    QVERIFY(f.main.notices.empty());
    // Unticked titles turn into empty lines, so all five positions remain: empty, Harbour, empty,
    // Snow, empty, each followed by CRLF.
    QCOMPARE(ReadAll(f.folder.path() + "/~filelist.tmp"), std::string("\r\nHarbour:harbour.jpg:1\r\n\r\nSnow:snow.jpg:3\r\n\r\n"));
  }

  // Trace: Space on row 2 ticks it (Download on), Space again unticks it (off), Ctrl+A and Space
  // tick all five (on), untick row 4 and Space ticks all again, Space once more unticks all (off).
  void downloadFollowsTheTicks() {
    Fixture f;
    QList<bool> enabled;
    QList<QList<bool>> ticks;
    RunDialog(f.dialog, f.list, [&] {
      f.SelectRows({2});
      f.PressOnList(Qt::Key_Space);
      enabled << f.Download()->isEnabled();
      f.PressOnList(Qt::Key_Space);
      enabled << f.Download()->isEnabled();
      f.PressOnList(Qt::Key_A, Qt::ControlModifier);
      f.PressOnList(Qt::Key_Space);
      ticks << f.Ticks();
      enabled << f.Download()->isEnabled();
      // One row unticked among the selected: space ticks all again.
      f.Titles()->item(4, 0)->setCheckState(Qt::Unchecked);
      f.PressOnList(Qt::Key_Space);
      ticks << f.Ticks();
      f.PressOnList(Qt::Key_Space);
      ticks << f.Ticks();
      enabled << f.Download()->isEnabled();
      f.dialog.EndDialog(QDialog::Rejected);
    });
    QCOMPARE(enabled, QList<bool>({true, false, true, false}));
    const QList<bool> all(5, true), none(5, false);
    QCOMPARE(ticks, QList<QList<bool>>({all, all, none}));
  }

  // The menu is opened three ways, with the Menu key, with Shift+F10 and with a right mouse click;
  // each entry is enabled only when the selection holds a row it can change.
  void contextMenuTicksTheSelectedRows() {
    Fixture f;
    struct MenuSeen {
      bool add = false, remove = false;
    };
    QList<MenuSeen> seen;
    QList<QList<bool>> ticks;
    // Looks at the open menu, then chooses the entry with this text.
    const auto answerMenu = [&](const QString& choice) {
      // The check is queued before the key press because the menu runs its own event loop, and the
      // timer fires inside it; `choice` is copied because the lambda runs after answerMenu has
      // returned.
      QTimer::singleShot(0, [&, choice] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // If no popup is open, nothing is recorded, and the size check on `seen` then fails.
        if (!menu) return;
        MenuSeen entry;
        for (QAction* action : menu->actions()) {
          if (action->text() == "&Add checkmark") entry.add = action->isEnabled();
          if (action->text() == "&Remove checkmark") entry.remove = action->isEnabled();
        }
        seen << entry;
        for (QAction* action : menu->actions()) {
          // An empty choice matches no entry, so the third menu closes with nothing triggered.
          if (action->text() == choice) action->trigger();
        }
        // Closing ends the menu's loop, so the key press or event that opened it returns.
        menu->close();
      });
    };
    RunDialog(f.dialog, f.list, [&] {
      f.SelectRows({0, 2});
      answerMenu("&Add checkmark");
      f.PressOnList(Qt::Key_Menu);
      ticks << f.Ticks();
      answerMenu("&Remove checkmark");
      f.PressOnList(Qt::Key_F10, Qt::ShiftModifier);
      ticks << f.Ticks();
      // Row 2 is ticked and row 3 is not, so both entries should be enabled on the third menu.
      f.SelectRows({2, 3});
      f.Titles()->item(2, 0)->setCheckState(Qt::Checked);
      answerMenu("");
      // The click is at (5, 5) in the viewport, with the matching global point; the event goes to
      // the viewport, where the table receives mouse context events.
      QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), f.Titles()->viewport()->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(f.Titles()->viewport(), &rightClick);
      f.dialog.EndDialog(QDialog::Rejected);
    });
    QCOMPARE(seen.size(), 3);
    QVERIFY(seen[0].add && !seen[0].remove);
    QVERIFY(!seen[1].add && seen[1].remove);
    QVERIFY2(seen[2].add && seen[2].remove, "one selected row ticked, one not: both entries");
    QCOMPARE(ticks, QList<QList<bool>>({{true, false, true, false, false}, {false, false, false, false, false}}));
  }

  // An empty file, a missing file and a line with no colons must all fail to load in the same way.
  void unreadableListShows808AndEndsAsCancelled_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("exists");
    QTest::newRow("empty work file") << QByteArray() << true;
    QTest::newRow("no work file") << QByteArray() << false;
    QTest::newRow("a line that does not parse") << QByteArray("no colons here\r\n") << true;
  }
  void unreadableListShows808AndEndsAsCancelled() {
    QFETCH(QByteArray, content);
    QFETCH(bool, exists);
    Fixture f(WK_IMAGE, content.toStdString());
    if (!exists) QVERIFY(QFile::remove(f.folder.path() + "/~filelist.tmp"));
    // DoModal is called with nothing else queued: the only way out is the cancel notice, which the
    // fixture's onPost turns into a Rejected end.
    QCOMPARE(f.dialog.DoModal(f.list), int(QDialog::Rejected));
    QCOMPARE(f.messages.shown.size(), size_t{1});
    QCOMPARE(f.messages.shown[0].text, QStringLiteral("Unable to retrieve file list."));
    QCOMPARE(f.messages.shown[0].caption, QStringLiteral("Error"));
    QVERIFY(f.main.notices == std::vector<PostedNotices::Notice>({{tidewell::WM_STATUSNOTICE_UI_SELDLG_CANCEL, 0, 0}}));
    QVERIFY(!f.dialog.IsListLoaded());
  }

  // With onPost cleared, nothing ends the dialog after the notice, so Cancel, Escape and close()
  // can be checked for leaving it open, posting one notice and disabling its controls.
  void cancelTellsTheMainWindowOnce() {
    Fixture f;
    f.main.onPost = nullptr;  // this main window is slow to answer
    bool visibleAfterCancel = false, cancelEnabled = true, downloadEnabled = true, listEnabled = true;
    const int result = RunDialog(f.dialog, f.list, [&] {
      f.SelectRows({0});
      f.PressOnList(Qt::Key_Space);
      QTest::mouseClick(ButtonOf(f.dialog, "Cancel"), Qt::LeftButton);
      QTest::keyClick(&f.dialog, Qt::Key_Escape);
      f.dialog.close();
      visibleAfterCancel = f.dialog.isVisible();
      cancelEnabled = ButtonOf(f.dialog, "Cancel")->isEnabled();
      downloadEnabled = f.Download()->isEnabled();
      listEnabled = f.Titles()->isEnabled();
      // The test must end the dialog itself here, or DoModal would never return.
      f.dialog.EndDialog(QDialog::Rejected);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QVERIFY(f.main.notices == std::vector<PostedNotices::Notice>({{tidewell::WM_STATUSNOTICE_UI_SELDLG_CANCEL, 0, 0}}));
    QVERIFY2(visibleAfterCancel, "only the main window ends the dialog");
    QVERIFY(!cancelEnabled);
    QVERIFY(!downloadEnabled);
    QVERIFY(!listEnabled);
    QVERIFY(!f.dialog.IsListLoaded());
  }

  // With the list cleared, the rewrite on Download fails; the one message and the one notice then
  // end the dialog through the fixture as Rejected.
  void failedUpdateShows809AndEndsAsCancelled() {
    Fixture f;
    const int result = RunDialog(f.dialog, f.list, [&] {
      f.SelectRows({0});
      f.PressOnList(Qt::Key_Space);
      f.list.Clear();  // the work file is no longer open for the rewrite
      QTest::mouseClick(f.Download(), Qt::LeftButton);
    });
    QCOMPARE(result, int(QDialog::Rejected));
    QCOMPARE(f.messages.shown.size(), size_t{1});
    QCOMPARE(f.messages.shown[0].text, QStringLiteral("Unable to update file list."));
    QCOMPARE(f.main.notices.size(), size_t{1});
  }
};

// QTEST_MAIN creates the application object and runs each private slot in turn, with its _data
// rows where it has them.
QTEST_MAIN(SelectionDialogTest)
#include "selection_dialog_test.moc"
