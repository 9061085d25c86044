// The dialogs' fixed rules as tables: what the send list accepts per kind,
// how paths split into the list's columns, the receive folder limits, the
// progress bars' movement and the file-open dialog's refusals.
#include <QTemporaryDir>
#include <QtTest>

#include "app/services/dialogs/open_file_dlg.h"
#include "app/services/dialogs/progress_mode.h"
#include "app/services/dialogs/receive_folder_limits.h"
#include "app/services/dialogs/send_list_path.h"
#include "app/services/dialogs/send_restriction.h"
#include "dialog_test_support.h"

using namespace tidewell::app;

// Each test pairs a _data slot with a plain slot: QtTest runs the plain slot once per row the
// _data slot adds, and QFETCH reads that row's columns by name. The functions under test are pure
// apart from the two refusal checks, which use the file system and the environment.
class DialogsRulesTest : public QObject {
  Q_OBJECT

 private slots:
  // Kinds 1 to 10 each expect a description id, a pattern list and a file cap. Kinds 9 and 10 must
  // give exactly the values of kinds 4 and 6, so My Video and My Image are filtered as Video and
  // Image.
  void restrictionPerKind_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("descriptionId");
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<int>("maxFiles");
    QTest::newRow("1 Contacts") << 1 << 155 << "*.vcf" << 500;
    QTest::newRow("2 Calendar") << 2 << 156 << "*.vcs" << 200;
    QTest::newRow("3 To Do") << 3 << 157 << "*.vcs" << 200;
    QTest::newRow("4 Video") << 4 << 158 << "*.mp4 *.3gp *.wmv *.asf" << 100;
    QTest::newRow("5 Audio") << 5 << 159 << "*.aac *.3ga *.mp3 *.wma *.asf *.mid *.midi" << 100;
    QTest::newRow("6 Image") << 6 << 160 << "*.jpg *.jpeg *.jpe *.jfif *.gif *.png *.bmp *.wbmp" << 100;
    QTest::newRow("7 Voice") << 7 << 161 << "*.amr *.wav" << 100;
    // The filter for kind 8 is a bare "*", which also matches names without a dot.
    QTest::newRow("8 Any Files: every name, dot or not") << 8 << 166 << "*" << 100;
    QTest::newRow("9 My Video as Video") << 9 << 158 << "*.mp4 *.3gp *.wmv *.asf" << 100;
    QTest::newRow("10 My Image as Image") << 10 << 160 << "*.jpg *.jpeg *.jpe *.jfif *.gif *.png *.bmp *.wbmp"
                                          << 100;
  }
  void restrictionPerKind() {
    QFETCH(int, kind);
    QFETCH(int, descriptionId);
    QFETCH(QString, patterns);
    QFETCH(int, maxFiles);
    const SendRestriction restriction = SetRestriction(kind);
    QCOMPARE(restriction.descriptionId, descriptionId);
    QCOMPARE(restriction.maxFiles, maxFiles);
    // The filter is checked in its rendered form: the label, a space, then the space-separated
    // patterns in parentheses. For example, kind 7 must render as "Kind (*.amr *.wav)".
    QCOMPARE(QString::fromStdString(NameFilter("Kind", restriction.filterText)), "Kind (" + patterns + ")");
  }

  // A path is listed only when it has a slash followed by a name. The folder is everything before
  // the last slash, except that a file at the root keeps "/" as its folder.
  void splitAndJoinSendPath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("name");
    QTest::newRow("file in a folder") << "/home/ann/a.jpg" << true << "/home/ann" << "a.jpg";
    QTest::newRow("file at the root: folder is /") << "/a.jpg" << true << "/" << "a.jpg";
    QTest::newRow("no slash") << "a.jpg" << false << "" << "";
    QTest::newRow("nothing after the last slash") << "/home/ann/" << false << "" << "";
    QTest::newRow("UTF-8 name") << "/home/ann/Öl.jpg" << true << "/home/ann" << "Öl.jpg";
  }
  void splitAndJoinSendPath() {
    QFETCH(QString, path);
    QFETCH(bool, listed);
    const auto entry = SplitSendPath(path.toStdString());
    QCOMPARE(entry.has_value(), listed);
    // Unlisted rows stop here, so folder and name are fetched only when SplitSendPath returned a
    // value.
    if (!entry) return;
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QCOMPARE(QString::fromStdString(entry->folder), folder);
    QCOMPARE(QString::fromStdString(entry->name), name);
    // Joining the parts must give back the exact input. For example, folder "/" and name "a.jpg"
    // must become "/a.jpg", not "//a.jpg".
    QCOMPARE(QString::fromStdString(JoinSendPath(*entry)), path);
  }

  void receiveFolderLimit_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("maxBytes");
    // The table is indexed by kind minus one, so kind 2 (Calendar in the restriction table above)
    // expects 163 bytes. Kinds 0 and 11 fall outside the table and expect 0.
    const int limits[] = {221, 163, 221, 236, 236, 235, 236, 245, 236, 235};
    for (int kind = 1; kind <= 10; ++kind) {
      QTest::addRow("kind %d", kind) << kind << limits[kind - 1];
    }
    QTest::newRow("kind 0: nothing fits") << 0 << 0;
    QTest::newRow("kind 11: nothing fits") << 11 << 0;
  }
  void receiveFolderLimit() {
    QFETCH(int, kind);
    QFETCH(int, maxBytes);
    QCOMPARE(MaxReceiveFolderBytes(kind), maxBytes);
  }

  // The expected value is the larger of current and requested, capped at the maximum passed in. A
  // request of 150 is expected to show as 100, and a negative request leaves 0 unchanged.
  void progressNeverMovesBack_data() {
    QTest::addColumn<int>("current");
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("shown");
    QTest::newRow("forward") << 10 << 40 << 40;
    QTest::newRow("back is ignored") << 40 << 10 << 40;
    QTest::newRow("same") << 40 << 40 << 40;
    QTest::newRow("150 shows as 100") << 40 << 150 << 100;
    QTest::newRow("negative is ignored") << 0 << -5 << 0;
  }
  void progressNeverMovesBack() {
    QFETCH(int, current);
    QFETCH(int, requested);
    QFETCH(int, shown);
    QCOMPARE(NextProgressPosition(current, requested, kProgressMaximum), shown);
  }

  // XDG_RUNTIME_DIR is set to a temporary folder that holds a gvfs smb-share path, so a network
  // mount can be imitated without a real share. The runtime folder itself is allowed; the share
  // under it and a folder that does not exist are refused. qputenv changes the environment for the
  // rest of the process.
  void openFolderRefusals() {
    QTemporaryDir runtime;
    QVERIFY(QDir(runtime.path()).mkpath(QStringLiteral("gvfs/smb-share:server=nas,share=photos")));
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QVERIFY(!IsRejectedOpenFolder(runtime.path()));
    QVERIFY2(IsRejectedOpenFolder(runtime.path() + "/gvfs/smb-share:server=nas,share=photos"), "network folder");
    QVERIFY2(IsRejectedOpenFolder(runtime.path() + "/gone"), "missing folder");
  }

  // A selection of 254 names passes and 255 is refused. A leading-dot name is refused only when it
  // exists as a file in the folder; a dot-named folder or a missing name passes.
  void openSelectionRefusals_data() {
    QTest::addColumn<int>("plainFiles");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("rejected");
    QTest::newRow("254 items pass") << 254 << "" << false;
    QTest::newRow("255 items are refused") << 255 << "" << true;
    QTest::newRow("a hidden file is refused") << 1 << ".secret.jpg" << true;
    QTest::newRow("a hidden folder is not a hidden file") << 1 << ".thumbnails" << false;
    QTest::newRow("a hidden name that does not exist") << 1 << ".typed.jpg" << false;
  }
  void openSelectionRefusals() {
    QFETCH(int, plainFiles);
    QFETCH(QString, extra);
    QFETCH(bool, rejected);
    QTemporaryDir folder;
    // Every row starts with .secret.jpg as a file and .thumbnails as a folder. The p0.jpg, p1.jpg…
    // names are never created, so only their count and the extra name decide the result.
    tidewell::test::WriteFile((folder.path() + "/.secret.jpg").toStdString(), "x");
    QVERIFY(QDir(folder.path()).mkdir(QStringLiteral(".thumbnails")));
    QStringList names;
    for (int i = 0; i < plainFiles; ++i) names << QStringLiteral("p%1.jpg").arg(i);
    if (!extra.isEmpty()) names << extra;
    QCOMPARE(IsRejectedOpenSelection(folder.path(), names), rejected);
  }
};

QTEST_MAIN(DialogsRulesTest)
#include "dialogs_rules_test.moc"
