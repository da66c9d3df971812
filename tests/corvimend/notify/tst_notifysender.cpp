/*
 * Exercises customer notifications from end to end: a status change writes rows to NOTIFY_OUTBOX,
 * a NotifySender polls and delivers them, and the tests compare the rows with what loopback mail
 * and SMS servers received. Database tests work on their own copy of one template database; where
 * a status change is to write the messages, prepareOrder runs first. The executable also serves as
 * its own child process: main runs childMain when NOTIFY_CHILD_DB is set, so a test can kill a
 * program part-way or run two at once. What the test process logs is collected and searched for
 * the channel secrets at the end.
 */
#include "basemover2/FirebirdServer.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "lib/notify/LoopbackServers.h"
#include "notify/NotifySender.h"
#include "notify/SendQueue.h"
#include "orders/DocuSave.h"
#include "orders/OrderDay.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QUrlQuery>
#include <QtTest>
#include <cstdio>

using corv::db::Connection;
using corv::notify::ChannelSettings;

namespace {

// The tests look for these two strings in the log, in the child's stderr and in LAST_ERROR. They
// must stay distinctive, so that a match can only mean that a secret was written there.
const QString SmtpSecret = QStringLiteral("smtp-Secret-8841");
const QString GatewaySecret = QStringLiteral("gw-Token-5519");

// Expanded with the values of prepareOrder, this must give SmsText exactly. Change the template,
// the expected text and prepareOrder together.
const QString SmsTemplate =
    QStringLiteral("Здравствуйте, {Заказчик}! Ваш заказ {Номер} готов, к оплате {К оплате} руб. "
                   "Мастерская «{Организация}», тел. {Телефон организации}");
// Series АА with number 123 appears as "АА 000123", the number padded to six digits, and a debt of
// 450 as "450,00".
const QString SmsText =
    QStringLiteral("Здравствуйте, Анна Сергеевна! Ваш заказ АА 000123 готов, к оплате 450,00 руб. "
                   "Мастерская «Каблучок», тел. 22-33-44");

/** Channels to the loopback servers; a port of 0 leaves the channel out. */
ChannelSettings channelsTo(quint16 smtpPort, quint16 gatewayPort, int timeoutSeconds = 5)
{
    ChannelSettings c;
    c.emailOn = smtpPort != 0;
    c.smtp.host = QStringLiteral("127.0.0.1");
    c.smtp.port = smtpPort;
    c.smtp.security = corv::notify::SmtpSecurity::None;
    c.smtp.user = QStringLiteral("shop");
    c.smtp.password = SmtpSecret;
    c.smtp.fromAddress = QStringLiteral("shop@kabluchok.ru");
    c.smtp.timeoutSeconds = timeoutSeconds;
    c.smsOn = gatewayPort != 0;
    // arg() replaces only %1, the port. The names in braces stay in the address for the sender to
    // fill in for each message.
    c.gateway.urlTemplate =
        QStringLiteral("http://127.0.0.1:%1/sms?key={Токен}&to={Телефон}&msg={Текст}")
            .arg(gatewayPort);
    c.gateway.token = GatewaySecret;
    // The quotation marks belong to the pattern: it is "OK" with its quotes, not the bare word.
    c.gateway.successPattern = QStringLiteral("\"OK\"");
    c.gateway.timeoutSeconds = timeoutSeconds;
    return c;
}

// Short pauses keep the retry tests quick: a poll every 100 ms, a first delay of 1 s and at most 2
// s later on. The lease of 600 s is far longer than the waits of these tests, so a claim does not
// run out by accident; the tests about leases lower it to 1 s.
notify::SenderOptions fastOptions()
{
    notify::SenderOptions o;
    o.pollMilliseconds = 100;
    o.policy.firstDelaySeconds = 1;
    o.policy.maxDelaySeconds = 2;
    o.policy.maxAttempts = 5;
    o.policy.leaseSeconds = 600;
    return o;
}

/** The order of the fixture and its customer made ready for messages. */
int prepareOrder(Connection &db, int consent = 1, const QString &phone = "8 912 345-67-89",
                 const QString &email = "anna@example.org")
{
    // childMain picks its order with the same query, so parent and child work on the same order
    // without passing its ID.
    const int id = db.select(QStringLiteral("SELECT MIN(ID) FROM DOCU")).rows[0][0].toInt();
    db.execute(QStringLiteral("UPDATE UCHINFO SET NAMEORG = 'Каблучок', PHONEORG = '22-33-44'"));
    // An empty phone or e-mail is stored as NULL. A phone of blanks is not empty, so it is stored
    // as it is, which the "e-mail only" case relies on.
    db.execute(QStringLiteral("UPDATE ZAKAZCH SET NAME = 'Анна Сергеевна', PHONE = :P, "
                              "EMAIL = :E, NOTIFY_OK = :C WHERE ID = "
                              "(SELECT ZAKAZCH_ID FROM DOCU WHERE ID = :ID)"),
               {{QStringLiteral("P"), phone.isEmpty() ? QVariant() : QVariant(phone)},
                {QStringLiteral("E"), email.isEmpty() ? QVariant() : QVariant(email)},
                {QStringLiteral("C"), consent},
                {QStringLiteral("ID"), id}});
    // Sets the debt to exactly 450 whatever the order costs: with a total of 1000, RECEIVED
    // becomes 550. The amount in SmsText depends on this.
    db.execute(QStringLiteral("UPDATE DOCU SET SERIES = 'АА', NUMBER = 123, "
                              "RECEIVED = TOTAL_WOTKL - 450 WHERE ID = :ID"),
               {{QStringLiteral("ID"), id}});
    // Clearing the templates first makes the number of messages predictable: "Готов" (event 2)
    // then gives one SMS and one e-mail, and a status without a template gives nothing.
    db.execute(QStringLiteral("DELETE FROM NOTIFY_TEMPLATE"));
    db.execute(QStringLiteral("INSERT INTO NOTIFY_TEMPLATE (EVENT, CHANNEL, ACTIVE, BODY) "
                              "VALUES (2, 1, 1, :B)"),
               {{QStringLiteral("B"), SmsTemplate}});
    // The e-mail has the same body as the SMS, so SmsText serves to check both.
    db.execute(QStringLiteral("INSERT INTO NOTIFY_TEMPLATE (EVENT, CHANNEL, ACTIVE, SUBJECT, BODY) "
                              "VALUES (2, 2, 1, 'Заказ {Номер} готов', :B)"),
               {{QStringLiteral("B"), SmsTemplate}});
    return id;
}

// One message as the tests read it back. Channel 1 is SMS and 2 is e-mail. The tests expect state
// 0 for a waiting message, 1 for a claimed one, 2 for a sent one and 3 for one that failed for
// good.
struct OutboxRow
{
    int channel = 0;
    int state = 0;
    int attempts = 0;
    QString recipient;
    QString error;
    QString claimedBy;
};

// Sorting by channel lets callers take value(0) as the SMS and value(1) as the e-mail when one
// order has both. On an empty list value() returns a default row, whose state 0 looks like a
// waiting message, so check the size where that matters. Messages of the same channel come in no
// fixed order.
QList<OutboxRow> outbox(Connection &db)
{
    QList<OutboxRow> rows;
    for (const QVariantList &r :
         db.select(QStringLiteral("SELECT CHANNEL, STATE, ATTEMPTS, RECIPIENT, LAST_ERROR, "
                                  "CLAIMED_BY FROM NOTIFY_OUTBOX ORDER BY CHANNEL"))
             .rows)
        rows << OutboxRow{r[0].toInt(),    r[1].toInt(),    r[2].toInt(),
                          r[3].toString(), r[4].toString(), r[5].toString()};
    return rows;
}

// Reads the text from the msg parameter of the requested address. FullyDecoded turns the percent
// escapes back into Cyrillic letters, so the result can be compared with SmsText directly.
QString smsTextOf(const LoopbackGateway::Request &r)
{
    return QUrlQuery(QUrl(QString::fromLatin1(r.target)).query())
        .queryItemValue(QStringLiteral("msg"), QUrl::FullyDecoded);
}

// Takes what follows the blank line that ends the headers (4 is the length of the two line
// breaks), joins the base64 lines and decodes them as UTF-8. It suits a mail with a single base64
// body; one with several parts would need real parsing.
QString mailBodyOf(const QByteArray &data)
{
    return QString::fromUtf8(
        QByteArray::fromBase64(data.mid(data.indexOf("\r\n\r\n") + 4).replace("\r\n", "")));
}

/**
 * The child process of the tests with several programs. "change": records "Готов" and waits
 * to be killed. "claim": sends through a gateway that never answers and waits to be killed once
 * the message is claimed. "send": sends through the gateway until killed.
 */
int childMain(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // initTestCase does not run in the child, so the child sets the same locale itself; otherwise
    // texts that depend on the locale could differ between the two processes.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    Connection db;
    corv::db::ConnectParams params = localParams(qEnvironmentVariable("NOTIFY_CHILD_DB"));
    // twoWorkstationsSendEachOnce passes this for its server; runChildUntil does not set it.
    params.password = qEnvironmentVariable("NOTIFY_CHILD_PASSWORD");
    db.open(params);
    const QString mode = qEnvironmentVariable("NOTIFY_CHILD_MODE");
    const quint16 port = quint16(qEnvironmentVariableIntValue("NOTIFY_CHILD_GATEWAY"));
    if (mode == QLatin1String("send")) {
        // A workstation sending the shared outbox until it is killed.
        notify::NotifySender sender(db, channelsTo(0, port), fastOptions());
        sender.start();
        std::fputs("sending\n", stdout);
        std::fflush(stdout);
        return app.exec();
    }
    const int id = db.select(QStringLiteral("SELECT MIN(ID) FROM DOCU")).rows[0][0].toInt();
    if (mode == QLatin1String("change")) {
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        std::fputs("changed\n", stdout);
        // Standard output to a pipe is buffered. Without the flush the mark would stay in this
        // process and the parent would wait out its 30 seconds.
        std::fflush(stdout);
        // No sender exists in this mode, so the new messages are still waiting when the parent
        // kills the process.
        return app.exec();
    }
    // Both channels point at the one port, but killedWhileSending prepares a customer without
    // e-mail, so only the SMS is sent. The time-out of 60 s exceeds the 30 s the parent waits for
    // the mark, so the transfer is still hanging when the kill comes.
    notify::NotifySender sender(db, channelsTo(port, port, 60), fastOptions());
    QTimer watch;
    // Looks every 50 ms for a row in state 1 and reports the claim once, then stops itself. The
    // sender shares this thread and connection, so the check runs between its steps.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (db.select(QStringLiteral("SELECT COUNT(*) FROM NOTIFY_OUTBOX WHERE STATE = 1"))
                .rows[0][0]
                .toInt() > 0) {
            std::fputs("claimed\n", stdout);
            std::fflush(stdout);
            watch.stop();
        }
    });
    watch.start(50);
    sender.start();
    return app.exec();
}

} // namespace

// Qt Test calls initTestCase first, then the test slots, then cleanupTestCase. The template
// database is made once and each test changes only a copy, so the tests do not depend on one
// another's data.
class TestNotifySender : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    // Texts logged by this process between initTestCase and cleanupTestCase, kept for the search
    // for secrets. The output of child processes does not come here; the tests that use
    // runChildUntil check it themselves.
    QStringList m_messages;
    // Qt takes a plain function as message handler, with no room for an object, so recordMessage
    // finds the running test through this pointer.
    static TestNotifySender *s_self;

    static void recordMessage(QtMsgType, const QMessageLogContext &, const QString &text)
    {
        if (s_self)
            s_self->m_messages << text;
        // An installed handler replaces Qt's own output, so the text is passed on here; otherwise
        // log messages would vanish from the console.
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }

    /** Runs the child process until it prints `mark`, then kills it; returns its stderr. */
    QByteArray runChildUntil(const QString &path, const QString &mode, const QByteArray &mark,
                             quint16 gatewayPort = 0)
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // This variable makes main run childMain instead of the tests. The rest of the environment
        // is inherited, so the child finds the same libraries and settings as this process.
        env.insert(QStringLiteral("NOTIFY_CHILD_DB"), path);
        env.insert(QStringLiteral("NOTIFY_CHILD_MODE"), mode);
        env.insert(QStringLiteral("NOTIFY_CHILD_GATEWAY"), QString::number(gatewayPort));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        // Failures come back in place of the stderr text, as "not started" or as "no <mark>: ...".
        // Callers test for these two forms, so keep them in step with the checks there.
        if (!child.waitForStarted(10000))
            return "not started";
        QByteArray out;
        QElapsedTimer t;
        t.start();
        // The output is gathered in one buffer because a mark may arrive split over two reads. The
        // loop ends after 30 seconds even if the child has already exited without printing it.
        while (!out.contains(mark) && t.elapsed() < 30000) {
            child.waitForReadyRead(100);
            out += child.readAllStandardOutput();
            // The loopback gateway lives in this process and needs its events handled. Without
            // this call the child's connection would not be served while the loop waits.
            QCoreApplication::processEvents();
        }
        // kill() gives the child no chance to tidy up, which is the situation these tests need.
        // Waiting for its end lets the remaining stderr be read whole and the database be opened
        // again afterwards.
        child.kill();
        child.waitForFinished(10000);
        if (!out.contains(mark))
            return "no " + mark + ": " + child.readAllStandardError();
        return child.readAllStandardError();
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_db.create(true));
        // Set before the handler is installed, because recordMessage keeps nothing while this
        // pointer is null.
        s_self = this;
        qInstallMessageHandler(&TestNotifySender::recordMessage);
    }
    void cleanupTestCase()
    {
        // Recording ends before the loop: a message logged during it would otherwise be added to
        // the list being read.
        qInstallMessageHandler(nullptr);
        s_self = nullptr;
        for (const QString &m : m_messages) {
            QVERIFY2(!m.contains(SmtpSecret) && !m.contains(GatewaySecret), qPrintable(m));
        }
    }

    /** Who gets a message of a status change, by consent and contact. */
    void messagesOfStatusChange_data()
    {
        // The channels column holds the expected rows in ascending order, since outbox() sorts by
        // channel.
        QTest::addColumn<int>("consent");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QList<int>>("channels");
        QTest::newRow("both") << 1 << "8 912 345-67-89"
                              << "anna@example.org" << QList<int>{1, 2};
        QTest::newRow("no consent") << 0 << "8 912 345-67-89"
                                    << "anna@example.org" << QList<int>{};
        QTest::newRow("phone only") << 1 << "8 912 345-67-89"
                                    << "" << QList<int>{1};
        // The two blanks reach the database as a phone that is not NULL, so queueing has to treat
        // a blank contact as a missing one.
        QTest::newRow("e-mail only") << 1 << "  "
                                     << "anna@example.org" << QList<int>{2};
    }
    void messagesOfStatusChange()
    {
        QFETCH(int, consent);
        QFETCH(QString, phone);
        QFETCH(QString, email);
        QFETCH(QList<int>, channels);
        const QString path = m_db.copy(QStringLiteral("rules.fdb"));
        Connection db;
        db.open(localParams(path));
        const int id = prepareOrder(db, consent, phone, email);
        // This status has no template and must write nothing. The empty outbox also shows that the
        // rows found later come from "Готов" alone.
        orderday::RecordStatus(db, id, orderday::InWork, 0);
        QCOMPARE(outbox(db).size(), 0);
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        const QList<OutboxRow> rows = outbox(db);
        QList<int> got;
        for (const OutboxRow &r : rows)
            got << r.channel;
        QCOMPARE(got, channels);
        for (const OutboxRow &r : rows)
            QCOMPARE(r.state, 0);
        if (channels.contains(1))
            QCOMPARE(db.select(QStringLiteral("SELECT BODY FROM NOTIFY_OUTBOX WHERE CHANNEL = 1"))
                         .rows[0][0]
                         .toString(),
                     SmsText);
        db.close();
    }

    /** A status change that rolls back leaves no message; a status gets its messages once. */
    void messagesFollowTheTransaction()
    {
        const QString path = m_db.copy(QStringLiteral("tx.fdb"));
        Connection db;
        db.open(localParams(path));
        const int id = prepareOrder(db);
        int statusId = 0;
        {
            // Does by hand what a status change does: it draws an ID, inserts the status row and
            // queues its messages, all in one transaction. The block ends without a commit, so the
            // destructor of tx undoes the three together.
            corv::db::Transaction tx(db);
            statusId = db.select(tx, QStringLiteral("SELECT GEN_ID(GEN_DOCU_STATUS_ID, 1) FROM "
                                                    "RDB$DATABASE"))
                           .rows[0][0]
                           .toInt();
            db.execute(tx,
                       QStringLiteral("INSERT INTO DOCU_STATUS (ID, DOCU_ID, STATUS) "
                                      "VALUES (:S, :D, 2)"),
                       {{QStringLiteral("S"), statusId}, {QStringLiteral("D"), id}});
            // Two messages, one for each channel with a template. The count shows that there was
            // something to roll back.
            QCOMPARE(notify::QueueStatusMessages(tx, id, statusId, orderday::Ready), 2);
        } // rolled back
        QCOMPARE(outbox(db).size(), 0);

        orderday::RecordStatus(db, id, orderday::Ready, 0);
        // The generator hands out rising IDs, so the highest one belongs to the status just
        // recorded.
        statusId = db.select(QStringLiteral("SELECT MAX(ID) FROM DOCU_STATUS")).rows[0][0].toInt();
        corv::db::Transaction tx(db);
        // The messages of this status exist already, so queueing it a second time adds none and
        // the outbox stays at 2.
        QCOMPARE(notify::QueueStatusMessages(tx, id, statusId, orderday::Ready), 0);
        tx.commit();
        QCOMPARE(outbox(db).size(), 2);
        // Issued and taken back to "Готов" by mistake: the customer is not told again.
        orderday::RecordStatus(db, id, orderday::Issued, 0);
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        QCOMPARE(outbox(db).size(), 2);
        db.close();
    }

    /** Deleting orders that have messages (one by one, or with their period) takes their
     *  messages along: none of them is sent for an order that is gone. */
    void deletedOrdersTakeTheirMessages()
    {
        const QString path = m_db.copy(QStringLiteral("deleted.fdb"));
        Connection db;
        db.open(localParams(path));
        prepareOrder(db);
        // Has no WHERE on purpose: the three orders may belong to different customers, and each of
        // them must have agreed and have both contacts.
        db.execute(QStringLiteral("UPDATE ZAKAZCH SET NOTIFY_OK = 1, PHONE = '89120000000', "
                                  "EMAIL = 'z@example.org'"));
        const corv::db::ResultSet orders =
            db.select(QStringLiteral("SELECT FIRST 3 ID FROM DOCU ORDER BY ID"));
        QCOMPARE(orders.rows.size(), 3);
        for (const QVariantList &o : orders.rows) {
            orderday::RecordStatus(db, o[0].toInt(), orderday::InWork, 0);
            orderday::RecordStatus(db, o[0].toInt(), orderday::Ready, 0);
        }
        // Three orders with two channels give 6 messages; the step through InWork adds none.
        QCOMPARE(outbox(db).size(), 6);
        // The orders go by plain SQL, with no call into the notification code, so it is the
        // database itself that must remove their messages.
        for (const QVariantList &o : orders.rows)
            db.execute(QStringLiteral("DELETE FROM DOCU WHERE ID = :ID"),
                       {{QStringLiteral("ID"), o[0]}});
        QCOMPARE(outbox(db).size(), 0);
        db.close();
    }

    /** "Принят" goes when the order is stored in that status, once. */
    void acceptedOnStore()
    {
        const QString path = m_db.copy(QStringLiteral("accepted.fdb"));
        Connection db;
        db.open(localParams(path));
        const int id = prepareOrder(db);
        // Adds a template for event 0 on the SMS channel only, so storing the order gives one
        // message and not two.
        db.execute(QStringLiteral("INSERT INTO NOTIFY_TEMPLATE (EVENT, CHANNEL, ACTIVE, BODY) "
                                  "VALUES (0, 1, 1, 'Заказ {Номер} принят')"));
        // A precondition of what follows: "Принят" is queued for an order in that status, so the
        // order of the fixture has to be in it.
        QCOMPARE(db.select(QStringLiteral("SELECT STATUS FROM DOCU WHERE ID = :ID"),
                           {{QStringLiteral("ID"), id}})
                     .rows[0][0]
                     .toInt(),
                 int(orderday::Accepted));
        // Two stores in separate transactions: the first queues one message, the second finds it
        // there and queues 0.
        for (int store = 0; store < 2; ++store) {
            corv::db::Transaction tx(db);
            QCOMPARE(notify::QueueAcceptedMessages(tx, id), store == 0 ? 1 : 0);
            tx.commit();
        }
        QCOMPARE(db.select(QStringLiteral("SELECT BODY FROM NOTIFY_OUTBOX WHERE EVENT = 0"))
                     .rows[0][0]
                     .toString(),
                 QStringLiteral("Заказ АА 000123 принят"));
        orderday::RecordStatus(db, id, orderday::InWork, 0);
        corv::db::Transaction tx(db);
        QCOMPARE(notify::QueueAcceptedMessages(tx, id), 0);
        tx.rollback();
        db.close();
    }

    /** Storing the order from its editor writes the "Принят" message with the order. */
    void acceptedWhenOrderStored()
    {
        const QString path = m_db.copy(QStringLiteral("stored.fdb"));
        Connection db;
        db.open(localParams(path));
        // Consent is 0 at first, with phone and e-mail present, so only the missing consent can
        // keep the first store from writing a message.
        const int id = prepareOrder(db, 0);
        db.execute(QStringLiteral("INSERT INTO NOTIFY_TEMPLATE (EVENT, CHANNEL, ACTIVE, BODY) "
                                  "VALUES (0, 1, 1, 'Заказ {Номер} принят')"));
        corv::data::CachedList docu, items, services;
        // The order and its two kinds of rows, loaded by the same ID as StoreDocu takes them. Only
        // docu is edited below, so only docu is given a table to update.
        const std::pair<corv::data::CachedList *, const char *> lists[] = {
            {&docu, "SELECT * FROM DOCU WHERE ID = :ID"},
            {&items, "SELECT * FROM PMOVES WHERE DOC_ID = :ID"},
            {&services, "SELECT * FROM UMOVES WHERE DOC_ID = :ID"}};
        for (const auto &[list, sql] : lists) {
            list->setConnection(&db);
            list->setSql(QLatin1String(sql));
            list->setParam(QStringLiteral("ID"), id);
            list->open();
        }
        docu.setUpdateTable(QStringLiteral("DOCU"));
        // Each call changes the comment so that there is something to store; post() puts the edit
        // into the list and StoreDocu writes it to the database. A result that converts to false
        // means success. QVERIFY leaves only the lambda on failure, so the test itself goes on.
        auto store = [&](const QString &comment) {
            docu.edit();
            docu.fieldByName(QStringLiteral("COMMENT")).setValue(comment);
            docu.post();
            QVERIFY(!StoreDocu(db, docu, items, services, {}));
        };
        store(QStringLiteral("первое сохранение")); // the customer has not agreed yet
        QCOMPARE(outbox(db).size(), 0);
        // Consent arrives between two stores. The earlier store without a message must not count
        // as the customer having been told, so the second store queues one and the third none.
        db.execute(QStringLiteral("UPDATE ZAKAZCH SET NOTIFY_OK = 1 WHERE ID = "
                                  "(SELECT ZAKAZCH_ID FROM DOCU WHERE ID = :ID)"),
                   {{QStringLiteral("ID"), id}});
        store(QStringLiteral("второе"));
        store(QStringLiteral("третье"));
        const QList<OutboxRow> rows = outbox(db);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].recipient, QStringLiteral("8 912 345-67-89"));
        QCOMPARE(db.select(QStringLiteral("SELECT COMMENT FROM DOCU WHERE ID = :ID"),
                           {{QStringLiteral("ID"), id}})
                     .rows[0][0]
                     .toString(),
                 QStringLiteral("третье"));
        db.close();
    }

    /** "Просрочен": a reminder of a ready order not collected, once per order and "Готов";
     *  none for an order not ready yet, issued or long forgotten. */
    void overdueOnce()
    {
        const QString path = m_db.copy(QStringLiteral("overdue.fdb"));
        Connection db;
        db.open(localParams(path));
        const int id = prepareOrder(db);
        db.execute(QStringLiteral("INSERT INTO NOTIFY_TEMPLATE (EVENT, CHANNEL, ACTIVE, DAYS, "
                                  "BODY) VALUES (10, 1, 1, 3, 'Заказ {Номер} ждёт вас')"));
        // Ten days is past the 3 days of the template, so the date allows a reminder for the order
        // under test. The next update moves the other orders to 100 days and leaves this one at
        // 10.
        db.execute(QStringLiteral("UPDATE DOCU SET DATEV = CURRENT_DATE - 10"));
        // The other orders are long forgotten: no reminder for them, though their customers
        // agreed.
        db.execute(QStringLiteral("UPDATE DOCU SET DATEV = CURRENT_DATE - 100 WHERE ID <> :ID"),
                   {{QStringLiteral("ID"), id}});
        db.execute(QStringLiteral("UPDATE ZAKAZCH SET NOTIFY_OK = 1, PHONE = '89120000000' "));
        // Not ready yet: "ready and waiting for you" would be untrue.
        QCOMPARE(notify::QueueOverdueMessages(db), 0);
        // The order is already overdue by its date, so the 0 after this step comes from its
        // status.
        orderday::RecordStatus(db, id, orderday::InWork, 0);
        QCOMPARE(notify::QueueOverdueMessages(db), 0);
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        QCOMPARE(notify::QueueOverdueMessages(db), 1);
        // Nothing has changed since the call before, so the reminder already queued for this
        // "Готов" prevents another.
        QCOMPARE(notify::QueueOverdueMessages(db), 0);
        // Made ready again after a correction: a new "Готов", a new reminder.
        orderday::RecordStatus(db, id, orderday::InWork, 0);
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        QCOMPARE(notify::QueueOverdueMessages(db), 1);
        orderday::RecordStatus(db, id, orderday::Issued, 0);
        QCOMPARE(notify::QueueOverdueMessages(db), 0);
        // Two reminders in all, one for each time the order became ready. Comparing the body as
        // well shows that the order number was filled in.
        QCOMPARE(
            db.select(QStringLiteral("SELECT COUNT(*) FROM NOTIFY_OUTBOX WHERE EVENT = 10 "
                                     "AND DOCU_ID = :ID AND BODY = 'Заказ АА 000123 ждёт вас'"),
                      {{QStringLiteral("ID"), id}})
                .rows[0][0]
                .toInt(),
            2);
        db.close();
    }

    // The index in the list is the number of attempts made. 0 and 1 both give the first delay,
    // then each attempt doubles it up to the limit: 6 attempts give 60 * 32 = 1920, and 7 would
    // give 3840, which is cut to 3600.
    void retryPauses()
    {
        notify::SendPolicy p;
        p.firstDelaySeconds = 60;
        p.maxDelaySeconds = 3600;
        const QList<int> expected = {60, 60, 120, 240, 480, 960, 1920, 3600, 3600};
        for (int attempts = 0; attempts < expected.size(); ++attempts)
            QCOMPARE(notify::RetryDelaySeconds(attempts, p), expected[attempts]);
    }

    /** "Готов" delivers one e-mail and one SMS with the template's text. */
    void readyDeliversMailAndSms()
    {
        const QString path = m_db.copy(QStringLiteral("deliver.fdb"));
        Connection db;
        db.open(localParams(path));
        const int id = prepareOrder(db);
        LoopbackSmtp smtp;
        LoopbackGateway gw;
        QVERIFY(smtp.listen() && gw.listen());
        notify::NotifySender sender(db, channelsTo(smtp.port(), gw.port()), fastOptions());
        sender.start();
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        // Waits for the sum because the two channels may finish in either order. The wait also
        // runs the event loop, on which the loopback servers depend.
        QTRY_COMPARE_WITH_TIMEOUT(smtp.mails.size() + gw.requests.size(), 2, 15000);
        // A server has the message before the sender has written its result, so the rows are read
        // only once the sender is idle.
        QTRY_VERIFY(!sender.isBusy());
        QTest::qWait(500); // a second copy would be on its way by now
        QCOMPARE(smtp.mails.size(), 1);
        QCOMPARE(gw.requests.size(), 1);
        QCOMPARE(smsTextOf(gw.requests[0]), SmsText);
        // The phone stored as "8 912 345-67-89" must reach the gateway as digits only, with the
        // leading 8 turned into 7.
        QCOMPARE(QUrlQuery(QUrl(QString::fromLatin1(gw.requests[0].target)).query())
                     .queryItemValue(QStringLiteral("to")),
                 QStringLiteral("79123456789"));
        QCOMPARE(smtp.mails[0].to, QList<QByteArray>{"<anna@example.org>"});
        QCOMPARE(mailBodyOf(smtp.mails[0].data), SmsText);
        for (const OutboxRow &r : outbox(db))
            QCOMPARE(r.state, 2);
        QCOMPARE(db.select(QStringLiteral("SELECT COUNT(*) FROM NOTIFY_OUTBOX WHERE SENT_AT IS "
                                          "NULL"))
                     .rows[0][0]
                     .toInt(),
                 0);
        // The sender works through db, so it is stopped before the connection closes. The other
        // tests keep the same order.
        sender.stop();
        db.close();
    }

    /** A gateway that is down puts the message off; it goes once the gateway is back. A
     *  refusal fails it for good, with the reason and without the secret. */
    void gatewayDownThenBack()
    {
        const QString path = m_db.copy(QStringLiteral("down.fdb"));
        Connection db;
        db.open(localParams(path));
        const int id = prepareOrder(db);
        LoopbackGateway gw;
        QVERIFY(gw.listen());
        // Listening once yields a free port. After stop() nothing answers there, and the gateway
        // can come back later at the address the sender already has.
        const quint16 port = gw.port();
        gw.stop();
        notify::NotifySender sender(db, channelsTo(0, port), fastOptions());
        sender.start();
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        // Waits for the attempt count and not for the state: a message put off returns to state 0,
        // the same as before the first attempt.
        QTRY_VERIFY_WITH_TIMEOUT(outbox(db).value(0).attempts >= 1, 10000);
        OutboxRow sms = outbox(db).value(0);
        QCOMPARE(sms.state, 0);
        QVERIFY2(sms.error.startsWith(QStringLiteral("Шлюз SMS недоступен: ")),
                 qPrintable(sms.error));
        QVERIFY(!sms.error.contains(GatewaySecret));
        QVERIFY(gw.listen(port));
        QTRY_COMPARE_WITH_TIMEOUT(outbox(db).value(0).state, 2, 15000);
        // Attempts made while the gateway was down never reached it, so it has seen a single
        // request although the message was tried more than once.
        QCOMPARE(gw.requests.size(), 1);
        QCOMPARE(smsTextOf(gw.requests[0]), SmsText);
        // The e-mail has no channel here: it waits untouched.
        QCOMPARE(outbox(db).value(1).state, 0);
        QCOMPARE(outbox(db).value(1).attempts, 0);

        // A refusal: failed at once, the gateway's answer in the reason, the token hidden.
        gw.status = 400;
        // The answer repeats the token on purpose. The gateway's text ends up in LAST_ERROR, so
        // the token has to be removed from that too, not only from the address.
        gw.answer = "bad request for key " + GatewaySecret.toUtf8();
        // Empties the outbox so that value(0) is the new SMS. Going back through InWork then makes
        // a new "Готов" with messages of its own.
        db.execute(QStringLiteral("DELETE FROM NOTIFY_OUTBOX"));
        orderday::RecordStatus(db, id, orderday::InWork, 0);
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        // State 3 after one attempt: unlike an unreachable gateway, a refusal is not tried again.
        // One more request makes 2 in all.
        QTRY_COMPARE_WITH_TIMEOUT(outbox(db).value(0).state, 3, 10000);
        sms = outbox(db).value(0);
        QCOMPARE(sms.attempts, 1);
        QVERIFY2(sms.error.startsWith(QStringLiteral("Шлюз SMS отказал: HTTP 400")),
                 qPrintable(sms.error));
        QVERIFY(!sms.error.contains(GatewaySecret));
        QCOMPARE(gw.requests.size(), 2);
        sender.stop();
        db.close();
    }

    /** The event loop keeps running while a gateway accepts and never answers. */
    void noFreezeWhileGatewayHangs()
    {
        const QString path = m_db.copy(QStringLiteral("hang.fdb"));
        Connection db;
        db.open(localParams(path));
        // Without an e-mail address the outbox holds only the SMS, so value(0) is the message
        // under test.
        const int id = prepareOrder(db, 1, QStringLiteral("89123456789"), QString());
        LoopbackGateway gw;
        QVERIFY(gw.listen());
        gw.silent = true;
        notify::NotifySender sender(db, channelsTo(0, gw.port(), 2), fastOptions());
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        QElapsedTimer clock;
        qint64 last = 0, longest = 0;
        int ticks = 0;
        QTimer ticker;
        // Measures the longest gap between two ticks of a 20 ms timer on this thread. Ticks at 20,
        // 40 and 2040 ms would give 2000, the sign of an event loop that stood still.
        connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longest = std::max(longest, now - last);
            last = now;
            ++ticks;
        });
        clock.start();
        ticker.start(20);
        sender.start();
        QTRY_VERIFY_WITH_TIMEOUT(outbox(db).value(0).attempts >= 1, 10000);
        ticker.stop();
        QCOMPARE(gw.requests.size(), 1);
        // Shows that the attempt ended by the time-out of 2 s and not by an early error, which
        // would make the measurement worthless. The 100 ms of slack allow for coarse timers.
        QVERIFY2(clock.elapsed() >= 1900, "the time-out came too early");
        // A transfer on this thread would stop it for the whole time-out (2 s).
        QVERIFY2(longest < 1000, qPrintable(QStringLiteral("a pause of %1 ms").arg(longest)));
        // Two seconds of 20 ms ticks make about 100; asking for more than 20 leaves room for a
        // slow machine.
        QVERIFY(ticks > 20);
        sender.stop();
        db.close();
    }

    /** Stopping the sender during a transfer cuts it short and leaves the message waiting. */
    void stopDuringTransfer()
    {
        const QString path = m_db.copy(QStringLiteral("stop.fdb"));
        Connection db;
        db.open(localParams(path));
        const int id = prepareOrder(db, 1, QStringLiteral("89123456789"), QString());
        LoopbackGateway gw;
        QVERIFY(gw.listen());
        gw.silent = true;
        QObject window;
        // The sender has both a parent and a unique_ptr. That works because reset() deletes it
        // while window is alive, and a deleted child leaves its parent's list, so it is not
        // deleted twice.
        auto sender = std::make_unique<notify::NotifySender>(db, channelsTo(0, gw.port(), 60),
                                                             fastOptions(), &window);
        sender->start();
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        // A request at the gateway together with a busy sender proves that the transfer is under
        // way. Stopping any earlier would test nothing.
        QTRY_VERIFY_WITH_TIMEOUT(sender->isBusy() && gw.requests.size() == 1, 10000);
        QElapsedTimer t;
        t.start();
        // Destroying the sender has to cut the transfer short: the time-out is 60 s, and less than
        // 3 s are allowed here.
        sender.reset();
        QVERIFY(t.elapsed() < 3000);
        OutboxRow row = outbox(db).value(0);
        // The claim is given back and the interrupted transfer does not count as an attempt, so
        // the next sender can take the message at once.
        QCOMPARE(row.state, 0);
        QCOMPARE(row.attempts, 0);

        // Closing the window it belongs to stops it the same way, before the connection goes.
        auto *owned =
            new notify::NotifySender(db, channelsTo(0, gw.port(), 60), fastOptions(), &window);
        owned->start();
        QTRY_VERIFY_WITH_TIMEOUT(owned->isBusy() && gw.requests.size() == 2, 10000);
        // sendEvent returns only after the event has been handled, so the sender must already be
        // idle on the next line, with no event loop in between.
        QEvent close(QEvent::Close);
        QCoreApplication::sendEvent(&window, &close);
        QVERIFY(!owned->isBusy());
        row = outbox(db).value(0);
        QCOMPARE(row.state, 0);
        QCOMPARE(row.attempts, 0);
        // window deletes the second sender at the end of the test, after this close. The sender
        // must therefore have finished with the connection when the Close event arrived.
        db.close();
    }

    /** Two workstations sending one outbox on a server send each message once. */
    void twoWorkstationsSendEachOnce()
    {
        if (!FirebirdServer::available())
            QSKIP("The Firebird server (package firebird3.0-server) is not installed.");
        const QString password = QStringLiteral("Srv-notify-5");
        FirebirdServer server;
        QVERIFY2(server.start(password), qPrintable(server.why()));
        const QString file = server.filePath(QStringLiteral("shared.fdb"));
        QVERIFY(QFile::copy(m_db.copy(QStringLiteral("shared.fdb")), file));
        corv::db::ConnectParams params;
        params.database = server.address(file);
        params.password = password;
        Connection db;
        db.open(params);
        constexpr int Count = 30;
        const QVariant order = db.select(QStringLiteral("SELECT MIN(ID) FROM DOCU")).rows[0][0];
        // Writes the messages straight into the outbox, each with a status row of its own and a
        // numbered text, so that a message sent twice can be told from two different ones.
        for (int i = 1; i <= Count; ++i) {
            const QVariant status =
                db.select(QStringLiteral("SELECT GEN_ID(GEN_DOCU_STATUS_ID, 1) FROM RDB$DATABASE"))
                    .rows[0][0];
            db.execute(QStringLiteral("INSERT INTO DOCU_STATUS (ID, DOCU_ID, STATUS) "
                                      "VALUES (:S, :D, 2)"),
                       {{QStringLiteral("S"), status}, {QStringLiteral("D"), order}});
            db.execute(QStringLiteral("INSERT INTO NOTIFY_OUTBOX (STATUS_ID, EVENT, CHANNEL, "
                                      "RECIPIENT, BODY) VALUES (:S, 2, 1, '89123456789', :B)"),
                       {{QStringLiteral("S"), status},
                        {QStringLiteral("B"), QStringLiteral("сообщение %1").arg(i)}});
        }
        LoopbackGateway gw;
        QVERIFY(gw.listen());
        gw.delayMs = 50; // long enough for both to be at work at once

        std::unique_ptr<QProcess> workstations[2];
        for (auto &w : workstations) {
            w = std::make_unique<QProcess>();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("NOTIFY_CHILD_DB"), params.database);
            env.insert(QStringLiteral("NOTIFY_CHILD_PASSWORD"), password);
            env.insert(QStringLiteral("NOTIFY_CHILD_MODE"), QStringLiteral("send"));
            env.insert(QStringLiteral("NOTIFY_CHILD_GATEWAY"), QString::number(gw.port()));
            w->setProcessEnvironment(env);
            w->start(QCoreApplication::applicationFilePath(), {});
        }
        // The wait runs the event loop as well, and the gateway in this process needs it to answer
        // the two children.
        QTRY_COMPARE_WITH_TIMEOUT(
            db.select(QStringLiteral("SELECT COUNT(*) FROM NOTIFY_OUTBOX WHERE STATE = 2"))
                .rows[0][0]
                .toInt(),
            Count, 60000);
        // Leaves time for a second copy to arrive before the children are killed and the requests
        // counted.
        QTest::qWait(500);
        for (auto &w : workstations) {
            w->kill();
            w->waitForFinished(10000);
        }
        // 30 requests before and after removing duplicates mean that each message arrived exactly
        // once. One sent twice would give 31 and then 30; the first comparison would fail.
        QStringList texts;
        for (const LoopbackGateway::Request &r : gw.requests)
            texts << smsTextOf(r);
        QCOMPARE(texts.size(), Count);
        texts.removeDuplicates();
        QCOMPARE(texts.size(), Count);
        // Proves that both children took part. If one had sent everything, the counts above would
        // be right without testing how claims compete.
        QCOMPARE(db.select(QStringLiteral("SELECT COUNT(DISTINCT CLAIMED_BY) FROM NOTIFY_OUTBOX"))
                     .rows[0][0]
                     .toInt(),
                 2);
        db.close();
    }

    /** A message sent whose mark the database refused is marked at the next poll, not taken
     *  back by the lease and sent again. */
    void sentButNotMarked()
    {
        const QString path = m_db.copy(QStringLiteral("unmarked.fdb"));
        Connection db;
        db.open(localParams(path));
        const int id = prepareOrder(db, 1, QStringLiteral("89123456789"), QString());
        // REFUSE_MARK works as a switch: while it holds a row, the trigger below rejects each
        // update that leaves a message in state 2. Claiming a message, state 1, still goes
        // through.
        db.execute(QStringLiteral("CREATE TABLE REFUSE_MARK (N INTEGER)"));
        db.execute(QStringLiteral("CREATE EXCEPTION E_REFUSED 'mark refused'"));
        db.execute(QStringLiteral("CREATE TRIGGER OUTBOX_REFUSE FOR NOTIFY_OUTBOX ACTIVE BEFORE "
                                  "UPDATE AS BEGIN IF (NEW.STATE = 2 AND EXISTS (SELECT 1 FROM "
                                  "REFUSE_MARK)) THEN EXCEPTION E_REFUSED; END"));
        db.execute(QStringLiteral("INSERT INTO REFUSE_MARK VALUES (1)"));
        LoopbackGateway gw;
        QVERIFY(gw.listen());
        notify::SenderOptions options = fastOptions();
        // With a lease of 1 s the wait of 2.5 s below goes well past it, so a sender that forgot
        // the message it had sent would send it again within the test.
        options.policy.leaseSeconds = 1;
        notify::NotifySender sender(db, channelsTo(0, gw.port()), options);
        sender.start();
        orderday::RecordStatus(db, id, orderday::Ready, 0);
        QTRY_COMPARE_WITH_TIMEOUT(gw.requests.size(), 1, 10000);
        QTest::qWait(2500); // past the lease: a claim left behind would be sent again by now
        // The message has been delivered but is still marked as claimed, as the database keeps
        // refusing the mark.
        QCOMPARE(outbox(db).value(0).state, 1);
        // Turns the switch off. The same sender is still running and has to write the mark by
        // itself, without a new request to the gateway.
        db.execute(QStringLiteral("DELETE FROM REFUSE_MARK"));
        QTRY_COMPARE_WITH_TIMEOUT(outbox(db).value(0).state, 2, 10000);
        QTest::qWait(500);
        QCOMPARE(gw.requests.size(), 1);
        sender.stop();
        db.close();
    }

    /** Killed between the status change and the sending: the next run sends it, once. */
    void killedBeforeSending()
    {
        const QString path = m_db.copy(QStringLiteral("killed.fdb"));
        {
            // This connection is closed before the child starts, so the child opens the file with
            // no other user in this process.
            Connection db;
            db.open(localParams(path));
            prepareOrder(db);
            db.close();
        }
        const QByteArray err = runChildUntil(path, QStringLiteral("change"), "changed");
        QVERIFY2(!err.startsWith("no ") && err != "not started", err.constData());
        QVERIFY(!err.contains(SmtpSecret.toUtf8()) && !err.contains(GatewaySecret.toUtf8()));

        Connection db;
        db.open(localParams(path));
        // Both messages survived the kill, since they were stored with the status change before
        // the child printed its mark.
        QCOMPARE(outbox(db).size(), 2);
        LoopbackSmtp smtp;
        LoopbackGateway gw;
        QVERIFY(smtp.listen() && gw.listen());
        notify::NotifySender sender(db, channelsTo(smtp.port(), gw.port()), fastOptions());
        sender.start();
        QTRY_COMPARE_WITH_TIMEOUT(smtp.mails.size() + gw.requests.size(), 2, 15000);
        QTest::qWait(500);
        QCOMPARE(smtp.mails.size(), 1);
        QCOMPARE(gw.requests.size(), 1);
        QCOMPARE(smsTextOf(gw.requests[0]), SmsText);
        sender.stop();
        db.close();
    }

    /** Killed while sending: the claim's lease runs out and the next run sends it, once. */
    void killedWhileSending()
    {
        const QString path = m_db.copy(QStringLiteral("killed2.fdb"));
        {
            Connection db;
            db.open(localParams(path));
            // Only an SMS is wanted: the child's mail channel points at the gateway's port, and an
            // e-mail would go there too.
            const int id = prepareOrder(db, 1, QStringLiteral("89123456789"), QString());
            orderday::RecordStatus(db, id, orderday::Ready, 0);
            db.close();
        }
        LoopbackGateway hanging;
        QVERIFY(hanging.listen());
        hanging.silent = true;
        // The gateway takes the request and stays silent, so the child is killed with the message
        // claimed and its outcome unknown.
        const QByteArray err =
            runChildUntil(path, QStringLiteral("claim"), "claimed", hanging.port());
        QVERIFY2(!err.startsWith("no ") && err != "not started", err.constData());
        QVERIFY(!err.contains(SmtpSecret.toUtf8()) && !err.contains(GatewaySecret.toUtf8()));

        Connection db;
        db.open(localParams(path));
        OutboxRow row = outbox(db).value(0);
        // The row still carries the claim of the dead process. Nothing but the end of the lease
        // can free it.
        QCOMPARE(row.state, 1);
        QVERIFY(!row.claimedBy.isEmpty());
        // A second gateway, so that its request count covers only the new run and not the request
        // the killed child made.
        LoopbackGateway gw;
        QVERIFY(gw.listen());
        notify::SenderOptions options = fastOptions();
        // With the usual 600 s the claim would outlast the 15 s wait below.
        options.policy.leaseSeconds = 1;
        notify::NotifySender sender(db, channelsTo(0, gw.port()), options);
        sender.start();
        QTRY_COMPARE_WITH_TIMEOUT(outbox(db).value(0).state, 2, 15000);
        QTest::qWait(500);
        QCOMPARE(gw.requests.size(), 1);
        QCOMPARE(smsTextOf(gw.requests[0]), SmsText);
        sender.stop();
        db.close();
    }
};

TestNotifySender *TestNotifySender::s_self = nullptr;

int main(int argc, char **argv)
{
    // Decided before a QCoreApplication exists, because childMain creates its own and a process
    // may have only one at a time.
    if (qEnvironmentVariableIsSet("NOTIFY_CHILD_DB")) {
        // A database error in the child is written to stderr and ends it with code 2.
        // runChildUntil then returns the text after "no <mark>: ", so the reason shows up in the
        // failed test.
        try {
            return childMain(argc, argv);
        } catch (const corv::AppError &e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.message()));
            return 2;
        }
    }
    QCoreApplication app(argc, argv);
    TestNotifySender test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notifysender.moc"
