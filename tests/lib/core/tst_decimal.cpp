/*
 * Checks Decimal, a whole number of units with a decimal scale, so Decimal(125, 2) is 1.25. The
 * tests cover rounding when the scale shrinks, exact arithmetic and comparison across scales,
 * parsing and printing, and the AppError thrown when a result does not fit into the 64-bit unit
 * count.
 */
#include "core/AppError.h"
#include "core/Decimal.h"

#include <QtTest>

using corv::Decimal;

class TestDecimal : public QObject
{
    Q_OBJECT
private slots:
    void rescaleRoundsHalfAwayFromZero_data()
    {
        QTest::addColumn<qint64>("units");
        QTest::addColumn<int>("scale");
        QTest::addColumn<int>("to");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("up") << qint64(125) << 2 << 3 << qint64(1250);
        // 0.125 at two places is 12.5 units, and the half goes away from zero to 13; the negative
        // row goes to -13 in the same way.
        QTest::newRow("half up") << qint64(125) << 3 << 2 << qint64(13);
        QTest::newRow("half negative") << qint64(-125) << 3 << 2 << qint64(-13);
        // 0.1249 is 12.49 units at two places, below the half, so 12.
        QTest::newRow("below half") << qint64(1249) << 4 << 2 << qint64(12);
        QTest::newRow("to whole") << qint64(-50) << 2 << 0 << qint64(-1);
    }
    void rescaleRoundsHalfAwayFromZero()
    {
        QFETCH(qint64, units);
        QFETCH(int, scale);
        QFETCH(int, to);
        QFETCH(qint64, expected);
        QCOMPARE(Decimal(units, scale).rescaled(to).units(), expected);
    }

    void arithmeticIsExact()
    {
        // 0.1 + 0.2 is exactly 0.3, unlike doubles.
        QCOMPARE(Decimal(1, 1) + Decimal(2, 1), Decimal(3, 1));
        // Equality goes by value: 0.3 equals 0.30 although units and scale differ.
        QCOMPARE(Decimal(1, 1) + Decimal(2, 1), Decimal(30, 2));
        // quantity 1.333 x price 0.75 = 0.99975 -> 1.00 at kopecks
        QCOMPARE((Decimal(1333, 3) * Decimal(75, 2)).rescaled(2).units(), qint64(100));
        // Percentages come back rounded to kopecks: 10% of 1000.01 is 100.001, so 10000 units, and
        // 50% of 1.05 is 0.525, so 53.
        QCOMPARE(corv::percentOf(Decimal(100001, 2), 10).units(), qint64(10000));
        QCOMPARE(corv::percentOf(Decimal(105, 2), 50).units(), qint64(53));
        QCOMPARE(corv::percentOf(Decimal(-105, 2), 50).units(), qint64(-53));
        // Comparing bare units would give 5 < 49; the scales have to be brought together first.
        QVERIFY(Decimal(5, 1) > Decimal(49, 2));
    }

    void textRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("plain");
        QTest::newRow("int") << "42" << true << "42";
        QTest::newRow("comma") << "1,25" << true << "1.25";
        // The grouping space is dropped in parsing, and toPlainString drops the trailing zero that
        // toString would keep.
        QTest::newRow("grouped nbsp") << QString::fromUtf8("1\u00a0234,50") << true << "1234.5";
        QTest::newRow("negative") << "-0.05" << true << "-0.05";
        QTest::newRow("letters") << "12a" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("two points") << "1.2.3" << false << "";
        // Twenty digits do not fit into qint64, so parsing reports failure instead of wrapping.
        QTest::newRow("overflow") << "99999999999999999999" << false << "";
    }
    void textRoundTrip()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(QString, plain);
        // The starting value 7 shows that a failed parse leaves the target alone.
        Decimal d(7, 0);
        QCOMPARE(Decimal::parse(text, &d), ok);
        if (ok)
            QCOMPARE(d.toPlainString(), plain);
        else
            QCOMPARE(d, Decimal(7, 0));
    }

    void toStringKeepsScale()
    {
        QCOMPARE(Decimal(5, 2).toString(), QStringLiteral("0.05"));
        QCOMPARE(Decimal(-1250, 2).toString(), QStringLiteral("-12.50"));
        // The lowest qint64 has no positive counterpart, so printing cannot simply negate the
        // units.
        QCOMPARE(Decimal(std::numeric_limits<qint64>::min(), 0).toString(),
                 QStringLiteral("-9223372036854775808"));
    }

    void overflowThrows()
    {
        const Decimal big(std::numeric_limits<qint64>::max(), 0);
        QVERIFY_THROWS_EXCEPTION(corv::AppError, big + Decimal(1, 0));
        // Going to two places multiplies the units by 100, which the largest qint64 cannot take.
        QVERIFY_THROWS_EXCEPTION(corv::AppError, big.rescaled(2));
    }
};

QTEST_APPLESS_MAIN(TestDecimal)
#include "tst_decimal.moc"
