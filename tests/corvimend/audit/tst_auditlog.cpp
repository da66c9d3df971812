/*
 * Tests the audit log from the database triggers that write it to the Russian sentences made of
 * it. A change fires a trigger, which stores the changed columns as one text together with the
 * client and operator named in the connection's context variables; ParseChanges takes that text
 * apart and Describe words it, asking a name lookup for what the record does not hold. The tests
 * follow a long working day, the program's own sign-in, reconnects, the ban on changing records,
 * and an order's history. They work on copies of one template database, so records of one test do
 * not reach another.
 */
#include "audit/AuditLog.h"
#include "corvimend/session/SessionTestDb.h"
#include "db/DatabaseError.h"
#include "periods/PeriodRules.h"
#include "session/ChooseOperator.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "support/SessionReset.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QListWidget>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QtTest>

using corv::db::Connection;

namespace {

/** Every record after record `after` as "TABLE|action|who|what", oldest first. */
QStringList journal(Connection &db, qint64 after)
{
    // Looks up in the database the names a record refers to by key only.
    const audit::NameOf names = audit::DatabaseNames(db);
    QList<audit::Record> records;
    // The order of the columns is the order of row[0] to row[9] below, so the two have to be
    // changed together.
    const corv::db::ResultSet ids = db.select(
        QStringLiteral("SELECT ID, TABLE_NAME, ACTION, CHANGES, PROGRAM, OPERATOR, "
                       "DB_USER, CLIENT_PROCESS, ROW_ID, DOC_ID FROM AUDIT_LOG WHERE ID > :AFTER "
                       "ORDER BY ID"),
        {{QStringLiteral("AFTER"), after}});
    for (const QVariantList &row : ids.rows) {
        audit::Record r;
        r.id = row[0].toLongLong();
        r.table = row[1].toString();
        r.action = row[2].toString().at(0);
        r.changes = audit::ParseChanges(row[3].toString());
        r.program = row[4].toString() == u"T";
        r.operatorName = row[5].toString();
        r.dbUser = row[6].toString();
        r.process = row[7].toString();
        r.rowId = row[8];
        r.docId = row[9];
        records << r;
    }
    // Runs over the whole list, oldest first, before any text is made. A record that changes only
    // the percentage does not say whether it is a discount or a markup, and by the time the texts
    // are made the order may be deleted and no longer there to ask.
    audit::CarryOrderState(records);
    QStringList out;
    for (const audit::Record &r : records)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(r.table, r.action, audit::WhoText(r), audit::Describe(r, names));
    return out;
}

// The period's dates as the log's texts show them, in the default locale's short form with a dash
// between. They are read from the database, so the expected texts do not depend on which month the
// template holds.
QString periodText(Connection &db, int id)
{
    const auto row = db.select(QStringLiteral("SELECT DATE_1, DATE_2 FROM RPERIOD WHERE ID = :ID"),
                               {{QStringLiteral("ID"), id}})
                         .rows.first();
    return QLocale().toString(row[0].toDate(), QLocale::ShortFormat) + QStringLiteral(" – ") +
           QLocale().toString(row[1].toDate(), QLocale::ShortFormat);
}

} // namespace

class TestAuditLog : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;

private slots:
    void initTestCase()
    {
        // The expected texts hold Russian dates and a decimal comma, so the locale is fixed
        // whatever the machine uses.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_db.create());
    }

    /**
     * A working day: each change is recorded once, with the operator who was signed in at
     * the time, across a change of operator and a reconnect; a client that does not name
     * itself (a plain attachment, isql) is recorded as another client. The password hash is
     * never recorded.
     */
    void workingDay()
    {
        const QString path = m_db.copy(QStringLiteral("day.fdb"));
        // The service and the stock item share the key 901 on purpose of the lookup: a name taken
        // from the wrong table would show at once in the expected lines.
        execSql(path,
                {
                    "INSERT INTO USLUGA (ID, GR_ID, NAME, SUMMA) "
                    "VALUES (901, 0, 'Замена набойки', 450)",
                    "INSERT INTO TOVAR (ID, GR_ID, NAME, CENA) VALUES (901, 0, 'Набойка', 25)",
                    "INSERT INTO PRIEMSCHIK (ID, FIO, ROLE_ID, ZAK_VIEW, ZAK_INSERT, "
                    "ZAK_EDIT, ZAK_DELETE, SKL_VIEW, SKL_INSERT, SKL_EDIT, SKL_DELETE, "
                    "DOSTUP_BOOK, DOSTUP_BOOKUSER) VALUES (2, 'Петрова', 1, 'T', 'T', "
                    "'T', 'T', 'T', 'T', 'T', 'T', 'F', 'F')",
                });
        // Only reads the highest record number so far. COALESCE turns an empty log into 0, and "ID
        // > 0" then still takes every record.
        Connection setup;
        setup.open(localParams(path));
        // What the fixture wrote came from another client; the day starts after it.
        const qint64 before =
            setup.select(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM AUDIT_LOG"))
                .rows.first()
                .first()
                .toLongLong();
        setup.close();

        Connection prog;
        // The program is named before attaching and the operator after it, when the sign-in is
        // done. Both ways have to reach the triggers.
        audit::NameProgram(prog);
        prog.open(localParams(path));
        audit::NameOperator(prog, 1, QStringLiteral("Администратор"));
        prog.execute(QStringLiteral(
            "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, "
            "PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) "
            "VALUES (501, 1, 1, 'АА', 123, (SELECT DATE_1 FROM RPERIOD WHERE ID = 1), 1, 1, "
            "0, 0, 0, 0, 0, 0, 0)"));
        // A line of the order. It refers to the service by key, and the expected text shows the
        // service's name.
        prog.execute(QStringLiteral("INSERT INTO UMOVES (ID, DOC_ID, USLUGA_ID, SUMMA, NPP) "
                                    "VALUES (601, 501, 901, 450, 1)"));
        // A discount of 5 % on 450 is 22.50, which leaves 427.50 to pay, all of it still owed. The
        // record lists each changed column with its old and new value.
        prog.execute(QStringLiteral("UPDATE DOCU SET TOTAL = 450, OTKLTYPE = 1, OTKLPROC = 5, "
                                    "OTKLSUM = 22.50, TOTAL_WOTKL = 427.50, DEBT = 427.50 "
                                    "WHERE ID = 501"));
        // Storing an unchanged row records nothing.
        prog.execute(QStringLiteral("UPDATE DOCU SET TOTAL = TOTAL WHERE ID = 501"));

        // Another operator signs in; a lost connection comes back with her name.
        audit::NameOperator(prog, 2, QStringLiteral("Петрова"));
        // Context variables end with the attachment. The records that follow carry the second
        // operator's name only if opening the connection sets them again.
        prog.close();
        prog.open(localParams(path));
        // 10 % of 450 is 45, leaving 405. The kind of deviation is not changed here, so the word
        // for discount has to come from the order's earlier state.
        prog.execute(QStringLiteral("UPDATE DOCU SET OTKLPROC = 10, OTKLSUM = 45, "
                                    "TOTAL_WOTKL = 405, DEBT = 405 WHERE ID = 501"));
        // The day of the order: a payment and a status, each with what it did to the order.
        prog.execute(QStringLiteral("INSERT INTO PAYMENT (DOCU_ID, SUMMA, KIND, PRIEMSCHIK_ID) "
                                    "VALUES (501, 400, 'Наличные', 2)"));
        // The payment above also changed the order, with 400 received and 405 - 400 = 5 still
        // owed. The status has no such effect: it gives one record, whose old value is the status
        // of an order without status rows.
        prog.execute(QStringLiteral("INSERT INTO DOCU_STATUS (DOCU_ID, STATUS, PRIEMSCHIK_ID) "
                                    "VALUES (501, 2, 2)"));
        // A refund is a payment with a negative sum: received goes from 400 to 350 and the debt
        // from 5 back to 55. Its text shows 50 without the sign, with the reason added.
        prog.execute(QStringLiteral("INSERT INTO PAYMENT (DOCU_ID, SUMMA, KIND, PRIEMSCHIK_ID, "
                                    "REASON) VALUES (501, -50, 'Карта', 2, 'Ошибка кассира')"));
        // Another order, for the other client below.
        prog.execute(QStringLiteral(
            "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, "
            "PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) "
            "VALUES (502, 1, 1, 'АА', 124, (SELECT DATE_1 FROM RPERIOD WHERE ID = 1), 1, 2, "
            "300, 0, 0, 0, 300, 0, 300)"));
        prog.execute(QStringLiteral(
            "INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA) "
            "VALUES (701, 101, 1, (SELECT DATE_1 FROM RPERIOD WHERE ID = 1), '7', 50)"));
        prog.execute(QStringLiteral("INSERT INTO MOVES (DOC_ID, TOVAR_ID, KOLVO, CENA, SUMMA) "
                                    "VALUES (701, 901, 2, 25, 50)"));
        // Two columns change but only the right to delete orders is recorded; the password column
        // is left out.
        prog.execute(QStringLiteral("UPDATE PRIEMSCHIK SET ZAK_DELETE = 'F', PASSWD = 'hash' "
                                    "WHERE ID = 2"));
        // Only the password changes, so there is nothing to record and the expected list has no
        // line for it.
        prog.execute(QStringLiteral("UPDATE PRIEMSCHIK SET PASSWD = 'other' WHERE ID = 2"));
        // Takes the order's lines, payments and statuses with it. The lines and the payments leave
        // records of their own, the statuses none.
        prog.execute(QStringLiteral("DELETE FROM DOCU WHERE ID = 501"));
        const QDate end = prog.select(QStringLiteral("SELECT DATE_2 FROM RPERIOD WHERE ID = 1"))
                              .rows.first()
                              .first()
                              .toDate();
        // An empty answer means the period was closed. Closing also creates the next period, whose
        // record comes before that of the closing. Reopening the period then adds a third.
        QCOMPARE(ClosePeriod(prog, 1, CloseEndDate(end)), QString());
        OpenPeriod(prog, 1);

        // A plain attachment, as an old program on the same database makes it.
        Connection other;
        // No name is given to this connection, so its change is recorded as made by another
        // program under its database user.
        other.open(localParams(path));
        other.execute(QStringLiteral("UPDATE DOCS SET COMMENT = 'сверка' WHERE ID = 701"));
        other.close();
        // The connections of this process are closed before isql opens the same file from a
        // process of its own, since an embedded engine may hold the file for one process alone.
        prog.close();

        // isql, a client of its own.
        bool isql = QFileInfo(QStringLiteral("/usr/bin/isql-fb")).isExecutable();
        // This part runs only where the tool is installed. The same flag decides below whether its
        // four records are expected.
        if (isql) {
            QProcess p;
            // Error output joins the normal output, so the failure message below shows what isql
            // complained about.
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(
                QStringLiteral("/usr/bin/isql-fb"),
                {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
            QVERIFY(p.waitForStarted());
            // The payment names no kind and is shown as cash. It takes order 502 from 0 to 100
            // received and from 300 to 200 owed. The line's quantity and sum change in one
            // statement and so make one record.
            p.write("UPDATE MOVES SET KOLVO = 3, SUMMA = 75 WHERE DOC_ID = 701;\n"
                    "INSERT INTO PAYMENT (DOCU_ID, SUMMA) VALUES (502, 100);\n"
                    "INSERT INTO DOCU_STATUS (DOCU_ID, STATUS) VALUES (502, 1);\nCOMMIT;\n");
            // The end of the input makes isql leave. With the channel open it would wait for more
            // statements until the time limit.
            p.closeWriteChannel();
            QVERIFY(p.waitForFinished(60000));
            QVERIFY2(p.exitCode() == 0, p.readAll().constData());
        }

        Connection check;
        check.open(localParams(path));
        const QStringList got = journal(check, before);
        const QString period = periodText(check, 1);
        const QString nextPeriod = periodText(check, 2);
        // The order of the lines is part of the test. A payment's effect on the order is recorded
        // before the payment itself, and a deleted order before its lines and payments.
        QStringList expected{
            "DOCU|I|Администратор|Квитанция АА 000123 создана",
            "UMOVES|I|Администратор|Услуга «Замена набойки» добавлена",
            "DOCU|U|Администратор|Сумма: 0,00 → 450,00; Отклонение: нет → скидка; Скидка: 0 % "
            "→ 5 %; Сумма скидки: 0,00 → 22,50; Итого: 0,00 → 427,50; Долг: 0,00 → 427,50",
            "DOCU|U|Петрова|Скидка: 5 % → 10 %; Сумма скидки: 22,50 → 45,00; Итого: 427,50 → "
            "405,00; Долг: 427,50 → 405,00",
            "DOCU|U|Петрова|Получено: 0,00 → 400,00; Долг: 405,00 → 5,00",
            "PAYMENT|I|Петрова|Оплата: 400,00 (Наличные)",
            "DOCU_STATUS|I|Петрова|Статус: Принят → Готов",
            "DOCU|U|Петрова|Получено: 400,00 → 350,00; Долг: 5,00 → 55,00",
            "PAYMENT|I|Петрова|Возврат: 50,00 (Карта), причина: Ошибка кассира",
            "DOCU|I|Петрова|Квитанция АА 000124 создана",
            "DOCS|I|Петрова|Складской документ № 7 создан",
            "MOVES|I|Петрова|Товар «Набойка» добавлен",
            "PRIEMSCHIK|U|Петрова|Оператор «Петрова»: Удаление квитанций: да → нет",
            "DOCU|D|Петрова|Квитанция АА 000123 удалена",
            "UMOVES|D|Петрова|Услуга «Замена набойки» удалена",
            // The money stays traceable; the statuses go with the order.
            "PAYMENT|D|Петрова|Оплата 400,00 (Наличные) удалена",
            "PAYMENT|D|Петрова|Возврат 50,00 (Карта) удалён",
            // Closing forms the next period.
            QStringLiteral("RPERIOD|I|Петрова|Рабочий период %1 создан").arg(nextPeriod),
            QStringLiteral("RPERIOD|U|Петрова|Рабочий период %1 закрыт").arg(period),
            QStringLiteral("RPERIOD|U|Петрова|Рабочий период %1 открыт").arg(period),
            "DOCS|U|другая программа (SYSDBA)|Складской документ № 7: Примечание: — → сверка",
        };
        // The embedded engine does not know the client's process; a server names it.
        if (isql)
            expected << QStringLiteral("MOVES|U|другая программа (SYSDBA)|Товар "
                                       "«Набойка»: Количество: 2,000 → 3,000; Сумма: 50,00 → "
                                       "75,00")
                     << QStringLiteral("DOCU|U|другая программа (SYSDBA)|Получено: 0,00 → "
                                       "100,00; Долг: 300,00 → 200,00")
                     << QStringLiteral("PAYMENT|I|другая программа (SYSDBA)|Оплата: 100,00 "
                                       "(Наличные)")
                     << QStringLiteral("DOCU_STATUS|I|другая программа (SYSDBA)|Статус: Принят "
                                       "→ В работе");
        // Prints the whole journal, because comparing two lists reports only the first difference.
        if (got != expected)
            qWarning().noquote() << got.join(u'\n');
        QCOMPARE(got, expected);
        // The hash stays out of the log, whoever wrote it.
        QCOMPARE(check
                     .select(QStringLiteral("SELECT COUNT(*) FROM AUDIT_LOG WHERE CHANGES "
                                            "CONTAINING 'hash' OR CHANGES CONTAINING 'PASSWD'"))
                     .rows.first()
                     .first()
                     .toInt(),
                 0);
        // The operator's key is kept beside the name.
        QCOMPARE(check
                     .select(QStringLiteral("SELECT LIST(DISTINCT PRIEMSCHIK_ID) FROM AUDIT_LOG "
                                            "WHERE PROGRAM = 'T'"))
                     .rows.first()
                     .first()
                     .toString(),
                 QStringLiteral("1,2"));
    }

    /**
     * The program's own path: the connect step names the program, the sign-in the operator;
     * both survive the reconnect of the connect step.
     */
    void programNamesItsOperator()
    {
        const QString path = m_db.copy(QStringLiteral("app.fdb"));
        resetSession();
        // Answers a message box at once, as an open box would stop the test, and keeps its text in
        // the output for the case of a failure.
        corv::ui::setMessageBoxHook([](const QString &, const QString &text, int) {
            qWarning("message box: %s", qPrintable(text));
            return corv::ui::MB::ResultOk;
        });
        MyApplicationOptions.ConnectKind = 1;
        MyApplicationOptions.LocalDBName = path;
        // Declared before the dialogs, so it is destroyed after them.
        TDM dm;
        TfrmConnectDB connect;
        connect.ConnDB();
        QVERIFY(GL.Connected);
        // Opened before the sign-in window is made, so that the operators are there for its list.
        DM->cdsPriemschikLU->open();
        TfrmChooseOperator signIn;
        signIn.show();
        QVERIFY(QTest::qWaitForWindowExposed(&signIn));
        const auto items =
            signIn.ListBox->findItems(QStringLiteral("Администратор"), Qt::MatchExactly);
        QCOMPARE(items.size(), 1);
        signIn.ListBox->setCurrentItem(items.first());
        // Signs in with the operator chosen above. The window hiding is the sign that it was
        // accepted, and the operator's key is checked after that.
        QTest::mouseClick(signIn.btnOk, Qt::LeftButton);
        QTRY_VERIFY(!signIn.isVisible());
        QCOMPARE(GL.OperatorId, 1);

        // A lost connection is opened again by the connect step.
        connect.ConnDB();
        QVERIFY(GL.Connected);
        DM->xConnection.execute(
            QStringLiteral("UPDATE PRIEMSCHIK SET SKL_EDIT = 'F' WHERE ID = 1"));
        // The single update was made after the second connect and with no new sign-in. Its record
        // holds program, key and name only if the connect step set all of them again.
        const corv::db::ResultSet rs = DM->xConnection.select(
            QStringLiteral("SELECT PROGRAM, PRIEMSCHIK_ID, OPERATOR FROM AUDIT_LOG "
                           "WHERE TABLE_NAME = 'PRIEMSCHIK' AND ACTION = 'U'"));
        QCOMPARE(rs.rows.size(), 1);
        QCOMPARE(rs.rows[0][0].toString(), QStringLiteral("T"));
        QCOMPARE(rs.rows[0][1].toInt(), 1);
        QCOMPARE(rs.rows[0][2].toString(), QStringLiteral("Администратор"));
        DM->xConnection.close();
        // The hook is global, so it is taken off again for the tests that follow.
        corv::ui::setMessageBoxHook({});
    }

    /** The connection's context variables: set before or after attaching, kept over a
     *  reconnect, removed by a null value. */
    void sessionContext()
    {
        const QString path = m_db.copy(QStringLiteral("context.fdb"));
        Connection db;
        // Asks the server and not the Connection object, so it shows what the triggers would see.
        // A variable that is not set comes back as null.
        auto value = [&db](const char *name) {
            return db
                .select(QStringLiteral("SELECT RDB$GET_CONTEXT('USER_SESSION', '%1') "
                                       "FROM RDB$DATABASE")
                            .arg(QLatin1String(name)))
                .rows.first()
                .first();
        };
        // There is no attachment yet: the value is kept and sent when the connection opens.
        db.setSessionContext(QStringLiteral("A"), QStringLiteral("до"));
        db.open(localParams(path));
        // Here the attachment is open, so the value has to take effect at once and also be kept
        // for the next opening.
        db.setSessionContext(QStringLiteral("B"), QStringLiteral("после"));
        QCOMPARE(value("A").toString(), QStringLiteral("до"));
        // The server forgets session variables when the client detaches. Finding both after the
        // reopening shows that the connection set them again.
        db.close();
        db.open(localParams(path));
        QCOMPARE(value("A").toString(), QStringLiteral("до"));
        QCOMPARE(value("B").toString(), QStringLiteral("после"));
        // A null string removes the variable from the live attachment and from the kept values
        // too; otherwise the reopening below would bring it back. The other variable stays.
        db.setSessionContext(QStringLiteral("A"), QString());
        QVERIFY(value("A").isNull());
        db.close();
        db.open(localParams(path));
        QVERIFY(value("A").isNull());
        QCOMPARE(value("B").toString(), QStringLiteral("после"));
    }

    /** Nobody changes or deletes a record, not the program and not another client. */
    void recordsCannotBeChanged_data()
    {
        // Decides whether the connection names itself as the program, since the ban has to hold
        // for both kinds of client.
        QTest::addColumn<bool>("program");
        QTest::addColumn<QString>("sql");
        QTest::newRow("program update") << true << "UPDATE AUDIT_LOG SET OPERATOR = 'x'";
        QTest::newRow("program delete") << true << "DELETE FROM AUDIT_LOG";
        QTest::newRow("other update") << false << "UPDATE AUDIT_LOG SET CHANGES = NULL";
        QTest::newRow("other delete") << false << "DELETE FROM AUDIT_LOG";
    }
    void recordsCannotBeChanged()
    {
        QFETCH(bool, program);
        QFETCH(QString, sql);
        const QString path = m_db.copy(QStringLiteral("ro.fdb"));
        Connection db;
        if (program)
            audit::NameProgram(db);
        db.open(localParams(path));
        // Makes sure there is a record to change. A row trigger does not fire on an empty table,
        // and the statement would then pass without an error.
        db.execute(QStringLiteral("UPDATE PRIEMSCHIK SET ZAK_EDIT = 'F' WHERE ID = 1"));
        const QString count = QStringLiteral("SELECT COUNT(*) FROM AUDIT_LOG");
        const int n = db.select(count).rows.first().first().toInt();
        QVERIFY(n > 0);
        // QFAIL leaves the test if the statement went through. Otherwise the error must carry the
        // log's own message, so that a failure for some other reason, such as a mistake in the
        // SQL, does not count as a refusal.
        try {
            db.execute(sql);
            QFAIL("the change was accepted");
        } catch (const corv::db::DatabaseError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("Журнал изменений не изменяется")),
                     qPrintable(e.message()));
        }
        // The refused statement left the number of records as it was.
        QCOMPARE(db.select(count).rows.first().first().toInt(), n);
    }

    /** Changes as the order's history shows them, one record at a time. */
    void describe_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("changes"); // entries "COLUMN:old:new", ~ for null, | between
        QTest::addColumn<QString>("expected");
        // The kind of the deviation comes from the order when the record does not change it.
        QTest::newRow("discount of the order") << "DOCU"
                                               << "U"
                                               << "OTKLPROC:5:7"
                                               << "Скидка: 5 % → 7 %";
        // The record itself sets the kind to 2, a markup, and this wins over the lookup below,
        // which answers 1, a discount.
        QTest::newRow("markup named") << "DOCU"
                                      << "U"
                                      << "OTKLTYPE:0:2|OTKLPROC:0:7"
                                      << "Отклонение: нет → наценка; Наценка: 0 % → 7 %";
        // A value that is gone is shown as a dash.
        QTest::newRow("cleared comment") << "DOCU"
                                         << "U"
                                         << "COMMENT:срочно:~"
                                         << "Примечание: срочно → —";
        QTest::newRow("date") << "DOCU"
                              << "U"
                              << "DATEV:2027-01-05:2027-01-07"
                              << "Срок: 05.01.2027 → 07.01.2027";
        // Thousands are parted by a no-break space, and two decimals are shown however many the
        // stored value has. The service is not in the record, so its name is found by the key of
        // the line.
        QTest::newRow("grouped money") << "UMOVES"
                                       << "U"
                                       << "SUMMA:1000.00:1250.5"
                                       << "Услуга «Ремонт»: Сумма: 1\u00a0000,00 → 1\u00a0250,50";
        // A change of the line number alone is put into words, since the bare numbers would tell
        // the reader little.
        QTest::newRow("reordered line") << "UMOVES"
                                        << "U"
                                        << "NPP:1:2"
                                        << "Услуга «Ремонт»: изменён порядок строк";
        // The product's key is in the record, so the name comes from the product table. The pair
        // count is not mentioned in the text of an added item.
        QTest::newRow("item added") << "PMOVES"
                                    << "I"
                                    << "PRODUCT_ID:~:3|PPARA:~:1"
                                    << "Изделие «Сапоги» добавлено";
        // The row no longer exists, so both dates are taken from the old values in the record.
        QTest::newRow("period deleted") << "RPERIOD"
                                        << "D"
                                        << "DATE_1:2026-12-01:~|DATE_2:2026-12-31:~|ACT:*:~"
                                        << "Рабочий период 01.12.2026 – 31.12.2026 удалён";
        // Only the end date changed, so the record lacks the start and the period's dates are
        // looked up. The mark going from * to # is told as "closed" and not listed as a column.
        QTest::newRow("period closed to a later end")
            << "RPERIOD"
            << "U"
            << "DATE_2:2026-12-31:2027-01-02|ACT:*:#"
            << "Рабочий период 01.12.2026 – 02.01.2027 закрыт: Конец: 31.12.2026 → 02.01.2027";
        // Both role keys are replaced by names, the old one as well as the new one.
        QTest::newRow("role") << "PRIEMSCHIK"
                              << "U"
                              << "ROLE_ID:1:2"
                              << "Оператор «Петрова»: Роль: Приемщик → Администратор";
        // A key the lookup does not know is shown as a code, so the record can still be read after
        // the service is gone.
        QTest::newRow("unknown service") << "UMOVES"
                                         << "D"
                                         << "USLUGA_ID:77:~"
                                         << "Услуга «код 77» удалена";
    }
    void describe()
    {
        QFETCH(QString, table);
        QFETCH(QString, action);
        QFETCH(QString, changes);
        QFETCH(QString, expected);
        audit::Record r;
        r.table = table;
        r.action = action.at(0);
        // The key of the changed row. The lookup below answers to 12 for the line, the operator
        // and the period.
        r.rowId = 12;
        QString text;
        // Builds the stored form: column, old and new value parted by character 31, with character
        // 30 after each entry. A value gets a leading "=", and a null is left empty, which keeps
        // an empty string apart from null. So "OTKLPROC:5:7" becomes OTKLPROC, =5 and =7. Colons
        // and bars part the test data, so the values here cannot contain them.
        for (const QString &entry : changes.split(u'|')) {
            const QStringList f = entry.split(u':');
            auto v = [](const QString &s) { return s == u"~" ? QString() : u'=' + s; };
            text += f[0] + QChar(31) + v(f[1]) + QChar(31) + v(f[2]) + QChar(30);
        }
        r.changes = audit::ParseChanges(text);
        // Only what the record does not carry is looked up.
        const audit::NameOf names = [](const QString &t, const QVariant &id) -> QString {
            if (t == u"USLUGA" && id.toInt() == 9)
                return QStringLiteral("Ремонт");
            if (t == u"UMOVES" && id.toInt() == 12)
                return QStringLiteral("Ремонт");
            if (t == u"PRODUCT" && id.toInt() == 3)
                return QStringLiteral("Сапоги");
            if (t == u"PRIEMSCHIK" && id.toInt() == 12)
                return QStringLiteral("Петрова");
            if (t == u"ROLETAB")
                return id.toInt() == 2 ? QStringLiteral("Администратор")
                                       : QStringLiteral("Приемщик");
            if (t == u"RPERIOD" && id.toInt() == 12)
                return QStringLiteral("01.12.2026 – 02.01.2027");
            // Not a table but the order's kind of deviation, asked for when a record changes the
            // percentage without the kind.
            if (t == u"DOCU.OTKLTYPE")
                return QStringLiteral("1");
            // An empty answer stands for an unknown key.
            return {};
        };
        QCOMPARE(audit::Describe(r, names), expected);
    }

    /** Values that hold the separators' look-alikes or blanks survive the round trip. */
    void changesRoundTrip()
    {
        const QString path = m_db.copy(QStringLiteral("trip.fdb"));
        Connection db;
        audit::NameProgram(db);
        db.open(localParams(path));
        db.execute(QStringLiteral(
            "INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, COMMENT) "
            "VALUES (1, 101, 1, (SELECT DATE_1 FROM RPERIOD WHERE ID = 1), '1', 0, 'a=b|c')"));
        // Differs from the old value by one blank at the end. It has to count as a change, and the
        // blank has to survive storing and parsing.
        db.execute(QStringLiteral("UPDATE DOCS SET COMMENT = 'a=b|c ' WHERE ID = 1"));
        db.execute(QStringLiteral("UPDATE DOCS SET COMMENT = '' WHERE ID = 1"));
        const corv::db::ResultSet rs =
            db.select(QStringLiteral("SELECT CHANGES FROM AUDIT_LOG WHERE TABLE_NAME = 'DOCS' AND "
                                     "ACTION = 'U' ORDER BY ID"));
        QCOMPARE(rs.rows.size(), 2);
        const QList<audit::Change> first = audit::ParseChanges(rs.rows[0][0].toString());
        // One entry only: the columns the statement left alone are not in the record.
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].oldValue.toString(), QStringLiteral("a=b|c"));
        QCOMPARE(first[0].newValue.toString(), QStringLiteral("a=b|c "));
        const QList<audit::Change> second = audit::ParseChanges(rs.rows[1][0].toString());
        QCOMPARE(second.size(), 1);
        // Asked separately, because a null value also turns into an empty string and the next
        // comparison would not tell the two apart.
        QVERIFY(!second[0].newValue.isNull());
        QCOMPARE(second[0].newValue.toString(), QString());
        // Before the sign-in the program is known, the operator not yet.
        const corv::db::ResultSet who = db.select(QStringLiteral(
            "SELECT PROGRAM, PRIEMSCHIK_ID FROM AUDIT_LOG WHERE TABLE_NAME = 'DOCS'"));
        // Covers the insert and both updates. The operator's key stays null until somebody signs
        // in.
        for (const QVariantList &row : who.rows) {
            QCOMPARE(row[0].toString(), QStringLiteral("T"));
            QVERIFY(row[1].isNull());
        }
    }

    /** A workshop's wider column never refuses a change for the log's sake. */
    void wideValuesAreCut()
    {
        const QString path = m_db.copy(QStringLiteral("wide.fdb"));
        // Makes the column far wider than the log keeps, as a workshop might have done in its own
        // database.
        execSql(path, {"ALTER TABLE DOCS ALTER COMMENT TYPE VARCHAR(3000)"});
        Connection db;
        db.open(localParams(path));
        const QString text(3000, u'ж');
        db.execute(
            QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, SUMMA, "
                           "COMMENT) VALUES (1, 101, 1, (SELECT DATE_1 FROM RPERIOD WHERE ID = 1), "
                           "'1', 0, :C)"),
            {{QStringLiteral("C"), text}});
        const QList<audit::Change> c = audit::ParseChanges(
            db.select(QStringLiteral("SELECT CHANGES FROM AUDIT_LOG WHERE TABLE_NAME = 'DOCS'"))
                .rows.first()
                .first()
                .toString());
        // An insert records several columns, so the comment has to be searched for by name.
        const auto comment = std::find_if(
            c.cbegin(), c.cend(), [](const audit::Change &x) { return x.column == u"COMMENT"; });
        QVERIFY(comment != c.cend());
        // The log keeps the first 250 of the 3000 characters. The insert itself was not refused,
        // as it would have thrown above.
        QCOMPARE(comment->newValue.toString(), text.left(250));
    }

    /**
     * Payments the completion carries over from RECEIVED are no change of the day; a status
     * row deleted on its own is, with the status it held.
     */
    void carriedOverPaymentsAndDeletedStatus()
    {
        const QString path = m_db.copy(QStringLiteral("carried.fdb"));
        Connection db;
        db.open(localParams(path));
        db.execute(QStringLiteral(
            "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, ZAKAZCH_ID, "
            "PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, TOTAL_WOTKL, RECEIVED, DEBT) "
            "VALUES (31, 1, 1, 'АА', 31, CURRENT_DATE, 1, 1, 100, 0, 0, 0, 100, 0, 100)"));
        // The transaction variable marks the payment as carried over, and the triggers then record
        // nothing for it. It is cleared within the same block, so that later changes are recorded
        // as usual.
        db.execute(QStringLiteral(
            "EXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', 'LOAD'); "
            "INSERT INTO PAYMENT (DOCU_ID, SUMMA) VALUES (31, 40); "
            "RDB$SET_CONTEXT('USER_TRANSACTION', 'CM_PAY', NULL); END"));
        db.execute(QStringLiteral("INSERT INTO DOCU_STATUS (DOCU_ID, STATUS) VALUES (31, 1)"));
        // The status row is deleted while its order remains, so this deletion gets a record,
        // unlike statuses that go together with a deleted order.
        db.execute(QStringLiteral("DELETE FROM DOCU_STATUS WHERE DOCU_ID = 31 AND STATUS = 1"));
        const audit::NameOf names = audit::DatabaseNames(db);
        QStringList got;
        // Three records, oldest first. The payment of 40 is missing, and the deleted status is
        // still named by the value it held.
        for (const audit::Record &r : audit::OrderHistory(db, 31))
            got << r.table + u'|' + audit::Describe(r, names);
        QCOMPARE(got, QStringList({"DOCU|Квитанция АА 000031 создана",
                                   "DOCU_STATUS|Статус: Принят → В работе",
                                   "DOCU_STATUS|Статус «В работе» удалён"}));
    }

    /** An order's history holds its own records and its lines', not another order's. */
    void orderHistory()
    {
        const QString path = m_db.copy(QStringLiteral("history.fdb"));
        Connection db;
        audit::NameProgram(db);
        db.open(localParams(path));
        audit::NameOperator(db, 1, QStringLiteral("Администратор"));
        // The key also serves as the receipt number, as both places in the statement take the same
        // argument.
        for (int id : {11, 12})
            db.execute(QStringLiteral(
                           "INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, "
                           "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, "
                           "TOTAL_WOTKL, RECEIVED, DEBT) VALUES (%1, 1, 1, 'АА', %1, "
                           "CURRENT_DATE, 1, 1, 0, 0, 0, 0, 0, 0, 0)")
                           .arg(id));
        db.execute(QStringLiteral("INSERT INTO PRODUCT (ID, GR_ID, NAME) VALUES (5, 0, 'Сапоги')"));
        // The line has a key of its own, 21, and belongs to the order only through its document
        // key, 12.
        db.execute(QStringLiteral("INSERT INTO PMOVES (ID, DOC_ID, PRODUCT_ID, NPP) "
                                  "VALUES (21, 12, 5, 1)"));
        // A stock document of the same key is not the order's.
        db.execute(QStringLiteral("INSERT INTO DOCS (ID, KINDDOC_ID, RPERIOD_ID, DATEDOC, NUMBER, "
                                  "SUMMA) VALUES (12, 101, 1, CURRENT_DATE, '5', 0)"));
        const QList<audit::Record> h = audit::OrderHistory(db, 12);
        // Of the five rows inserted above, only order 12 and its line belong to this history.
        // Order 11 has another key, and the stock document with key 12 is in another table.
        QCOMPARE(h.size(), 2);
        QCOMPARE(h[0].table, QStringLiteral("DOCU"));
        QCOMPARE(h[1].table, QStringLiteral("PMOVES"));
        QVERIFY(h[0].moment.isValid());
        // The line was added by the signed-in operator, and the record holds both the name and the
        // key.
        QCOMPARE(h[1].operatorName, QStringLiteral("Администратор"));
        QCOMPARE(h[1].operatorId.toInt(), 1);
        QCOMPARE(audit::Describe(h[1], audit::DatabaseNames(db)),
                 QStringLiteral("Изделие «Сапоги» добавлено"));
    }
};

CORV_TEST_MAIN(TestAuditLog)
#include "tst_auditlog.moc"
