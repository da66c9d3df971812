/*
 * Checks NextLineNum and ServiceIds on lists built in memory, with no database or window: fill()
 * turns plain numbers into the rows of a CachedList, and each test compares the function's answer
 * with the expected one.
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
    // npps sets the number of rows; nums.value(i) gives 0 where nums is shorter. USLUGA_ID counts
    // up from 10, so the rows can be told apart.
    for (int i = 0; i < npps.size(); ++i)
        rows.rows << QVariantList{i + 1, nums.value(i), npps[i], 10 + i};
    lines.openFrom(rows);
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

    void serviceIds()
    {
        CachedList lines;
        fill(lines, {1, 2, 3}, {3, 1, 2});
        // The rows keep the order they were read in; sorting by NPP would give 11, 12, 10.
        QCOMPARE(ServiceIds(lines), QList<int>({10, 11, 12}));
    }
};

QTEST_GUILESS_MAIN(TestDocuSave)
#include "tst_docusave.moc"
