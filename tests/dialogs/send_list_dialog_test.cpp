// The send list dialog as the user drives it: files come from the scripted
// file-open chooser, buttons are clicked, messages are read from the
// recorded boxes. The real file-open dialog's refusals are checked on the
// widget itself.
#include <QDialogButtonBox>
#include <QAbstractItemView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "app/services/dialogs/open_file_dlg.h"
#include "app/services/dialogs/sel_up.h"
#include "dialog_test_support.h"

using namespace tidewell::app;
using tidewell::test::ButtonOf;
using tidewell::test::LogCapture;
using tidewell::test::LogRecord;
using tidewell::test::MessageScript;
using tidewell::test::OpenFilesScript;
using tidewell::test::PathOfBytes;
using tidewell::test::WriteFile;

namespace {

// Button texts exactly as ButtonOf looks them up, mnemonic ampersands included.
const QString kAdd = QStringLiteral("&Add...");
const QString kDelete = QStringLiteral("&Delete");
const QString kUpload = QStringLiteral("&Upload");
const QString kError = QStringLiteral("Error");

// The first table widget child, taken to be the list of files to send.
QTableWidget* ListOf(CSelUp& dialog) { return dialog.findChild<QTableWidget*>(); }

// Collects one column's text, top row first, which is newest first in this dialog.
QStringList Column(CSelUp& dialog, int column) {
  QStringList texts;
  QTableWidget* list = ListOf(dialog);
  for (int row = 0; row < list->rowCount(); ++row) texts << list->item(row, column)->text();
  return texts;
}

// Three-digit zero-padded names, for example Numbered("/data", 2, "jpg") gives /data/f000.jpg and
// /data/f001.jpg; the widths hold up to 1000 files.
QStringList Numbered(const QString& folder, int count, const QString& extension) {
  QStringList paths;
  for (int i = 0; i < count; ++i) paths << QStringLiteral("%1/f%2.%3").arg(folder).arg(i, 3, 10, QChar('0')).arg(extension);
  return paths;
}

// As the user clicks (Ctrl+click) names in the file-open dialog's list;
// false while the folder is not listed yet.
bool SelectInList(QFileDialog& dialog, const QStringList& names) {
  // The widget-based QFileDialog has a list view child with this object name; the names are
  // matched in its current root folder.
  auto* view = dialog.findChild<QAbstractItemView*>(QStringLiteral("listView"));
  QAbstractItemModel* model = view->model();
  QItemSelection selection;
  for (const QString& name : names) {
    QModelIndex found;
    // The folder model fills in asynchronously, so a name not yet listed makes this return false
    // and QTRY_VERIFY tries again.
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
      const QModelIndex index = model->index(row, 0, view->rootIndex());
      if (index.data().toString() == name) found = index;
    }
    if (!found.isValid()) return false;
    selection.select(found, found);
  }
  // ClearAndSelect drops any earlier selection, so the result is exactly the named rows.
  view->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  return true;
}

}  // namespace

class SendListDialogTest : public QObject {
  Q_OBJECT

 private slots:
  // Checked without showing the dialog: on construction only Add is enabled, and the list has File
  // and Folder columns.
  void opensWithUploadAndDeleteDisabled() {
    AppState state;
    CSelUp dialog(state, WK_IMAGE);
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Sent file list"));
    QVERIFY(ButtonOf(dialog, kAdd)->isEnabled());
    QVERIFY(!ButtonOf(dialog, kDelete)->isEnabled());
    QVERIFY(!ButtonOf(dialog, kUpload)->isEnabled());
    QCOMPARE(ListOf(dialog)->horizontalHeaderItem(0)->text(), QStringLiteral("File"));
    QCOMPARE(ListOf(dialog)->horizontalHeaderItem(1)->text(), QStringLiteral("Folder"));
  }

  // Each kind passes its own name filter; My Video and My Image reuse the Video and Image filters.
  void chooserGetsTheKindsFilter_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("filter");
    QTest::newRow("Contacts") << int(WK_CONTACTS) << "Contacts (*.vcf)";
    QTest::newRow("To Do") << int(WK_TODO) << "To Do (*.vcs)";
    QTest::newRow("My Video uses Video") << int(WK_MY_VIDEO) << "Video (*.mp4 *.3gp *.wmv *.asf)";
    QTest::newRow("My Image uses Image")
        << int(WK_MY_IMAGE) << "Image (*.jpg *.jpeg *.jpe *.jfif *.gif *.png *.bmp *.wbmp)";
    QTest::newRow("Any Files") << int(WK_ANY_FILES) << "Any Files (*)";
  }
  void chooserGetsTheKindsFilter() {
    QFETCH(int, kind);
    QFETCH(QString, filter);
    AppState state;
    OpenFilesScript chooser;
    // A folder but no files is how the scripted chooser answers a cancel, so the list stays empty.
    chooser.answer.folder = "/home/ann";
    CSelUp dialog(state, kind);
    QTest::mouseClick(ButtonOf(dialog, kAdd), Qt::LeftButton);
    QCOMPARE(chooser.requests.size(), size_t{1});
    QCOMPARE(chooser.requests[0].title, QStringLiteral("Open sent file"));
    QCOMPARE(chooser.requests[0].nameFilter, filter);
    // The first Add starts with no folder.
    QCOMPARE(chooser.requests[0].startFolder, QString());
    QCOMPARE(ListOf(dialog)->rowCount(), 0);
  }

  void nextAddStartsInTheLastFolder() {
    AppState state;
    OpenFilesScript chooser;
    // The chooser reports /home/ann/pics, yet the next Add starts in /srv, the folder of the last
    // file chosen.
    chooser.Choose({"/home/ann/pics/a.jpg", "/srv/b.jpg"}, "/home/ann/pics");
    CSelUp dialog(state, WK_IMAGE);
    dialog.OnButtonAdd();
    dialog.OnButtonAdd();
    QCOMPARE(chooser.requests.at(1).startFolder, QStringLiteral("/srv"));
  }

  // Trace: the first Add gives b then a on top (the second /p/a.jpg is dropped); the second Add
  // skips /p/b.jpg, then puts /a.jpg and /p/A.jpg on top, since a different folder or a different
  // case counts as a new file.
  void newestFirstAndDuplicatesOnce() {
    AppState state;
    MessageScript messages;
    OpenFilesScript chooser;
    CSelUp dialog(state, WK_IMAGE);
    chooser.Choose({"/p/a.jpg", "/p/b.jpg", "/p/a.jpg"});
    dialog.OnButtonAdd();
    chooser.Choose({"/p/b.jpg", "/a.jpg", "/p/A.jpg"});
    dialog.OnButtonAdd();
    QCOMPARE(Column(dialog, 0), QStringList({"A.jpg", "a.jpg", "b.jpg", "a.jpg"}));
    QCOMPARE(Column(dialog, 1), QStringList({"/p", "/", "/p", "/p"}));
    QVERIFY(messages.shown.empty());
    QVERIFY(ButtonOf(dialog, kUpload)->isEnabled());
    const std::vector<std::string> expected{"/p/A.jpg", "/a.jpg", "/p/b.jpg", "/p/a.jpg"};
    // GetResultPaths returns full paths in list order, newest first.
    QVERIFY(dialog.GetResultPaths() == expected);
  }

  // Each row offers more files than its kind allows, so the list must stop at the maximum.
  void maximumPerKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<int>("offered");
    QTest::addColumn<int>("maximum");
    QTest::newRow("150 images: 100 rows") << int(WK_IMAGE) << "jpg" << 150 << 100;
    QTest::newRow("My Image: 100") << int(WK_MY_IMAGE) << "png" << 101 << 100;
    QTest::newRow("Calendar: 200") << int(WK_CALENDAR) << "vcs" << 201 << 200;
    QTest::newRow("Contacts: 500") << int(WK_CONTACTS) << "vcf" << 600 << 500;
  }
  void maximumPerKind() {
    QFETCH(int, kind);
    QFETCH(QString, extension);
    QFETCH(int, offered);
    QFETCH(int, maximum);
    AppState state;
    MessageScript messages;
    OpenFilesScript chooser;
    chooser.Choose(Numbered("/data", offered, extension));
    CSelUp dialog(state, kind);
    dialog.OnButtonAdd();
    QCOMPARE(ListOf(dialog)->rowCount(), maximum);
    QCOMPARE(messages.shown.size(), size_t{1});
    QCOMPARE(messages.shown[0].text, QStringLiteral("The maximum number of files has been reached."));
    QCOMPARE(messages.shown[0].caption, kError);
    QVERIFY(messages.shown[0].icon == MessageIcon::Error);
    QVERIFY(!ButtonOf(dialog, kAdd)->isEnabled());
    QVERIFY(ButtonOf(dialog, kUpload)->isEnabled());
    // The first files offered are the ones kept; the newest is on top.
    QCOMPARE(Column(dialog, 0).front(), QStringLiteral("f%1.%2").arg(maximum - 1, 3, 10, QChar('0')).arg(extension));
  }

  // Filling the list exactly shows no message, but Add is still disabled.
  void exactlyTheMaximumNeedsNoMessage() {
    AppState state;
    MessageScript messages;
    OpenFilesScript chooser;
    chooser.Choose(Numbered("/data", 100, "amr"));
    CSelUp dialog(state, WK_VOICE);
    dialog.OnButtonAdd();
    QCOMPARE(ListOf(dialog)->rowCount(), 100);
    QVERIFY(messages.shown.empty());
    QVERIFY2(!ButtonOf(dialog, kAdd)->isEnabled(), "a full list takes no more");
  }

  // The limit is 259 bytes; at 260 the too-long file is refused and the files after it are not
  // added either, so only first.jpg remains.
  void pathLength_data() {
    QTest::addColumn<int>("bytes");
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("refused");
    QTest::newRow("259 bytes are listed") << 259 << 3 << false;
    QTest::newRow("260 bytes are refused, nothing after them added") << 260 << 1 << true;
    QTest::newRow("300 bytes are refused") << 300 << 1 << true;
  }
  void pathLength() {
    QFETCH(int, bytes);
    QFETCH(int, rows);
    QFETCH(bool, refused);
    AppState state;
    MessageScript messages;
    OpenFilesScript chooser;
    const QString candidate = QString::fromStdString(PathOfBytes("/data", static_cast<size_t>(bytes), ".jpg"));
    // PathOfBytes must build a path of exactly the requested UTF-8 size, or the row would test a
    // different length.
    QCOMPARE(candidate.toUtf8().size(), bytes);
    chooser.Choose({"/data/first.jpg", candidate, "/data/after.jpg"});
    CSelUp dialog(state, WK_IMAGE);
    dialog.OnButtonAdd();
    QCOMPARE(ListOf(dialog)->rowCount(), rows);
    QCOMPARE(messages.shown.size(), size_t{refused ? 1u : 0u});
    if (refused) {
      QCOMPARE(messages.shown[0].text, QStringLiteral("One or more of the specified file names is too long (full "
                                                      "path). These files cannot be sent."));
      QCOMPARE(messages.shown[0].caption, kError);
    }
  }

  void lengthIsCountedInUtf8Bytes() {
    AppState state;
    MessageScript messages;
    OpenFilesScript chooser;
    // 130 two-byte letters: 130 characters but 260 + bytes.
    chooser.Choose({"/d/" + QString(130, QChar(0x00D6)) + ".jpg"});
    CSelUp dialog(state, WK_IMAGE);
    dialog.OnButtonAdd();
    QCOMPARE(ListOf(dialog)->rowCount(), 0);
    QCOMPARE(messages.shown.size(), size_t{1});
  }

  // The missing file's content is never written; the other two files exist but cannot be used.
  void uploadChecksEveryFile_data() {
    QTest::addColumn<QString>("badName");
    QTest::addColumn<QByteArray>("badContent");
    QTest::addColumn<QString>("message");
    QTest::newRow("0-byte Voice file") << "empty.amr" << QByteArray() << "Specified file cannot be used.";
    QTest::newRow("missing file") << "gone.amr" << QByteArray("-") << "Specified file does not exist.";
    QTest::newRow("wrong extension") << "note.txt" << QByteArray("text") << "Specified file cannot be used.";
  }
  void uploadChecksEveryFile() {
    QFETCH(QString, badName);
    QFETCH(QByteArray, badContent);
    QFETCH(QString, message);
    QTemporaryDir folder;
    WriteFile((folder.path() + "/good1.amr").toStdString(), "#!AMR\nabc");
    WriteFile((folder.path() + "/good2.amr").toStdString(), "#!AMR\nabc");
    // gone.amr is left unwritten, so it is listed but missing when Upload checks it.
    if (badName != "gone.amr") WriteFile((folder.path() + "/" + badName).toStdString(), badContent.toStdString());
    AppState state;
    MessageScript messages;
    OpenFilesScript chooser;
    // The bad file is added between two good ones, so it sits in the middle row and the check has
    // to go past the first row to find it.
    chooser.Choose({folder.path() + "/good1.amr", folder.path() + "/" + badName, folder.path() + "/good2.amr"});
    CSelUp dialog(state, WK_VOICE);
    // The dialog is shown so its visibility after a refused Upload can be checked.
    dialog.show();
    dialog.OnButtonAdd();
    QTest::mouseClick(ButtonOf(dialog, kUpload), Qt::LeftButton);
    QVERIFY2(dialog.isVisible(), "the dialog stays open");
    QCOMPARE(messages.shown.size(), size_t{1});
    QCOMPARE(messages.shown[0].text, message);
    QCOMPARE(messages.shown[0].caption, kError);
    // After a refused Upload only the offending row is selected, which also enables Delete.
    const QModelIndexList selected = ListOf(dialog)->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(ListOf(dialog)->item(selected[0].row(), 0)->text(), badName);
    QVERIFY(ButtonOf(dialog, kDelete)->isEnabled());
  }

  void uploadHandsOverThePathsInListOrder() {
    QTemporaryDir folder;
    WriteFile((folder.path() + "/a.jpg").toStdString(), "jpeg");
    WriteFile((folder.path() + "/b.jpg").toStdString(), "jpeg");
    AppState state;
    MessageScript messages;
    OpenFilesScript chooser;
    chooser.Choose({folder.path() + "/a.jpg", folder.path() + "/b.jpg"});
    // Hidden from the chooser until Add, the two files are listed b on top, then a.
    CSelUp dialog(state, WK_MY_IMAGE);
    dialog.show();
    dialog.OnButtonAdd();
    QTest::mouseClick(ButtonOf(dialog, kUpload), Qt::LeftButton);
    QVERIFY(messages.shown.empty());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The paths are joined with newlines in list order, newest first, with no trailing newline.
    QCOMPARE(QString::fromStdString(dialog.GetResultText()), folder.path() + "/b.jpg\n" + folder.path() + "/a.jpg");
  }

  // Logging is set up with LogCapture, and Missing returns the expected records that were not
  // logged, as text, so an empty string means all of them were.
  void logLines() {
    QTemporaryDir logFolder, folder;
    LogCapture log(logFolder.path().toStdString());
    QVERIFY(log.initialized);
    const QString good = folder.path() + "/good.amr", empty = folder.path() + "/empty.amr";
    WriteFile(good.toStdString(), "#!AMR\nabc");
    WriteFile(empty.toStdString(), "");
    const QString tooLong = QString::fromStdString(PathOfBytes("/data", 260, ".amr"));
    AppState state;
    MessageScript messages;
    OpenFilesScript chooser;
    CSelUp dialog(state, WK_VOICE);
    // A folder with no files makes the first Add a cancel, which is logged with that folder.
    chooser.answer.folder = "/home/ann";
    dialog.OnButtonAdd();
    // good is added first and empty second, so the list is empty on top, then good; the too-long
    // path is refused.
    chooser.Choose({good, empty, tooLong}, folder.path());
    dialog.OnButtonAdd();
    // OnOK logs each path in list order, then an error naming row 0 (the empty file) and the code
    // it failed with.
    dialog.OnOK();
    const QString tooLongText = QStringLiteral(
        "One or more of the specified file names is too long (full path). These files cannot be sent.");
    const QString missing = log.Missing({
        LogRecord("Debug", "CSelUp", "OnButtonAdd", "Cancel:folder=/home/ann"),
        LogRecord("Error", "CSelUp", "OnButtonAdd", tooLongText + ":" + tooLong),
        // The folder of the last file looked at, refused or not, is where the next Add starts.
        LogRecord("Debug", "CSelUp", "OnButtonAdd", "OK:folder=/data"),
        LogRecord("Debug", "CSelUp", "OnOK", empty),
        LogRecord("Debug", "CSelUp", "OnOK", good),
        LogRecord("Error", "CSelUp", "OnOK", "Check=0:804"),
    });
    QVERIFY2(missing.isEmpty(), qPrintable(missing));
  }

  // A full list of 100 images disables Add; deleting rows re-enables it and the list's selection
  // drives Delete.
  void deleteSelectedRows() {
    AppState state;
    MessageScript messages;
    OpenFilesScript chooser;
    chooser.Choose(Numbered("/d", 100, "jpg"));
    CSelUp dialog(state, WK_IMAGE);
    dialog.show();
    dialog.OnButtonAdd();
    QTableWidget* list = ListOf(dialog);
    QVERIFY(!ButtonOf(dialog, kAdd)->isEnabled());
    list->selectRow(0);
    QVERIFY2(ButtonOf(dialog, kDelete)->isEnabled(), "a selected row can be deleted");
    QTest::mouseClick(ButtonOf(dialog, kDelete), Qt::LeftButton);
    QCOMPARE(list->rowCount(), 99);
    // Deleting clears the selection, so Delete is off until a row is selected again.
    QVERIFY(!ButtonOf(dialog, kDelete)->isEnabled());
    QVERIFY2(ButtonOf(dialog, kAdd)->isEnabled(), "room again after a delete");

    list->setFocus();
    // Ctrl+A in the list selects all 99 remaining rows, and one Delete removes them all; with the
    // list empty, Upload turns off.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(list->selectionModel()->selectedRows().size(), 99);
    QTest::mouseClick(ButtonOf(dialog, kDelete), Qt::LeftButton);
    QCOMPARE(list->rowCount(), 0);
    QVERIFY(!ButtonOf(dialog, kUpload)->isEnabled());
  }

  // The real file-open dialog: Open is refused for a hidden file and in a
  // network folder, and Enter (accept) does nothing then.
  void openFileDialogRefusesHiddenFilesAndNetworkFolders() {
    QTemporaryDir runtime;
    // A gvfs-style SMB share folder under a temporary runtime folder; XDG_RUNTIME_DIR is pointed
    // there so this folder is where the dialog looks for network mounts.
    const QString share = runtime.path() + "/gvfs/smb-share:server=nas,share=photos";
    QVERIFY(QDir().mkpath(share));
    WriteFile((share + "/shared.jpg").toStdString(), "jpeg");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QTemporaryDir folder;
    WriteFile((folder.path() + "/a.jpg").toStdString(), "jpeg");
    WriteFile((folder.path() + "/.hidden.jpg").toStdString(), "jpeg");

    // The dialog is given a title, a name filter and a start folder.
    COpenFileDlg dialog(nullptr, "Open sent file", "Image (*.jpg)", folder.path());
    // The user has switched on "Show hidden files".
    dialog.setFilter(dialog.filter() | QDir::Hidden);
    dialog.show();
    // The Open button of the widget-based dialog's button box; it is null if no such box exists.
    QPushButton* open = dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
    QVERIFY(open);

    // QTRY waits while the folder is being listed and the button state is updated.
    QTRY_VERIFY(SelectInList(dialog, {"a.jpg"}));
    QTRY_VERIFY(open->isEnabled());
    QVERIFY(dialog.IsOpenAllowed());

    QTRY_VERIFY(SelectInList(dialog, {".hidden.jpg"}));
    QTRY_VERIFY(!open->isEnabled());
    // accept() is what Enter calls; with a hidden file selected the dialog must stay open.
    dialog.accept();
    QVERIFY2(dialog.isVisible(), "Enter on a hidden file does nothing");
    // A mix of a plain file and a hidden one is refused as a whole.
    QVERIFY(SelectInList(dialog, {"a.jpg", ".hidden.jpg"}));
    QTRY_VERIFY(!open->isEnabled());

    // Changing to the share folder starts a new listing, so the selection is retried until the
    // file appears.
    dialog.setDirectory(share);
    QTRY_VERIFY(SelectInList(dialog, {"shared.jpg"}));
    QTRY_VERIFY(!open->isEnabled());
    QVERIFY(!dialog.IsOpenAllowed());
    dialog.accept();
    QVERIFY(dialog.isVisible());

    // Back in the ordinary folder, Open works again, and accept closes the dialog with the one
    // file chosen.
    dialog.setDirectory(folder.path());
    QTRY_VERIFY(SelectInList(dialog, {"a.jpg"}));
    QTRY_VERIFY(open->isEnabled());
    dialog.accept();
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.selectedFiles(), QStringList{folder.path() + "/a.jpg"});
  }
};

// One QTEST_MAIN per file, so each test file builds to its own executable.
QTEST_MAIN(SendListDialogTest)
#include "send_list_dialog_test.moc"
