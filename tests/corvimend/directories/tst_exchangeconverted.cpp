// Directory exchange on a workshop database the converter brought up from the old system:
// the same round trip as on a fresh database, with the customers the old rows refer to kept.
#include "Conversion.h"
#include "RoutsLog.h"
#include "Steps.h"
#include "basemover2/ConvertFixture.h"
#include "core/Decimal.h"
#include "data/CachedList.h"
#include "directories/DirectoryExchange.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace basemover;
using corv::data::CachedList;

namespace {

// Flattens each row to one string with "|" between the values and writes an invalid variant as
// <null>. Without that mark a missing phone and an empty one would both print as nothing, and a
// round trip that turned one into the other would still compare equal.
QStringList rows(corv::db::Connection &db, const QString &sql)
{
    QStringList out;
    for (const QVariantList &row : db.select(sql).rows) {
        QStringList values;
        for (const QVariant &v : row)
            values << (v.isValid() ? v.toString() : QStringLiteral("<null>"));
        out << values.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

class TestExchangeConverted : public QObject
{
    Q_OBJECT

private slots:
    /** An empty address stays empty and a missing phone missing, e-mail and consent too. */
    void customersRoundTripOnConvertedDatabase()
    {
        // Declared before the connection, so it is destroyed after it and the database file stays
        // in place while the connection lives.
        QTemporaryDir dir;
        SetLogFile(dir.filePath(QStringLiteral("Basemover.log")), 1);
        const QString path = dir.filePath(QStringLiteral("old.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        corv::db::Connection db;
        db.open(fixture::local(path));
        conversion::Hooks hooks;
        // The steps run in chain order on the same connection. QVERIFY returns from the test at
        // the first step that does not complete, so the exchange below is tried only on a fully
        // converted database.
        for (const tVerInfo &step : Chain())
            QVERIFY(conversion::RunStepAndComplete(db, step, hooks).completed);

        // The two rows mirror each other: 20 has an empty address and a NULL phone, 21 an empty
        // phone and a NULL e-mail. Row 21 leaves NOTIFY_OK out and reads back as 0, and the
        // semicolon in its name is also the separator of the exchange file.
        db.execute(QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, EMAIL, NOTIFY_OK) "
                                  "VALUES (20, 'Петров', '', NULL, 'petrov@mail.ru', 1)"));
        db.execute(QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, ADRES, PHONE, EMAIL) "
                                  "VALUES (21, 'Сидорова; филиал', 'ул. Мира, 1', '', NULL)"));
        // Serves both the exchanged list and the check. ID >= 20 keeps the converted customers out
        // of the file, and the ORDER BY makes the two readings comparable line by line.
        const QString sql = QStringLiteral("SELECT ID, NAME, ADRES, PHONE, DTR, EMAIL, NOTIFY_OK "
                                           "FROM ZAKAZCH WHERE ID >= 20 ORDER BY ID");
        const QStringList before = rows(db, sql);
        QCOMPARE(before, (QStringList{"20|Петров||<null>|<null>|petrov@mail.ru|1",
                                      "21|Сидорова; филиал|ул. Мира, 1||<null>|<null>|0"}));

        // One body for both directions. A new list is opened on each call, so the import starts
        // from the emptied table and not from rows cached by the export. The export has to run
        // first, because the import reads the customers.csv it leaves.
        const auto run = [&](bool import) {
            CachedList list;
            list.setConnection(&db);
            list.setSql(sql);
            list.setUpdateTable(QStringLiteral("ZAKAZCH"));
            list.open();
            ExchangePart part;
            part.list = &list;
            part.fieldNames = ExchangeFieldNames(list);
            part.selected = AllFields(part.fieldNames);
            part.fileName = dir.filePath(QStringLiteral("customers.csv"));
            QList<ExchangePart> parts{part};
            if (import)
                QCOMPARE(ImportParts(db, parts, QLatin1Char(';')).outcome, ImportOutcome::Done);
            else
                QVERIFY(ExportParts(parts, QLatin1Char(';')));
            QCOMPARE(parts[0].count, 2);
        };
        run(false);
        db.execute(QStringLiteral("DELETE FROM ZAKAZCH WHERE ID >= 20"));
        run(true);
        QCOMPARE(rows(db, sql), before);
        // The old rows' customer is still there.
        QCOMPARE(rows(db, QStringLiteral("SELECT NAME FROM ZAKAZCH WHERE ID = 1")),
                 QStringList{"Частное лицо"});
        db.close();
    }
};

QTEST_GUILESS_MAIN(TestExchangeConverted)
#include "tst_exchangeconverted.moc"
