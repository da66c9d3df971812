/*
 * Tests the values that fill a message's fields for one order, and the database's own guard
 * against sending the same message twice. Both tests work on separate copies of one template
 * database: the first writes known data into an order and compares the formatted results, the
 * second inserts straight into the outbox table.
 */
#include "corvimend/session/SessionTestDb.h"
#include "db/Connection.h"
#include "db/DatabaseError.h"
#include "notify/NotifyValues.h"

#include <QLocale>
#include <QtTest>

using corv::db::Connection;

class TestNotifyValues : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;

private slots:
    void initTestCase()
    {
        // The expected amount depends on this locale: a comma before the decimals and a no-break
        // space between the thousands.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_db.create(true));
    }

    void orderValues()
    {
        const QString path = m_db.copy(QStringLiteral("values.fdb"));
        Connection db;
        db.open(localParams(path));
        const int id = db.select(QStringLiteral("SELECT MIN(ID) FROM DOCU")).rows[0][0].toInt();
        db.execute(QStringLiteral("UPDATE ZAKAZCH SET NAME = 'Анна Сергеевна' WHERE ID = "
                                  "(SELECT ZAKAZCH_ID FROM DOCU WHERE ID = :ID)"),
                   {{QStringLiteral("ID"), id}});
        db.execute(
            QStringLiteral("UPDATE UCHINFO SET NAMEORG = 'Каблучок', PHONEORG = '22-33-44'"));
        // Taking the received sum from the order's own total leaves 1234.50 to pay, whatever that
        // total is.
        db.execute(QStringLiteral("UPDATE DOCU SET SERIES = 'АА', NUMBER = 123, DATEV = "
                                  "'2027-01-10', RECEIVED = TOTAL_WOTKL - 1234.5 WHERE ID = :ID"),
                   {{QStringLiteral("ID"), id}});
        const corv::notify::Values v = notify::OrderValues(db, id);
        QCOMPARE(v.value(QStringLiteral("Заказчик")), QStringLiteral("Анна Сергеевна"));
        QCOMPARE(v.value(QStringLiteral("Номер")), QStringLiteral("АА 000123"));
        QCOMPARE(v.value(QStringLiteral("К оплате")), QStringLiteral("1\u00A0234,50"));
        QCOMPARE(v.value(QStringLiteral("Срок")), QStringLiteral("10.01.2027"));
        QCOMPARE(v.value(QStringLiteral("Организация")), QStringLiteral("Каблучок"));
        QCOMPARE(v.value(QStringLiteral("Телефон организации")), QStringLiteral("22-33-44"));
        // Only the presence of the key is required here; the value may be empty.
        for (const QString &name : corv::notify::placeholders())
            QVERIFY2(v.contains(name), qPrintable(name));
        // An ID that no order has gives an empty set of values.
        QVERIFY(notify::OrderValues(db, -1).isEmpty());
        db.close();
    }

    /** One message per status, event and channel, whatever writes it. */
    void oneMessagePerStatusChange()
    {
        const QString path = m_db.copy(QStringLiteral("outbox.fdb"));
        Connection db;
        db.open(localParams(path));
        // An existing status together with its own order, so that the two keys belong to each
        // other.
        const corv::db::ResultSet s =
            db.select(QStringLiteral("SELECT FIRST 1 ID, DOCU_ID FROM DOCU_STATUS"));
        const corv::db::Params p = {{QStringLiteral("S"), s.rows[0][0]},
                                    {QStringLiteral("D"), s.rows[0][1]}};
        const QString insert = QStringLiteral(
            "INSERT INTO NOTIFY_OUTBOX (DOCU_ID, STATUS_ID, EVENT, CHANNEL, RECIPIENT, BODY) "
            "VALUES (:D, :S, 2, 1, '+79990000000', 'текст')");
        db.execute(insert, p);
        // The same values again: the plain INSERT must be refused by the database itself.
        QVERIFY_THROWS_EXCEPTION(corv::db::DatabaseError, db.execute(insert, p));
        const corv::db::ResultSet row =
            db.select(QStringLiteral("SELECT STATE, ATTEMPTS, ID FROM NOTIFY_OUTBOX"));
        QCOMPARE(row.rows.size(), 1);
        // STATE, ATTEMPTS and ID are not in the INSERT, so the database has to supply them: zero,
        // zero and a positive key.
        QCOMPARE(row.rows[0][0].toInt(), 0);
        QCOMPARE(row.rows[0][1].toInt(), 0);
        QVERIFY(row.rows[0][2].toInt() > 0);
        db.close();
    }
};

// No widgets are used here, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestNotifyValues)
#include "tst_notifyvalues.moc"
