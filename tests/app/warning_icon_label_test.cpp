// The status bar's warning sign fetches its picture only when first shown,
// and then has it at the size asked for, also when shown while its window is
// hidden.
#include <QtTest>

#include "app/warning_icon_label.h"

using tidewell::app::CWarningIconLabel;

namespace {
constexpr int kIconSize = 16;
}  // namespace

class WarningIconLabelTest : public QObject {
  Q_OBJECT

 private slots:
  void HiddenSignHasNoPicture() {
    QWidget window;
    auto* sign = new CWarningIconLabel(kIconSize, &window);
    sign->setVisible(false);
    window.show();
    QVERIFY(sign->pixmap().isNull());
  }

  void ShownSignHasItsPicture_data() {
    QTest::addColumn<bool>("windowShown");
    QTest::newRow("window shown") << true;
    QTest::newRow("window hidden") << false;
  }
  void ShownSignHasItsPicture() {
    QFETCH(bool, windowShown);
    QWidget window;
    auto* sign = new CWarningIconLabel(kIconSize, &window);
    sign->setVisible(false);
    if (windowShown) window.show();
    sign->setVisible(true);
    QVERIFY(!sign->isHidden());
    const QPixmap picture = sign->pixmap();
    QVERIFY(!picture.isNull());
    QCOMPARE((picture.deviceIndependentSize().toSize()), QSize(kIconSize, kIconSize));
    // Hiding and showing again keeps the same picture.
    sign->setVisible(false);
    sign->setVisible(true);
    QCOMPARE(sign->pixmap().cacheKey(), picture.cacheKey());
  }
};

QTEST_MAIN(WarningIconLabelTest)
#include "warning_icon_label_test.moc"
