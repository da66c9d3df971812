/*
 * Checks the customer window TfrmZakazchInfo, whose grid shows one row per year with the number of
 * orders, the number of items and the sum. Each test writes its orders into a copy of the template
 * database, opens LinesDb on it and only then creates the window. SetZakazch() is called before
 * the window is shown, and closing the window has to close its dataset. gridRows() and headers()
 * turn the grid into strings that can be compared as a whole.
 */
#include "LinesTestDb.h"
#include "data/CachedList.h"
#include "orders/ZakazchInfo.h"
#include "support/TestSupport.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

namespace {

// One string per row, the cells as displayed and joined by a bar, such as "2019|2|1|350,50" for
// year, orders, items and sum.
QStringList gridRows(const QTableView *grid)
{
    QStringList rows;
    const QAbstractItemModel *m = grid->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c)
            cells << m->index(r, c).data().toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Column titles from left to right, as the model gives them.
QStringList headers(const QTableView *grid)
{
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

/** An order of customer `zakazch` accepted on `date`, with TOTAL and a discount. */
QString order(int id, int zakazch, const QString &date, const QString &total,
              const QString &totalWotkl)
{
    // The period comes from a SELECT on RPERIOD, so that table needs at least one row or nothing
    // is inserted. %1 is both ID and NUMBER. The discount sum is worked out in SQL as %4 - %5, for
    // example 100.00 - 90.00 = 10.00, and the discounted total is also the debt, as nothing was
    // received.
    return QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, "
                          "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, "
                          "TOTAL_WOTKL, RECEIVED, DEBT) SELECT FIRST 1 %1, 1, ID, 'ZZ', %1, "
                          "'%3', %2, 1, %4, 1, 10, %4 - %5, %5, 0, %5 FROM RPERIOD")
        .arg(id)
        .arg(zakazch)
        .arg(date, total, totalWotkl);
}

QString item(int id, int docuId)
{
    // An item of order `docuId`; NPP repeats the id.
    return QStringLiteral("INSERT INTO PMOVES (ID, DOC_ID, NUM, PRODUCT_ID, NPP) "
                          "VALUES (%1, %2, 1, 1, %1)")
        .arg(id)
        .arg(docuId);
}

} // namespace

class TestZakazchInfo : public QObject
{
    Q_OBJECT

    TemplateDatabase m_demo;
    MessageBoxRecorder m_rec;

private slots:
    void initTestCase()
    {
        QVERIFY(m_demo.create(true));
        m_rec.install();
    }

    // The orders are chosen so that a wrong grouping shows. 2019 has two orders and one item,
    // 100.00 + 250.50 = 350.50. In 2020 one order has three items, and its 1000.00 must be counted
    // once, not once per item; order 104 of the same day belongs to customer 4 and must not
    // appear.
    void yearsGrouped()
    {
        const QString path = m_demo.copy(QStringLiteral("info.fdb"));
        // The year of the demo order is read from the database, so the test does not depend on a
        // fixed one.
        const QString year =
            QString::number(selectValue(path, "SELECT EXTRACT(YEAR FROM DATEP) FROM DOCU "
                                              "WHERE ID=2")
                                .toInt());
        // Customer 3 has order 2 (two items, TOTAL 850, 765 with the discount) in the demo.
        execSql(path, {order(101, 3, "2019-03-01", "100.00", "90.00"),
                       order(102, 3, "2019-12-31", "250.50", "225.45"),
                       order(103, 3, "2020-06-15", "1000.00", "900.00"),
                       order(104, 4, "2020-06-15", "77.00", "77.00"), item(101, 101),
                       item(102, 103), item(103, 103), item(104, 103)});
        // Declared before the window, so it is destroyed after it.
        LinesDb db(path, 0);
        TfrmZakazchInfo w;
        QCOMPARE(frmZakazchInfo, &w);
        QCOMPARE(w.objectName(), QStringLiteral("frmZakazchInfo"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Информация о заказчике"));
        w.SetZakazch(3, QStringLiteral("Кузнецова Ольга Игоревна"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QCOMPARE(w.lbZakazchName->text(), QStringLiteral("Кузнецова Ольга Игоревна"));
        QCOMPARE(w.Label1->text(), QStringLiteral("Заказы сгруппированные по годам"));
        QCOMPARE(headers(w.DBGrid1), (QStringList{"Год", "Заказы", "Изделия", "Сумма"}));
        // The amounts are TOTAL, before the discount.
        QCOMPARE(gridRows(w.DBGrid1),
                 (QStringList{"2019|2|1|350,50", "2020|1|3|1\u00a0000,00", year + "|1|2|850,00"}));
        QVERIFY(w.cdsZakazchInfo->isOpen());

        // The button and, further down, Esc must both close the dataset along with the window.
        QTest::mouseClick(w.btnClose, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.cdsZakazchInfo->isOpen());

        // Shown again for another customer: that customer's list only.
        w.SetZakazch(9, QStringLiteral("Новикова Татьяна Павловна"));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.lbZakazchName->text(), QStringLiteral("Новикова Татьяна Павловна"));
        // Customer 9 has no orders here, so a row would be left over from customer 3.
        QCOMPARE(w.DBGrid1->model()->rowCount(), 0);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.cdsZakazchInfo->isOpen());
        QVERIFY(m_rec.errors.isEmpty());
    }

    // An order without items still has to give its year a row, with 1 order, 0 items and the sum
    // 0,00.
    void newOrderCountsWithoutItems()
    {
        // An order just created, not yet saved: TOTAL 0 and no items.
        const QString path = m_demo.copy(QStringLiteral("info2.fdb"));
        execSql(path, {order(201, 9, "2021-01-10", "0.00", "0.00")});
        LinesDb db(path, 0);
        TfrmZakazchInfo w;
        w.SetZakazch(9, QStringLiteral("Новикова Татьяна Павловна"));
        // exec() blocks until the window closes, so the checks are queued beforehand and run
        // inside its event loop. reject() then lets exec() return.
        QTimer::singleShot(0, &w, [&w] {
            QTRY_VERIFY(w.isVisible());
            QCOMPARE(gridRows(w.DBGrid1), QStringList{"2021|1|0|0,00"});
            w.reject();
        });
        w.exec();
        QVERIFY(!w.cdsZakazchInfo->isOpen());
    }
};

CORV_TEST_MAIN(TestZakazchInfo)
#include "tst_zakazchinfo.moc"
