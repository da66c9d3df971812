/*
 * Checks that sizes grow with the average character width of the application font, measured
 * against 5.5 pixels, and never shrink below their design size.
 */
#include "support/TestSupport.h"
#include "ui/Scale.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QtTest>

class TestScale : public QObject
{
    Q_OBJECT

private slots:
    void factor_data()
    {
        QTest::addColumn<double>("charWidth");
        QTest::addColumn<double>("factor");
        QTest::newRow("the 8-point font") << 5.5 << 1.0;
        // 4.0 / 5.5 is about 0.73 and is raised to 1, while 6.6 / 5.5 gives 1.2 unchanged.
        QTest::newRow("smaller never shrinks") << 4.0 << 1.0;
        QTest::newRow("wider") << 6.6 << 1.2;
        QTest::newRow("twice") << 11.0 << 2.0;
    }

    void factor()
    {
        QFETCH(double, charWidth);
        QFETCH(double, factor);
        QCOMPARE(corv::ui::scaleFactorFor(charWidth), factor);
    }

    // The factor follows the application font, also one set after start-up.
    void followsTheApplicationFont()
    {
        const QFont original = QApplication::font();
        QFont large = original;
        large.setPixelSize(40);
        QApplication::setFont(large);
        const double f = QFontMetricsF(large).averageCharWidth() / 5.5;
        // Makes sure that the font is large enough for the lower limit of 1 to play no part in the
        // next checks.
        QVERIFY(f > 2);
        QCOMPARE(corv::ui::scaled(100), qRound(100 * f));
        QCOMPARE(corv::ui::scaled(626, 460), QSize(qRound(626 * f), qRound(460 * f)));

        QFont tiny = original;
        tiny.setPixelSize(4);
        QApplication::setFont(tiny);
        QCOMPARE(corv::ui::scaled(170), 170);
        // The font is shared by the whole application, so the original is put back.
        QApplication::setFont(original);
    }
};

CORV_TEST_MAIN(TestScale)
#include "tst_scale.moc"
