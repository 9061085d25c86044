// What Qt draws itself around the program's texts: the message boxes' title
// bar room for their caption, and Qt's own button and chooser texts in the
// program's language.
#include <QFile>
#include <QFontMetrics>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app/services/dialogs/message_box.h"
#include "app/services/dialogs/qt_dialog_texts.h"
#include "app/workflows/language_setting.h"

using namespace tidewell::app;

namespace {

// The minimise, maximise and close buttons and the window icon take this much
// of a title bar at the least.
constexpr int kTitleButtonsAtLeast = 100;

bool IsCatalogueInstalled(int language) {
  const QString file = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QLatin1Char('/') +
                       QString::fromLatin1(QtCatalogueOf(language)) + QStringLiteral(".qm");
  return QFile::exists(file);
}

QString QtCancel() { return QCoreApplication::translate("QPlatformTheme", "Cancel"); }

}  // namespace

class QtTextsTest : public QObject {
  Q_OBJECT

 private slots:
  void cleanup() { UseQtTextsOf(LANGUAGE_ENGLISH); }

  void aShortMessageKeepsItsCaptionWhole() {
    const QString caption = QStringLiteral("Oplysninger om overførslen");
    int shownWidth = 0;
    // The box runs its own loop: measure it once it shows, then answer it.
    QTimer::singleShot(0, this, [&shownWidth] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible()) continue;
        shownWidth = box->width();
        box->button(QMessageBox::Ok)->click();
      }
    });
    // Should it never show as expected, the test fails instead of waiting.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] {
      if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    });
    watchdog.start(10000);
    const MessageRequest request{nullptr, QStringLiteral("Sent."), caption, MessageIcon::Information,
                                 MessageButtons::Ok, MessageAnswer::Ok};
    QCOMPARE(PresentWithMessageBox(request), MessageAnswer::Ok);
    QFont titleFont = QApplication::font();
    titleFont.setBold(true);
    QVERIFY2(shownWidth >= QFontMetrics(titleFont).horizontalAdvance(caption) + kTitleButtonsAtLeast,
             qPrintable(QString::number(shownWidth)));
  }

  void qtTextsFollowTheLanguageAndReturnToEnglish() {
    if (!IsCatalogueInstalled(LANGUAGE_FRENCH) || !IsCatalogueInstalled(LANGUAGE_GERMAN)) {
      QSKIP("Qt's own translations are not installed");
    }
    QCOMPARE(QtCancel(), QStringLiteral("Cancel"));
    UseQtTextsOf(LANGUAGE_FRENCH);
    QCOMPARE(QtCancel(), QStringLiteral("Annuler"));
    UseQtTextsOf(LANGUAGE_GERMAN);
    QCOMPARE(QtCancel(), QStringLiteral("Abbrechen"));
    UseQtTextsOf(LANGUAGE_ENGLISH);
    QCOMPARE(QtCancel(), QStringLiteral("Cancel"));
  }

  void anUnknownLanguageKeepsQtsEnglish() {
    UseQtTextsOf(LANGUAGE_FRENCH);
    UseQtTextsOf(LANGUAGE_DANISH + 1);
    QCOMPARE(QtCancel(), QStringLiteral("Cancel"));
    QCOMPARE(QString::fromLatin1(QtCatalogueOf(-1)), QString());
  }
};

QTEST_MAIN(QtTextsTest)
#include "qt_texts_test.moc"
