/*
 * Tests the outbox beneath its window: reading order numbers, filtering and reading messages,
 * resending and cancelling them, the rights to do so, and the short texts shown in the journal.
 * makeOutbox() builds a database with one message in each of four states and one without an order,
 * and returns their ids by name, so that the tests can speak of "failed" or "waiting". Each test
 * opens its own connection by the path in Outbox. Tests that run over many data rows build their
 * database once and keep it in a static variable.
 */
#include "corvimend/session/SessionTestDb.h"
#include "db/Connection.h"
#include "notify/NotifyJournal.h"
#include "notify/NotifyOutbox.h"
#include "session/Global.h"

#include <QtTest>

using corv::db::Connection;
using corv::notify::Channel;
using corv::notify::OutboxState;

// Lets the optional state be used as a column type in addColumn() and QFETCH; it has to stand
// before the first such use.
Q_DECLARE_METATYPE(std::optional<OutboxState>)

namespace {

/**
 * Two orders, АА 000123 and АБ 000123, and five messages: the first order's SMS sent and its
 * e-mail failed on 2027-01-10, its overdue SMS waiting on 2027-01-12; the second order's SMS
 * cancelled on 2027-01-11; one message of a deleted order (2027-01-09).
 */
struct Outbox
{
    QString path;
    int first = 0;
    int second = 0;
    QHash<QString, int> ids; // by the names above: sent, failed, waiting, cancelled, orphan
};

Outbox makeOutbox(TemplateDatabase &db, const QString &name)
{
    Outbox o;
    o.path = db.copy(name);
    Connection c;
    c.open(localParams(o.path));
    // Sorted by ID, so `first` and `second` are the same orders on every run. The template must
    // hold at least two.
    const corv::db::ResultSet orders =
        c.select(QStringLiteral("SELECT FIRST 2 ID FROM DOCU ORDER BY ID"));
    o.first = orders.rows[0][0].toInt();
    o.second = orders.rows[1][0].toInt();
    // Both orders get number 123 and differ in series only: digits alone must find the messages of
    // both, and the series must tell them apart.
    c.execute(QStringLiteral("UPDATE DOCU SET SERIES = 'АА', NUMBER = 123 WHERE ID = :ID"),
              {{QStringLiteral("ID"), o.first}});
    c.execute(QStringLiteral("UPDATE DOCU SET SERIES = 'АБ', NUMBER = 123 WHERE ID = :ID"),
              {{QStringLiteral("ID"), o.second}});
    struct Row
    {
        const char *name;
        int docu; // 1 first, 2 second, 0 none
        int event;
        int channel;
        OutboxState state;
        const char *created;
    };
    // Listed from oldest to newest, so the newest-first lists expected in filters_data() are this
    // table read upwards. "sent" and "failed" are one minute apart, which makes their order
    // certain.
    const Row rows[] = {
        {"orphan", 0, 2, 1, OutboxState::Sent, "2027-01-09 09:00"},
        {"sent", 1, 2, 1, OutboxState::Sent, "2027-01-10 10:00"},
        {"failed", 1, 2, 2, OutboxState::Failed, "2027-01-10 10:01"},
        {"cancelled", 2, 2, 1, OutboxState::Cancelled, "2027-01-11 12:00"},
        {"waiting", 1, 10, 1, OutboxState::Waiting, "2027-01-12 08:00"},
    };
    for (const Row &r : rows) {
        const int docu = r.docu == 1 ? o.first : r.docu == 2 ? o.second : 0;
        // Run through select() because RETURNING gives back the new ID as a row. Without an order
        // :D is NULL, the inner SELECT then matches nothing, and STATUS_ID becomes NULL as well.
        // CREATED and NEXT_TRY get the same time.
        const corv::db::ResultSet rs = c.select(
            QStringLiteral(
                "INSERT INTO NOTIFY_OUTBOX (DOCU_ID, STATUS_ID, EVENT, CHANNEL, RECIPIENT, "
                "BODY, STATE, ATTEMPTS, CREATED, NEXT_TRY, LAST_ERROR) VALUES (:D, "
                "(SELECT MIN(ID) FROM DOCU_STATUS WHERE DOCU_ID = :D), :E, :C, "
                "'+79001234567', 'Текст', :S, 3, :T, :T, :ERR) RETURNING ID"),
            {{QStringLiteral("D"), docu ? QVariant(docu) : QVariant()},
             {QStringLiteral("E"), r.event},
             {QStringLiteral("C"), r.channel},
             {QStringLiteral("S"), int(r.state)},
             {QStringLiteral("T"),
              QDateTime::fromString(QLatin1String(r.created), QStringLiteral("yyyy-MM-dd HH:mm"))},
             {QStringLiteral("ERR"), r.state == OutboxState::Failed
                                         ? QVariant(QStringLiteral("Сервер отказал"))
                                         : QVariant()}});
        // The names lead to the ids here; filters() goes the other way with key(), which works
        // because no two messages share an id.
        o.ids.insert(QLatin1String(r.name), rs.rows[0][0].toInt());
    }
    return o;
}

} // namespace

class TestNotifyOutbox : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;

private slots:
    void initTestCase() { QVERIFY(m_db.create(true)); }

    void parseOrderNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("series");
        QTest::addColumn<int>("number");
        // The leading zeros of the printed form are dropped: 000123 is number 123.
        QTest::newRow("as printed") << "АА 000123" << true << "АА" << 123;
        QTest::newRow("digits alone") << "123" << true << "" << 123;
        // The series comes back as typed, in lower case. Matching it with АА is left to the
        // filter, as "series in other case" in filters_data() shows.
        QTest::newRow("no blank, blanks around") << "  аа123 " << true << "аа" << 123;
        QTest::newRow("empty") << "" << false << "" << 0;
        QTest::newRow("series alone") << "АА" << false << "" << 0;
        QTest::newRow("two numbers") << "12 34" << false << "" << 0;
        // Ten digits are refused for their length: 1234567890 would still fit into an int.
        QTest::newRow("too long") << "1234567890" << false << "" << 0;
        QTest::newRow("quote in the series") << "А' 12" << false << "" << 0;
    }
    void parseOrderNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        const std::optional<notify::OrderNumber> n = notify::ParseOrderNumber(text);
        QCOMPARE(n.has_value(), valid);
        // For refused text the check ends here, as there is no value to look into; the series and
        // number of those rows are only fillers.
        if (!n)
            return;
        QFETCH(QString, series);
        QFETCH(int, number);
        QCOMPARE(n->series, series);
        QCOMPARE(n->number, number);
    }

    /** Each filter alone, newest first; the number with or without its series. */
    void filters_data()
    {
        QTest::addColumn<std::optional<OutboxState>>("state");
        QTest::addColumn<int>("channel"); // 0: any
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("expected");
        // An optional without a value means that the state is not filtered.
        const std::optional<OutboxState> any;
        QTest::newRow("everything")
            << any << 0 << QDate() << QDate() << ""
            << QStringList{"waiting", "cancelled", "failed", "sent", "orphan"};
        QTest::newRow("failed") << std::optional(OutboxState::Failed) << 0 << QDate() << QDate()
                                << "" << QStringList{"failed"};
        QTest::newRow("e-mail") << any << 2 << QDate() << QDate() << "" << QStringList{"failed"};
        // Both dates belong to the range, the last one with its whole day: the message of 11
        // January at 12:00 is found, those of the 9th and 12th are not.
        QTest::newRow("one day, both ends") << any << 0 << QDate(2027, 1, 10) << QDate(2027, 1, 11)
                                            << "" << QStringList{"cancelled", "failed", "sent"};
        QTest::newRow("number with series")
            << any << 0 << QDate() << QDate() << "АБ 000123" << QStringList{"cancelled"};
        QTest::newRow("series in other case") << any << 0 << QDate() << QDate() << "аа123"
                                              << QStringList{"waiting", "failed", "sent"};
        // "orphan" is missing here although no series is asked for, since a message without an
        // order has no number to match.
        QTest::newRow("digits: every series")
            << any << 0 << QDate() << QDate() << "123"
            << QStringList{"waiting", "cancelled", "failed", "sent"};
        QTest::newRow("no such number")
            << any << 0 << QDate() << QDate() << "АА 999" << QStringList{};
        // Text that is no order number must find nothing; it may not be dropped and so show the
        // whole outbox.
        QTest::newRow("not a number") << any << 0 << QDate() << QDate() << "АА" << QStringList{};
    }
    void filters()
    {
        QFETCH(std::optional<OutboxState>, state);
        QFETCH(int, channel);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, number);
        QFETCH(QStringList, expected);
        // Shared by all rows, which is possible because reading changes nothing. It is built when
        // the first row runs, after initTestCase() has made the template.
        static Outbox o = makeOutbox(m_db, QStringLiteral("filters.fdb"));
        Connection db;
        db.open(localParams(o.path));
        notify::OutboxFilter f;
        f.state = state;
        // Channel 0 of the table leaves the filter's field unset; it is never turned into a
        // Channel.
        if (channel)
            f.channel = Channel(channel);
        f.from = from;
        f.to = to;
        f.number = number;
        QStringList got;
        // The ids are turned back into names, so a failure prints a list that can be read against
        // the table in makeOutbox().
        for (const notify::OutboxRow &r : notify::ReadOutbox(db, f))
            got << o.ids.key(r.id);
        QCOMPARE(got, expected);
    }

    /** What a row carries: the order's number and customer, or nothing of a deleted order. */
    void rowValues()
    {
        const Outbox o = makeOutbox(m_db, QStringLiteral("values.fdb"));
        Connection db;
        db.open(localParams(o.path));
        const QList<notify::OutboxRow> rows = notify::ReadOutbox(db, {});
        QCOMPARE(rows.size(), 5);
        // Newest first the rows are waiting, cancelled, failed, sent and orphan, so index 2 is the
        // failed message and index 4 the orphan.
        const notify::OutboxRow &failed = rows[2];
        QCOMPARE(failed.id, o.ids.value(QStringLiteral("failed")));
        QCOMPARE(failed.number, QStringLiteral("АА 000123"));
        // The customer comes from the template, so only the presence of a name is checked.
        QVERIFY(!failed.customer.isEmpty());
        QCOMPARE(failed.channel, Channel::Email);
        QCOMPARE(failed.state, OutboxState::Failed);
        QCOMPARE(failed.attempts, 3);
        QCOMPARE(failed.lastError, QStringLiteral("Сервер отказал"));
        QCOMPARE(failed.created, QDateTime(QDate(2027, 1, 10), QTime(10, 1)));
        const notify::OutboxRow &orphan = rows[4];
        // The NULL of the deleted order is read as 0, which stands for no order.
        QCOMPARE(orphan.docuId, 0);
        QVERIFY(orphan.number.isEmpty());
    }

    /**
     * Resend takes a failed or cancelled message back to waiting, from now, with its attempts
     * and error cleared; cancel stops a waiting or failed one. Neither touches a message being
     * sent or sent, and each says why.
     */
    void changes_data()
    {
        QTest::addColumn<bool>("resend");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("refusal"); // empty: done
        QTest::addColumn<int>("to");
        // Takes the states by name and stores them as int, the form in which changes() writes them
        // to the table and compares them.
        const auto row = [](const char *name, bool resend, OutboxState from, const char *refusal,
                            OutboxState to) {
            QTest::newRow(name) << resend << int(from) << QString::fromUtf8(refusal) << int(to);
        };
        using S = OutboxState;
        row("resend failed", true, S::Failed, "", S::Waiting);
        row("resend cancelled", true, S::Cancelled, "", S::Waiting);
        // A refused change leaves the state as it was, so `from` and `to` are equal in each row
        // with a refusal. The text is only a part of the full message.
        row("resend waiting", true, S::Waiting, "и так ожидает", S::Waiting);
        row("resend sending", true, S::Sending, "сейчас отправляется", S::Sending);
        row("resend sent", true, S::Sent, "уже отправлено", S::Sent);
        row("cancel waiting", false, S::Waiting, "", S::Cancelled);
        row("cancel failed", false, S::Failed, "", S::Cancelled);
        row("cancel sending", false, S::Sending, "сейчас отправляется", S::Sending);
        row("cancel sent", false, S::Sent, "уже отправлено", S::Sent);
        row("cancel cancelled", false, S::Cancelled, "уже отменено", S::Cancelled);
    }
    void changes()
    {
        QFETCH(bool, resend);
        QFETCH(int, from);
        QFETCH(QString, refusal);
        QFETCH(int, to);
        // Shared by the rows although they write to it: the UPDATE below first sets every field
        // that the checks look at.
        static Outbox o = makeOutbox(m_db, QStringLiteral("changes.fdb"));
        Connection db;
        db.open(localParams(o.path));
        const int id = o.ids.value(QStringLiteral("failed"));
        // Puts the message into the state to start from, with three attempts, an error and a next
        // try long past, so that any reset is visible. Only state 1, being sent, gets the name of
        // a workstation that has claimed it.
        db.execute(QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = :S, ATTEMPTS = 3, "
                                  "LAST_ERROR = 'Сервер отказал', NEXT_TRY = '2020-01-01 10:01', "
                                  "CLAIMED_BY = IIF(:S = 1, 'ws2', NULL) WHERE ID = :ID"),
                   {{QStringLiteral("S"), from}, {QStringLiteral("ID"), id}});
        // Both calls answer with the reason for a refusal, or with an empty text when the change
        // was made.
        const QString why = resend ? notify::Resend(db, id) : notify::Cancel(db, id);
        if (refusal.isEmpty())
            QVERIFY2(why.isEmpty(), qPrintable(why));
        else
            QVERIFY2(why.contains(refusal), qPrintable(why));
        const QVariantList row =
            db.select(QStringLiteral("SELECT STATE, ATTEMPTS, LAST_ERROR, NEXT_TRY, CLAIMED_BY "
                                     "FROM NOTIFY_OUTBOX WHERE ID = :ID"),
                      {{QStringLiteral("ID"), id}})
                .rows.first();
        QCOMPARE(row[0].toInt(), to);
        // Only a resend that went through clears the attempts and the error and moves the next
        // try. A cancel, even a successful one, keeps all three. The time from 2020 is far more
        // than 3600 seconds away, so the check of NEXT_TRY is true only after a reset.
        const bool resent = resend && refusal.isEmpty();
        QCOMPARE(row[1].toInt(), resent ? 0 : 3);
        QCOMPARE(row[2].isNull(), resent);
        // From now: the server's clock, as the sender reads it.
        QCOMPARE(qAbs(row[3].toDateTime().secsTo(QDateTime::currentDateTime())) < 3600, resent);
        // A message being sent must stay with the workstation that claimed it, since that one is
        // still working on it.
        if (from == int(OutboxState::Sending))
            QCOMPARE(row[4].toString(), QStringLiteral("ws2"));
    }

    void goneMessage()
    {
        const Outbox o = makeOutbox(m_db, QStringLiteral("gone.fdb"));
        Connection db;
        db.open(localParams(o.path));
        // An id that is not in the table must give a reason too; an empty answer would pass for
        // success.
        QVERIFY(notify::Resend(db, 999999).contains(QStringLiteral("не найдено")));
        QVERIFY(notify::Cancel(db, 999999).contains(QStringLiteral("не найдено")));
    }

    /** Those who see orders see the outbox; those who edit them change it. */
    void rights_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<bool>("view");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("maySee");
        QTest::addColumn<bool>("mayChange");
        // Without a connection neither right counts.
        QTest::newRow("not connected") << false << true << true << false << false;
        QTest::newRow("no rights") << true << false << false << false << false;
        QTest::newRow("sees orders") << true << true << false << true << false;
        QTest::newRow("edits orders") << true << true << true << true << true;
        // The journal opens an order for one who may edit it without the view right.
        QTest::newRow("edits only") << true << false << true << true << true;
    }
    void rights()
    {
        QFETCH(bool, connected);
        QFETCH(bool, view);
        QFETCH(bool, edit);
        QFETCH(bool, maySee);
        QFETCH(bool, mayChange);
        // The functions take the rights as an argument, so a local object is enough and the global
        // GL stays untouched.
        TGL gl;
        gl.Connected = connected;
        gl.ZakView = view;
        gl.ZakEdit = edit;
        // A refusal is a text for the operator, and an empty one means that the action is allowed.
        QCOMPARE(notify::ViewRefusal(gl).isEmpty(), maySee);
        QCOMPARE(notify::ChangeRefusal(gl).isEmpty(), mayChange);
    }

    /** The journal tells the state of each order's latest message, as last read. */
    void journalTexts()
    {
        const Outbox o = makeOutbox(m_db, QStringLiteral("marks.fdb"));
        Connection db;
        db.open(localParams(o.path));
        // Reads the texts for all orders in one go. JournalText() then answers from what was read,
        // which is why the updates below show only after the next call.
        notify::ReadJournalMarks(db);
        // The first order's latest is the waiting overdue message, the second's cancelled.
        QCOMPARE(notify::JournalText(o.first),
                 QStringLiteral("Уведомление (SMS): ожидает отправки"));
        QCOMPARE(notify::JournalText(o.second), QStringLiteral("Уведомление (SMS): отменено"));
        // An order without any message has an empty text, not an error.
        QCOMPARE(notify::JournalText(-1), QString());
        // The error is 100 characters long. After the next reading 79 of them are left with an
        // ellipsis, 80 characters in all.
        db.execute(QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = 3, LAST_ERROR = :E "
                                  "WHERE ID = :ID"),
                   {{QStringLiteral("E"), QString(100, u'ж')},
                    {QStringLiteral("ID"), o.ids.value(QStringLiteral("waiting"))}});
        db.execute(QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = 2, SENT_AT = "
                                  "'2027-01-11 12:05' WHERE ID = :ID"),
                   {{QStringLiteral("ID"), o.ids.value(QStringLiteral("cancelled"))}});
        // Read again with the journal's list, not on every look.
        QCOMPARE(notify::JournalText(o.first),
                 QStringLiteral("Уведомление (SMS): ожидает отправки"));
        notify::ReadJournalMarks(db);
        // A long error is cut to the room above the grid.
        QCOMPARE(notify::JournalText(o.first),
                 QStringLiteral("Уведомление (SMS): ошибка: ") + QString(79, u'ж') + QChar(0x2026));
        QCOMPARE(notify::JournalText(o.second),
                 QStringLiteral("Уведомление (SMS): отправлено 11.01.2027 12:05"));
        // After clearing, an order that had a text a moment ago has none, until the marks are read
        // again.
        notify::ClearJournalMarks();
        QCOMPARE(notify::JournalText(o.second), QString());
    }
};

// Starts the tests with a QCoreApplication only, so nothing called here may need a widget or a
// screen.
QTEST_GUILESS_MAIN(TestNotifyOutbox)
#include "tst_notifyoutbox.moc"
