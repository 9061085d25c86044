// Start-up and shutdown: one copy per session, the service bound from beside
// the program, and what the user sees when it is missing or incomplete.
#include <QApplication>
#include <QtTest>

#include "app/brisk_app.h"
#include "app/brisk_dlg.h"
#include "app/services/app_log.h"
#include "app/service_binding.h"
#include "app/single_instance_lock.h"
#include "tests/app/gui_test_support.h"

using namespace tidewell;
using namespace tidewell::app;
using namespace tidewell::app::testing;

namespace {

BriskAppOptions QuietStart(const fs::path& library) {
  BriskAppOptions options;
  options.showSplash = false;
  options.library = library;
  options.lockFile = CSingleInstanceLock::DefaultPath();
  return options;
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT

 private slots:
  // The program must bind the service library found beside it, fill in all three service entry
  // points, show its main window and post no message.
  void theProgramBindsTheServiceBesideItAndShowsItsWindow() {
    PrivateSession session;
    MessageRecorder messages;
    SettingsKey logKey;
    // Debug logging is switched on before start-up so that the log file exists when its
    // permissions are checked below.
    QVERIFY(logKey.OpenOrCreate(SettingsStore::CurrentUser(), kLogSettingsKey).Ok());
    QVERIFY(logKey.WriteNumber("Debug", 1).Ok());
    // QuietStart always uses the default lock path, so every start in this test competes for the
    // same session lock as a real start would.
    CBriskApp program(QuietStart(CServiceBinding::DefaultLibraryPath()));
    QVERIFY(program.InitInstance());
    QVERIFY(program.State().lpAbortIF != nullptr);
    QVERIFY(program.State().lpGetObjectIF != nullptr);
    QVERIFY(program.State().lpPutObjectIF != nullptr);
    QVERIFY(program.MainWindow() != nullptr && program.MainWindow()->isVisible());
    QCOMPARE(program.State().m_nComPort, 0);
    QVERIFY(messages.Shown().empty());
    // The default lock file must sit directly in the session's runtime folder, so every copy
    // started in one session finds the same file.
    QVERIFY(session.Runtime() / "ZEV_pctran_Exe" == CSingleInstanceLock::DefaultPath());
    // The log holds the transfer password: only its owner may read it.
    const fs::path log = CAppLog::GetInstance().FilePath();
    QVERIFY(fs::exists(log));
    // Masking with perms::all drops the special bits, so the check demands exactly owner read and
    // write and nothing for group or others.
    QCOMPARE(fs::status(log).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // While it runs, a second copy ends at once: no window, no message.
    CBriskApp second(QuietStart(CServiceBinding::DefaultLibraryPath()));
    // The lock is still held by the first copy, so this start fails before it binds the service or
    // builds a window.
    QVERIFY(!second.InitInstance());
    QVERIFY(second.MainWindow() == nullptr);
    QVERIFY(second.State().lpGetObjectIF == nullptr);
    QVERIFY(messages.Shown().empty());
    QVERIFY(program.MainWindow()->isVisible());

    // Once the first has ended, the lock is free again.
    program.ExitInstance();
    QVERIFY(program.MainWindow() == nullptr);
    CSingleInstanceLock lock;
    QCOMPARE(lock.Acquire(), InstanceLockResult::Acquired);
  }

  // One row names a library that does not exist and the other names one that lacks the abort entry
  // point; both must fail in the same way.
  void aMissingOrIncompleteServiceEndsWithMessage833_data() {
    QTest::addColumn<QString>("library");
    QTest::newRow("missing") << QStringLiteral("libNoSuchService.so");
    QTest::newRow("without AbortIF") << QStringLiteral("libPartialFerrant.so");
  }

  void aMissingOrIncompleteServiceEndsWithMessage833() {
    QFETCH(QString, library);
    PrivateSession session;
    MessageRecorder messages;
    // The library path is resolved inside the program folder, like the default binding.
    CBriskApp program(QuietStart(CServiceBinding::ProgramFolder() / library.toStdString()));
    QVERIFY(!program.InitInstance());
    QCOMPARE(program.ExitCode(), kExitServiceMissing);
    QVERIFY(program.MainWindow() == nullptr);
    QVERIFY(program.State().lpAbortIF == nullptr && program.State().lpGetObjectIF == nullptr &&
            program.State().lpPutObjectIF == nullptr);
    QCOMPARE(messages.Shown().size(), size_t{1});
    // The text names Ferrant.dll whichever library path was actually tried.
    QCOMPARE(messages.Shown()[0].text, QStringLiteral("Cannot load Ferrant.dll. Reinstall this application."));
    QCOMPARE(messages.Shown()[0].caption, QStringLiteral("Error"));
    QCOMPARE(messages.Shown()[0].icon, MessageIcon::Error);
    // A failed start must still give up the session lock, or the next start would be refused.
    CSingleInstanceLock lock;
    QCOMPARE(lock.Acquire(), InstanceLockResult::Acquired);
  }

  // An explicit path under the private session root keeps this lock apart from the default one; a
  // second holder is refused until the first releases, and the file it leaves is readable and
  // writable by its owner only.
  void theLockIsPerSessionAndFreedWithItsHolder() {
    PrivateSession session;
    const fs::path path = session.Root() / "lock" / "ZEV_pctran_Exe";
    CSingleInstanceLock first;
    QCOMPARE(first.Acquire(path), InstanceLockResult::Acquired);
    CSingleInstanceLock second;
    QCOMPARE(second.Acquire(path), InstanceLockResult::HeldElsewhere);
    first.Release();
    QCOMPARE(second.Acquire(path), InstanceLockResult::Acquired);
    QCOMPARE(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  }
};

QTEST_MAIN(StartupTest)
#include "startup_test.moc"
