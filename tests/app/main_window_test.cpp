// The main window's own behaviour: its controls and menus, Escape, the status
// bar's hints and log error, and the operation path kept in the settings.
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStyle>
#include <QtTest>

#include "app/services/default_path.h"
#include "app/workflows/language_setting.h"
#include "app/workflows/operation_commands.h"
#include "platform/status_messages.h"
#include "tests/app/gui_test_support.h"

using namespace tidewell;
using namespace tidewell::app;
using namespace tidewell::app::testing;

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // post queues the notice, and processEvents then runs it, so the handler has finished before the
  // caller checks anything.
  void Post(CBriskDlg& window, unsigned int message, uintptr_t wParam, intptr_t lParam) {
    NoticeWindow* self = window.GetNoticeWindow();
    self->post(self, message, wParam, lParam);
    QCoreApplication::processEvents();
  }

 private slots:
  void buttonsCarryIconsBoldLabelsAndTooltips() {
    PrivateSession session;
    AppState state;
    WindowUnderTest window(state);
    QCOMPARE(window->windowTitle(), QStringLiteral("Orrin PC File Transfer"));
    // Each row lists a button and the string ids of its label and tooltip; all nine labels must
    // appear among the bold labels.
    const struct {
      int id, label, tooltip;
    } buttons[] = {{IDC_CONTACTS, 103, 155}, {IDC_CALENDAR, 104, 156}, {IDC_TODO, 105, 157},
                   {IDC_VIDEO, 106, 158},    {IDC_AUDIO, 107, 159},    {IDC_IMAGE, 108, 160},
                   {IDC_VOICE, 109, 161},    {IDC_BACKUP, 117, 164},   {IDC_ANY_FILES, 118, 166}};
    QStringList labels;
    for (QLabel* label : window->findChildren<QLabel*>()) {
      // Only widgets whose object names start with label are counted, so the total of 9 checks
      // that no extra label is shown.
      if (label->objectName().startsWith(QStringLiteral("label"))) {
        QVERIFY(label->font().bold());
        labels << label->text();
      }
    }
    for (const auto& button : buttons) {
      QPushButton* widget = window->GetButton(button.id);
      QVERIFY2(widget != nullptr, qPrintable(QString::number(button.id)));
      QCOMPARE(widget->toolTip(), QTextOf(button.tooltip));
      QCOMPARE(widget->toolTipDuration(), 5000);
      // The wake-up delay is read through the style because the widget has no property for it.
      QCOMPARE(widget->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, widget), 100);
      QCOMPARE(widget->iconSize(), QSize(48, 48));
      QVERIFY(!widget->icon().isNull());
      QVERIFY(labels.contains(QTextOf(button.label)));
    }
    QCOMPARE(labels.size(), 9);
  }

  void menusHoldEveryCommandWithEnglishChecked() {
    PrivateSession session;
    AppState state;
    WindowUnderTest window(state);
    const int commands[] = {32786, 32787, 32788, 32789, 32790, 32791, 32792, 32795, 32796, 32784,
                            32800, 32801, 32802, 32803, 32804, 32805, 32806, 101};
    // Each command must exist and have a text in the menu; the command list is the exact set the
    // menus must hold.
    for (int command : commands) {
      QAction* action = window->GetMenuCommand(command);
      QVERIFY2(action != nullptr, qPrintable(QString::number(command)));
      QVERIFY(!action->text().isEmpty());
    }
    QVERIFY(window->GetMenuCommand(32800)->isChecked());
    QVERIFY(!window->GetMenuCommand(32805)->isChecked());
    QCOMPARE(window->GetMenuCommand(32805)->text(), QStringLiteral("&Danish"));
    // Choosing another language checks it instead.
    window->GetMenuCommand(32802)->trigger();
    QVERIFY(window->GetMenuCommand(32802)->isChecked());
    QVERIFY(!window->GetMenuCommand(32800)->isChecked());
    // Exit closes the window.
    window->GetMenuCommand(ID_FILE_EXIT)->trigger();
    // Exit is checked by visibility alone, as the window object stays alive until the test scope
    // ends.
    QVERIFY(!window->isVisible());
  }

  void escapeNeverClosesTheWindow() {
    PrivateSession session;
    AppState state;
    WindowUnderTest window(state);
    QVERIFY(QTest::qWaitForWindowExposed(&window.Window()));
    // The window must be exposed first, or the key event might not reach it.
    QTest::keyClick(&window.Window(), Qt::Key_Escape);
    QVERIFY(window->isVisible());
  }

  void hoverShowsTheFileTypesOfTheButton_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("hint");
    const QString prefix = QStringLiteral("File Type Support: ");
    // Each row's hint is the full status text; the backup row expects an empty text.
    QTest::newRow("contacts") << IDC_CONTACTS << prefix + "VCF.";
    QTest::newRow("calendar") << IDC_CALENDAR << prefix + "VCS.";
    QTest::newRow("todo") << IDC_TODO << prefix + "VCS.";
    QTest::newRow("video") << IDC_VIDEO << prefix + "MP4, WMV, 3GP, ASF.";
    QTest::newRow("audio") << IDC_AUDIO << prefix + "AAC, WMA, 3GA, MP3, ASF, MID, MIDI.";
    QTest::newRow("image") << IDC_IMAGE << prefix + "JPG, JPEG, JPE, JFIF, GIF, PNG, BMP, WBMP.";
    QTest::newRow("voice") << IDC_VOICE << prefix + "AMR, WAV.";
    QTest::newRow("any files") << IDC_ANY_FILES << prefix + "*.*.";
    QTest::newRow("backup") << IDC_BACKUP << QString();
  }

  void hoverShowsTheFileTypesOfTheButton() {
    QFETCH(int, button);
    QFETCH(QString, hint);
    PrivateSession session;
    AppState state;
    WindowUnderTest window(state);
    // A second button is picked that is always different from the tested one.
    const int other = button == IDC_VOICE ? IDC_AUDIO : IDC_VOICE;
    Post(window.Window(), WM_STATUSNOTICE_UI_BUTTONHOVER, other, 1);
    Post(window.Window(), WM_STATUSNOTICE_UI_BUTTONHOVER, button, 1);
    QCOMPARE(window->GetStatusText(), hint);
    // Leaving another button than the last one entered changes nothing.
    Post(window.Window(), WM_STATUSNOTICE_UI_BUTTONHOVER, other, 0);
    QCOMPARE(window->GetStatusText(), hint);
    Post(window.Window(), WM_STATUSNOTICE_UI_BUTTONHOVER, button, 0);
    QCOMPARE(window->GetStatusText(), QString());
  }

  // The window keeps its size in every language while the longest hints show,
  // and each hint shows whole: wrapped inside the bar, never cut off.
  void everyHintShowsWholeInEveryLanguage() {
    PrivateSession session;
    AppState state;
    WindowUnderTest window(state);
    QVERIFY(QTest::qWaitForWindowExposed(&window.Window()));
    // The width is taken once, before any language change, and every language is compared against
    // it.
    const int width = window->width();
    for (int language : {LANGUAGE_ENGLISH, LANGUAGE_FRENCH, LANGUAGE_GERMAN, LANGUAGE_SWEDISH, LANGUAGE_ITALIAN,
                         LANGUAGE_DANISH}) {
      window->OnCommand(LanguageCommand(language));
      // sendPostedEvents and processEvents together let layout changes from the language switch
      // settle before sizes are read.
      QCoreApplication::sendPostedEvents();
      QCoreApplication::processEvents();
      const QSize idle = window->size();
      QCOMPARE(idle.width(), width);
      for (int button : {IDC_AUDIO, IDC_IMAGE, IDC_VIDEO}) {
        Post(window.Window(), WM_STATUSNOTICE_UI_BUTTONHOVER, button, 1);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        const QString hint = window->GetStatusText();
        const QString where = QStringLiteral("language %1: %2").arg(language).arg(hint);
        QVERIFY2(!hint.isEmpty(), qPrintable(where));
        QLabel* shown = nullptr;
        // If several labels hold the hint text, the last one found is the one checked.
        for (QLabel* label : window->statusBar()->findChildren<QLabel*>()) {
          if (label->text() == hint) shown = label;
        }
        QVERIFY2(shown != nullptr, qPrintable(where));
        // A wrapped label is whole when the height it needs for its width fits its height; an
        // unwrapped one needs its size hint width to fit. For example, a 420 hint width in a 400
        // wide label fails.
        const bool whole = shown->wordWrap() ? shown->heightForWidth(shown->width()) <= shown->height()
                                             : shown->sizeHint().width() <= shown->width();
        QVERIFY2(whole, qPrintable(where));
        QCOMPARE(window->size(), idle);
        // Leaving the button clears the hint before the next hover starts.
        Post(window.Window(), WM_STATUSNOTICE_UI_BUTTONHOVER, button, 0);
      }
    }
  }

  void aLogErrorStaysInTheStatusBarAcrossHovers() {
    PrivateSession session;
    AppState state;
    WindowUnderTest window(state);
    Post(window.Window(), WM_STATUSNOTICE_UI_LOGERROR, 2, 13);
    // The second value, 13, is shown as 0x0000000D, in hexadecimal padded to eight digits.
    const QString logError = QStringLiteral("Log Error(2, 0x0000000D)");
    QCOMPARE(window->GetStatusText(), logError);
    QVERIFY(window->IsStatusIconShown());

    Post(window.Window(), WM_STATUSNOTICE_UI_BUTTONHOVER, IDC_BACKUP, 1);
    // Hovering backup, whose hint is empty, clears both the log error and its icon.
    QCOMPARE(window->GetStatusText(), QString());
    QVERIFY(!window->IsStatusIconShown());
    Post(window.Window(), WM_STATUSNOTICE_UI_BUTTONHOVER, IDC_BACKUP, 0);
    // The log error comes back only after leaving, and is awaited with polling for up to ten
    // seconds.
    QTRY_COMPARE_WITH_TIMEOUT(window->GetStatusText(), logError, 10000);
    QVERIFY(window->IsStatusIconShown());
  }

  void operationPathComesFromTheSettingsUnlessItIsOnTheNetwork_data() {
    QTest::addColumn<QString>("stored");   // relative to the session root; "-" for none
    QTest::addColumn<bool>("kept");
    QTest::newRow("local folder") << QStringLiteral("home/data") << true;
    // The path lies in a GVFS mount under the session's runtime folder, which counts as a network
    // location and is not kept.
    QTest::newRow("network mount") << QStringLiteral("runtime/gvfs/smb-share:server=nas/data") << false;
    QTest::newRow("nothing stored") << QStringLiteral("-") << false;
  }

  void operationPathComesFromTheSettingsUnlessItIsOnTheNetwork() {
    QFETCH(QString, stored);
    QFETCH(bool, kept);
    PrivateSession session;
    std::string storedPath;
    if (stored != QStringLiteral("-")) {
      // The stored path is written to the settings before the window exists, since the window
      // reads it while it is being built.
      storedPath = (session.Root() / stored.toStdString()).string();
      std::filesystem::create_directories(storedPath);
      QVERIFY(SetDefaultPath(storedPath));
    }
    AppState state;
    WindowUnderTest window(state);
    // If the path is not kept, the window falls back to the session home.
    const std::string expected = kept ? storedPath : session.Home().string();
    QCOMPARE(QString::fromStdString(window->GetOperationPath()), QString::fromStdString(expected));
    std::array<char, kDefaultPathBufferSize> buffer{};
    // The settings are read back as well: after startup they must hold the same path the window
    // uses, including the home fallback.
    QVERIFY(GetDefaultPath(std::span<char, kDefaultPathBufferSize>(buffer)));
    QCOMPARE(QString::fromUtf8(buffer.data()), QString::fromStdString(expected));
  }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
