/*
 * Checks the helpers that put rows of a CachedList into combo and list boxes, and those that
 * reopen a list without losing the user's place. The boxes carry each row's ID as item data, and
 * ComboSelectedId and ComboIndexOfId translate between that ID and the position. These tests use
 * rows held in memory. reopenKeepsRow needs a real Firebird database, because the rows have to
 * change between two openings of the same query.
 */
#include "common/RoutsDB.h"
#include "core/AppError.h"
#include "core/Decimal.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QListWidget>
#include <QTemporaryDir>
#include <QtTest>

using corv::data::CachedList;
using corv::db::ColumnInfo;
using corv::db::ResultSet;
using corv::db::SqlType;

namespace {

ColumnInfo column(const char *name, SqlType type)
{
    ColumnInfo c;
    c.name = QString::fromLatin1(name);
    c.type = type;
    return c;
}

/** Goods of two groups: ID, GR_ID, NAME. */
ResultSet goods(const QList<QVariantList> &rows)
{
    ResultSet r;
    r.columns = {column("ID", SqlType::Integer), column("GR_ID", SqlType::Integer),
                 column("NAME", SqlType::VarChar)};
    r.rows = rows;
    return r;
}

// Group 10 holds the first and the third row, so filtering by it has to skip a row in the middle
// and not just cut off the end.
ResultSet sampleGoods()
{
    return goods({{1, 10, QStringLiteral("Набойка")},
                  {2, 20, QStringLiteral("Ключ")},
                  {3, 10, QStringLiteral("Клей")}});
}

QStringList texts(const QComboBox &combo)
{
    QStringList out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemText(i);
    return out;
}

// The IDs stored with the items, in display order; an item without data would show up as 0.
QList<int> ids(const QComboBox &combo)
{
    QList<int> out;
    for (int i = 0; i < combo.count(); ++i)
        out << combo.itemData(i).toInt();
    return out;
}

} // namespace

class TestRoutsDB : public QObject
{
    Q_OBJECT
private slots:
    void fillComboBox()
    {
        CachedList list;
        list.openFrom(sampleGoods());
        QComboBox combo;
        // An entry left from an earlier filling. It has to disappear, and its ID 99 must not be
        // found afterwards.
        combo.addItem(QStringLiteral("старое"), 99);
        FillComboBox(&combo, list, QStringLiteral("NAME"));
        QCOMPARE(texts(combo), (QStringList{"Набойка", "Ключ", "Клей"}));
        QCOMPARE(ids(combo), (QList<int>{1, 2, 3}));
        // Filling selects the first item, so ComboSelectedId works at once, without a choice by
        // the user.
        QCOMPARE(combo.currentIndex(), 0);
        QCOMPARE(ComboSelectedId(&combo), 1);
        // The list's own cursor is used to walk the rows and is left at the end. A caller that
        // needs the former current row has to find it again.
        QVERIFY(list.atEnd());

        QCOMPARE(ComboIndexOfId(&combo, 3), 2);
        // An unknown ID gives -1, which setCurrentIndex takes as "no selection".
        QCOMPARE(ComboIndexOfId(&combo, 99), -1);
        combo.setCurrentIndex(ComboIndexOfId(&combo, 2));
        QCOMPARE(ComboSelectedId(&combo), 2);
    }

    void fillComboBoxEmpty()
    {
        CachedList list;
        list.openFrom(goods({}));
        QComboBox combo;
        combo.addItem(QStringLiteral("старое"), 99);
        FillComboBox(&combo, list, QStringLiteral("NAME"));
        // With no rows the old item goes as well, and nothing is selected.
        QCOMPARE(combo.count(), 0);
        QCOMPARE(combo.currentIndex(), -1);
    }

    void fillComboBoxByGroup()
    {
        CachedList list;
        list.openFrom(sampleGoods());
        QComboBox all, group0, group10;
        FillComboBox(&all, list, QStringLiteral("NAME"));
        // Group 0 means no filter: the result is the same as that of FillComboBox.
        FillComboBoxByGroup(&group0, list, 0, QStringLiteral("NAME"));
        FillComboBoxByGroup(&group10, list, 10, QStringLiteral("NAME"));
        QCOMPARE(texts(group0), texts(all));
        QCOMPARE(ids(group0), ids(all));
        // Rows 1 and 3 belong to group 10; the order of the list is kept.
        QCOMPARE(ids(group10), (QList<int>{1, 3}));
        QCOMPARE(group10.currentIndex(), 0);

        QComboBox none;
        // A group without rows leaves the box empty and without a selection, just like an empty
        // list.
        FillComboBoxByGroup(&none, list, 30, QStringLiteral("NAME"));
        QCOMPARE(none.count(), 0);
        QCOMPARE(none.currentIndex(), -1);
    }

    void fillListBox()
    {
        CachedList list;
        list.openFrom(sampleGoods());
        QListWidget box;
        FillListBox(&box, list, QStringLiteral("NAME"));
        QCOMPARE(box.count(), 3);
        QCOMPARE(box.item(1)->text(), QStringLiteral("Ключ"));
        // The ID lies under Qt::UserRole, the role that QComboBox also uses for its item data by
        // default.
        QCOMPARE(box.item(1)->data(Qt::UserRole).toInt(), 2);
        QCOMPARE(box.currentRow(), 0);

        // The same box is filled again, so the three earlier items have to be cleared even when
        // there is nothing to put in.
        list.openFrom(goods({}));
        FillListBox(&box, list, QStringLiteral("NAME"));
        QCOMPARE(box.count(), 0);
        QCOMPARE(box.currentRow(), -1);
    }

    // With nothing selected there is no ID to return, and the helper throws an AppError instead of
    // passing off some number as one.
    void comboSelectedIdWithoutSelection()
    {
        QComboBox combo;
        try {
            ComboSelectedId(&combo);
            QFAIL("no error");
        } catch (const corv::AppError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("индекса списка")),
                     qPrintable(e.message()));
        }
    }

    void reopenKeepsRow()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        corv::db::ConnectParams params;
        params.database = dir.filePath(QStringLiteral("routs.fdb"));
        params.password = QStringLiteral("masterkey");
        corv::db::Connection::createDatabase(params);
        corv::db::Connection db;
        db.open(params);
        db.execute(QStringLiteral("CREATE TABLE GOODS (ID INTEGER NOT NULL PRIMARY KEY, GR_ID "
                                  "INTEGER, NAME VARCHAR(40))"));
        db.execute(QStringLiteral("INSERT INTO GOODS VALUES (1, 10, 'Набойка')"));
        db.execute(QStringLiteral("INSERT INTO GOODS VALUES (2, 20, 'Ключ')"));
        db.execute(QStringLiteral("INSERT INTO GOODS VALUES (3, 10, 'Клей')"));

        CachedList list;
        list.setConnection(&db);
        // The value -1 switches the group condition off, so one query serves both all groups and a
        // single one. The fixed order by ID makes the first row predictable.
        list.setSql(QStringLiteral("SELECT ID, GR_ID, NAME FROM GOODS "
                                   "WHERE :PAR_GR = -1 OR GR_ID = :PAR_GR ORDER BY ID"));
        // Set before open(), since the query refers to the parameter.
        list.setParam(QStringLiteral("PAR_GR"), -1);
        list.open();
        QCOMPARE(list.recordCount(), 3);

        // Another row appears before the current one: the list stays on the same ID.
        QVERIFY(list.locate(QStringLiteral("ID"), 3));
        // Changed behind the list's back: the rows it holds stay as they were until it is
        // reopened.
        db.execute(QStringLiteral("UPDATE GOODS SET ID = 0 WHERE ID = 2"));
        ReopenKeepId(list);
        QCOMPARE(list.fieldByName(QStringLiteral("ID")).asInt(), 3);

        // The current row vanished: the first row.
        db.execute(QStringLiteral("DELETE FROM GOODS WHERE ID = 3"));
        ReopenKeepId(list);
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(list.currentRow(), 0);
        // The remaining rows are 0 and 1, so the first one has ID 0.
        QCOMPARE(list.fieldByName(QStringLiteral("ID")).asInt(), 0);

        Reopen(list);
        QCOMPARE(list.recordCount(), 2);

        // Groups: one group, then all groups back on the same row.
        CachedList groups;
        ResultSet groupRows;
        groupRows.columns = {column("ID", SqlType::Integer)};
        groupRows.rows = {{10}, {20}};
        groups.openFrom(groupRows);
        // The current row of this list is what chooses the group in the calls below.
        groups.last(); // group 20
        // Row 0 is the former row 2 and still belongs to group 20, so it remains in the list when
        // only that group is shown.
        QVERIFY(list.locate(QStringLiteral("ID"), 0));
        // With true, the ID of the current group goes into PAR_GR and the list is reopened on the
        // same row; with false, PAR_GR becomes -1 and the groups are ignored.
        ReopenGroupKeepId(list, groups, true);
        QCOMPARE(list.param(QStringLiteral("PAR_GR")).toInt(), 20);
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(list.fieldByName(QStringLiteral("ID")).asInt(), 0);
        ReopenGroupKeepId(list, groups, false);
        QCOMPARE(list.param(QStringLiteral("PAR_GR")).toInt(), -1);
        QCOMPARE(list.recordCount(), 2);
        QCOMPARE(list.fieldByName(QStringLiteral("ID")).asInt(), 0);

        // Row 0 is outside group 10: the first row of that group.
        groups.first();
        ReopenGroupKeepId(list, groups, true);
        QCOMPARE(list.recordCount(), 1);
        // Row 3 was deleted, so row 1 is all that is left of group 10.
        QCOMPARE(list.fieldByName(QStringLiteral("ID")).asInt(), 1);

        // The list works over this connection, so it is closed before the database is dropped.
        list.close();
        db.dropDatabase();
    }
};

CORV_TEST_MAIN(TestRoutsDB)
#include "tst_routsdb.moc"
