/*
 * Checks the order's two line lists, pmoves and umoves, on copies of a demo database: their
 * visible columns and row order, the price that follows the chosen service, and the rows written
 * by applyUpdates(). LinesDb opens both lists for one order. The tests prepare or read the file
 * with separate SQL calls, made before LinesDb opens or after it is gone.
 */
#include "LinesTestDb.h"
#include "data/CachedList.h"
#include "support/TestSupport.h"

#include <QtTest>

using corv::data::CachedList;

namespace {

QStringList visibleLabels(const CachedList &lines)
{
    QStringList labels;
    for (const corv::data::Field *f : lines.visibleFields())
        labels << f->label();
    return labels;
}

// Gives the text as shown in a grid, row by row, without moving the list's current row.
QStringList column(const CachedList &lines, const QString &field)
{
    QStringList values;
    for (int r = 0; r < lines.recordCount(); ++r)
        values << lines.fieldByName(field).displayTextAt(r);
    return values;
}

} // namespace

class TestMovesFields : public QObject
{
    Q_OBJECT

    TemplateDatabase m_demo;

private slots:
    void initTestCase() { QVERIFY(m_demo.create(true)); }

    void readInNppOrder()
    {
        const QString path = m_demo.copy(QStringLiteral("fields.fdb"));
        // The second line of order 5 comes first once its NPP is smaller.
        execSql(path, {"UPDATE UMOVES SET NPP=1 WHERE ID=10",
                       "UPDATE UMOVES SET SUMMA=1234.5 WHERE ID=9"});
        LinesDb db(path, 5);
        QCOMPARE(visibleLabels(*db.pmoves),
                 (QStringList{"№", "Полупара", "Изделие", "Цвет", "Материал", "% износа"}));
        QCOMPARE(visibleLabels(*db.umoves),
                 (QStringList{"№", "Услуга", "Штрих-код", "№ по прейск.", "Сумма"}));
        QCOMPARE(column(*db.umoves, "USLUGA_NAME"),
                 (QStringList{"Замена набоек (женская обувь)", "Замена молнии"}));
        QCOMPARE(column(*db.umoves, "USLUGA_NUMPR"), (QStringList{"1", "4"}));
        // The sum is shown with a decimal comma and a no-break space between thousands: 1234.5
        // becomes 1 234,50.
        QCOMPARE(column(*db.umoves, "SUMMA"), (QStringList{"300,00", "1\u00a0234,50"}));
        QCOMPARE(column(*db.pmoves, "PPARA_NAME"), QStringList{"Пара"});
        QCOMPARE(column(*db.pmoves, "PRODUCT_NAME"), QStringList{"Туфли женские"});
        QCOMPARE(column(*db.pmoves, "COLOR_NAME"), QStringList{"Бежевый"});
        QCOMPARE(column(*db.pmoves, "MATERIAL_NAME"), QStringList{"Нубук"});
    }

    void priceFollowsService()
    {
        LinesDb db(m_demo.copy(QStringLiteral("fields.fdb")), 1);
        CachedList &lines = *db.umoves;
        QVERIFY(lines.locate(QStringLiteral("ID"), 1));
        lines.edit();
        // A price typed by hand, so that the next assignment visibly replaces it: 12,34 turns back
        // into 300.00 although the service ID stays 1.
        lines.fieldByName(QStringLiteral("SUMMA")).setValue(QStringLiteral("12,34"));
        // Assigning the same service again still sets its price.
        lines.fieldByName(QStringLiteral("USLUGA_ID")).setValue(1);
        QCOMPARE(lines.fieldByName(QStringLiteral("SUMMA")).asDecimal().toString(),
                 QStringLiteral("300.00"));
        lines.fieldByName(QStringLiteral("USLUGA_ID")).setValue(9);
        QCOMPARE(lines.fieldByName(QStringLiteral("SUMMA")).asDecimal().toString(),
                 QStringLiteral("900.00"));
        // No service: the price stays as it is.
        lines.fieldByName(QStringLiteral("USLUGA_ID")).clear();
        QCOMPARE(lines.fieldByName(QStringLiteral("SUMMA")).asDecimal().toString(),
                 QStringLiteral("900.00"));
    }

    void storedIntoTheirTables()
    {
        const QString path = m_demo.copy(QStringLiteral("fields.fdb"));
        {
            // The inner block ends the LinesDb, and its connection with it, before the tables are
            // read below.
            LinesDb db(path, 4);
            db.appendLine(*db.pmoves, QStringLiteral("PMOVES"), 4);
            db.pmoves->fieldByName(QStringLiteral("PRODUCT_ID")).setValue(10);
            db.pmoves->post();
            db.appendLine(*db.umoves, QStringLiteral("UMOVES"), 4);
            db.umoves->fieldByName(QStringLiteral("USLUGA_ID")).setValue(9);
            db.umoves->post();
            // applyUpdates() returns something that tests as true on failure, so the negation
            // means success.
            QVERIFY(!db.pmoves->applyUpdates());
            QVERIFY(!db.umoves->applyUpdates());
        }
        // Each line is written as product:wear:number. The added line has product 10, and its 50
        // and number 2 were not set by the test; they come from adding the line and choosing the
        // product.
        QCOMPARE(selectValue(path, "SELECT LIST(PRODUCT_ID || ':' || PROCIZN || ':' || NUM) "
                                   "FROM (SELECT * FROM PMOVES WHERE DOC_ID=4 ORDER BY NPP)")
                     .toString(),
                 QStringLiteral("9:10:1,10:50:2"));
        // Only the service was set on the new line; its 900.00 is the price that followed service
        // 9.
        QCOMPARE(selectValue(path, "SELECT LIST(USLUGA_ID || ':' || SUMMA || ':' || NUM) "
                                   "FROM (SELECT * FROM UMOVES WHERE DOC_ID=4 ORDER BY NPP)")
                     .toString(),
                 QStringLiteral("8:400.00:1,9:900.00:2"));
    }
};

CORV_TEST_MAIN(TestMovesFields)
#include "tst_movesfields.moc"
