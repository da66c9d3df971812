/*
 * Checks line numbering, line moving and the collecting of service IDs on a list built in memory,
 * with no database behind it. fill turns plain numbers into a result set and opens the list from
 * it, the function under test gets that list, and column joins one field of the rows into a single
 * text, so one comparison covers both row order and values.
 */
#include "data/CachedList.h"
#include "orders/DocuSave.h"

#include <QtTest>

using corv::data::CachedList;

namespace {

/** Lines with ID 1.., NUM and NPP as given, read as from the database. */
void fill(CachedList &lines, const QList<int> &nums, const QList<int> &npps)
{
    corv::db::ResultSet rows;
    for (const char *name : {"ID", "NUM", "NPP", "USLUGA_ID"}) {
        corv::db::ColumnInfo c;
        c.name = c.field = QLatin1String(name);
        c.type = corv::db::SqlType::Integer;
        rows.columns << c;
    }
    // The row count comes from npps; where nums is shorter, value(i) supplies 0 for NUM. With npps
    // {3, 1, 2} the rows get IDs 1, 2, 3 and services 10, 11, 12.
    for (int i = 0; i < npps.size(); ++i)
        rows.rows << QVariantList{i + 1, nums.value(i), npps[i], 10 + i};
    lines.openFrom(rows);
}

QString column(const CachedList &lines, const char *field)
{
    QStringList values;
    for (int row = 0; row < lines.recordCount(); ++row)
        values << lines.valueAt(row, QLatin1String(field)).toString();
    return values.join(QLatin1Char(','));
}

} // namespace

class TestDocuSave : public QObject
{
    Q_OBJECT
private slots:
    void nextLineNum_data()
    {
        QTest::addColumn<QList<int>>("nums");
        QTest::addColumn<int>("next");
        QTest::newRow("empty list") << QList<int>{} << 1;
        // The last line has 2, so the next number is 3; counting from the largest, 5, would give
        // 6.
        QTest::newRow("after the last line, not the largest") << QList<int>{5, 2} << 3;
        QTest::newRow("a line without a number") << QList<int>{1, 0} << 1;
    }
    void nextLineNum()
    {
        QFETCH(QList<int>, nums);
        QFETCH(int, next);
        CachedList lines;
        QList<int> npps;
        for (int i = 0; i < nums.size(); ++i)
            npps << i + 1;
        fill(lines, nums, npps);
        QCOMPARE(NextLineNum(lines), next);
    }

    void moveLine_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("step");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("npps");
        QTest::addColumn<QString>("ids");
        QTest::addColumn<int>("after");
        QTest::newRow("down") << 3 << 0 << 1 << true << "10,20,30"
                              << "2,1,3" << 1;
        QTest::newRow("up") << 3 << 2 << -1 << true << "10,20,30"
                            << "1,3,2" << 1;
        QTest::newRow("middle down") << 3 << 1 << 1 << true << "10,20,30"
                                     << "1,3,2" << 2;
        QTest::newRow("first up") << 3 << 0 << -1 << false << "10,20,30"
                                  << "1,2,3" << 0;
        QTest::newRow("last down") << 3 << 2 << 1 << false << "10,20,30"
                                   << "1,2,3" << 2;
        QTest::newRow("one line") << 1 << 0 << 1 << false << "10"
                                  << "1" << 0;
    }
    void moveLine()
    {
        QFETCH(int, lines);
        QFETCH(int, current);
        QFETCH(int, step);
        QFETCH(bool, moved);
        QFETCH(QString, npps);
        QFETCH(QString, ids);
        QFETCH(int, after);
        CachedList list;
        QList<int> nums, keys;
        for (int i = 0; i < lines; ++i) {
            nums << i + 1;
            keys << (i + 1) * 10;
        }
        fill(list, nums, keys);
        list.setCurrentRow(current);
        QCOMPARE(MoveLine(list, step), moved);
        // The line moves on screen at once, NPP still ascending down the list (the order
        // a receipt printed before saving and the order stored); the cursor goes with it.
        QCOMPARE(column(list, "NPP"), npps);
        QCOMPARE(column(list, "ID"), ids);
        // NUM was filled with the same values as ID, so a match with ids shows that the number
        // travels with its line and is not renumbered.
        QCOMPARE(column(list, "NUM"), ids);
        QCOMPARE(list.currentRow(), after);
        QCOMPARE(list.state(), CachedList::State::Browse);
        QCOMPARE(list.hasPendingChanges(), moved);
    }

    void serviceIds()
    {
        CachedList lines;
        // NPP runs against the row order here: sorted by NPP the services would be 11, 12, 10,
        // while the expected result follows the rows.
        fill(lines, {1, 2, 3}, {3, 1, 2});
        QCOMPARE(ServiceIds(lines), QList<int>({10, 11, 12}));
    }
};

QTEST_GUILESS_MAIN(TestDocuSave)
#include "tst_docusave.moc"
