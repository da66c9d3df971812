/*
 * Checks the barcode encoder and the step that turns its modules into rectangles to draw.
 * encodeBarcode() gives a symbol that is valid or carries an error text, and barcodeBars() scales
 * the modules to a target box, so a bad symbol has to yield no bars.
 */
#include "report/Barcode.h"

#include <QtTest>

using namespace corv::report;

class TestBarcode : public QObject
{
    Q_OBJECT
private slots:
    void ean13();
    void code128Bars();
    void badData_data();
    void badData();
};

void TestBarcode::ean13()
{
    const BarcodeSymbol s = encodeBarcode(BarcodeType::Ean13, QStringLiteral("460123456789"));
    QVERIFY2(s.isValid(), qPrintable(s.error));
    // 95 modules are 3 + 42 + 5 + 42 + 3, so the centre guard starts at 45 and the end guard at
    // 92.
    QCOMPARE(s.width, 95);
    // Start, centre and end guards are 101, 01010, 101.
    const QList<bool> &row = s.modules.first();
    QCOMPARE((QList<bool>{row[0], row[1], row[2]}), (QList<bool>{true, false, true}));
    QCOMPARE((QList<bool>{row[45], row[46], row[47], row[48], row[49]}),
             (QList<bool>{false, true, false, true, false}));
    QCOMPARE((QList<bool>{row[92], row[93], row[94]}), (QList<bool>{true, false, true}));
    // Odd places add up to 24 and even ones to 31; 24 + 3 * 31 = 117 needs 3 to reach 120.
    QCOMPARE(s.humanText.right(13), QStringLiteral("4601234567893")); // check digit 3
}

void TestBarcode::code128Bars()
{
    const BarcodeSymbol s = encodeBarcode(BarcodeType::Code128, QStringLiteral("A-000123"));
    QVERIFY2(s.isValid(), qPrintable(s.error));
    const QRectF box(10, 20, 50, 8);
    const QList<QRectF> bars = barcodeBars(s, box);
    QVERIFY(bars.size() > 10);
    double dark = 0;
    for (const QRectF &b : bars) {
        QVERIFY(box.adjusted(-1e-9, -1e-9, 1e-9, 1e-9).contains(b));
        dark += b.width();
    }
    int modules = 0;
    for (bool m : s.modules.first())
        modules += m;
    // Total dark width is compared, not the number of bars, since neighbouring dark modules may
    // share one bar.
    QCOMPARE(qRound(dark / (50.0 / s.width)), modules);
    QCOMPARE(s.modules.first().first(), true); // starts with a bar
}

void TestBarcode::badData_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    // Twelve characters, so it is the letter that is refused and not the length.
    QTest::newRow("ean letters") << int(BarcodeType::Ean13) << QStringLiteral("46012345678A");
    QTest::newRow("ean short") << int(BarcodeType::Ean13) << QStringLiteral("123");
    QTest::newRow("empty") << int(BarcodeType::Code128) << QString();
}

void TestBarcode::badData()
{
    QFETCH(int, type);
    QFETCH(QString, data);
    const BarcodeSymbol s = encodeBarcode(BarcodeType(type), data);
    QVERIFY(!s.isValid());
    QVERIFY(!s.error.isEmpty());
    QVERIFY(barcodeBars(s, QRectF(0, 0, 10, 10)).isEmpty());
}

QTEST_MAIN(TestBarcode)
#include "tst_barcode.moc"
