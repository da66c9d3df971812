/*
 * Runs the outbox window against a database with three messages of one order and checks both what
 * the window shows and what it writes. outbox() fills a copy of the template and leaves the
 * connection open; Prepare() hands the same connection to the window, so a test can read or change
 * the table behind the window's back. Message boxes are answered by a hook that keeps their texts
 * in m_boxes. init() resets that list and the global rights, which have to be set before the
 * window is used.
 */
#include "corvimend/session/SessionTestDb.h"
#include "db/Connection.h"
#include "notify/Notifications.h"
#include "session/Global.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using corv::db::Connection;
using corv::notify::OutboxState;

/** The outbox window driven through its named widgets, as an operator does. */
class TestNotifications : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    // A test that expects success wants this list empty; one that expects a refusal wants exactly
    // one text in it.
    QStringList m_boxes;

    /** Messages of the first order: SMS sent, e-mail failed, overdue SMS waiting; today. */
    QString outbox(const QString &name, Connection &db)
    {
        const QString path = m_db.copy(name);
        // Opens the caller's connection, which then serves the window and the test's own SQL.
        db.open(localParams(path));
        // Event, channel and state of each message. The states are 2 sent, 3 failed and 0 waiting,
        // and IIF gives an error text to the failed one only.
        const char *rows[][3] = {{"2", "1", "2"}, {"2", "2", "3"}, {"10", "1", "0"}};
        for (const auto &r : rows)
            db.execute(QStringLiteral(
                           "INSERT INTO NOTIFY_OUTBOX (DOCU_ID, EVENT, CHANNEL, RECIPIENT, BODY, "
                           "STATE, LAST_ERROR) VALUES ((SELECT MIN(ID) FROM DOCU), %1, %2, "
                           "'anna@example.ru', 'Ваш заказ готов', %3, IIF(%3 = 3, 'Отказ', NULL))")
                           .arg(QLatin1String(r[0]), QLatin1String(r[1]), QLatin1String(r[2])));
        return path;
    }

    /** The row of the grid whose state column says `state`; -1 when none. */
    static int rowOf(const TfrmNotifications &w, const QString &state)
    {
        // Column 6 holds the state as shown to the operator. With several matches the topmost row
        // is taken.
        for (int r = 0; r < w.DBGOutbox->rowCount(); ++r)
            if (w.DBGOutbox->item(r, 6)->text() == state)
                return r;
        return -1;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.create(true));
        // Answers OK at once, so a refusal shown in a modal box cannot hold up the test.
        corv::ui::setMessageBoxHook([this](const QString &, const QString &text, int) {
            m_boxes << text;
            return int(corv::ui::MB::ResultOk);
        });
    }

    void init()
    {
        m_boxes.clear();
        // A new TGL drops what the last test left, such as the edit right that viewOnly() takes
        // away.
        GL = TGL();
        GL.Connected = true;
        GL.ZakView = GL.ZakEdit = true;
    }

    /** The list, a filter by state, resend of the failed message, cancel of the waiting one. */
    void resendAndCancel()
    {
        Connection db;
        outbox(QStringLiteral("window.fdb"), db);
        TfrmNotifications w;
        w.Prepare(db);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.DBGOutbox->rowCount(), 3);
        QCOMPARE(w.lbCount->text(), QStringLiteral("Сообщений: 3"));
        QCOMPARE(w.DBGOutbox->item(0, 1)->text(), QStringLiteral("АА 000001"));

        // A sent message is neither resent nor cancelled.
        w.DBGOutbox->setCurrentCell(rowOf(w, QStringLiteral("Отправлено")), 0);
        QVERIFY(!w.btnResend->isEnabled());
        QVERIFY(!w.btnCancelMessage->isEnabled());

        // The choice in the box filters the list at once, without the refresh button.
        w.cbState->setCurrentIndex(w.cbState->findText(QStringLiteral("Ошибка")));
        QCOMPARE(w.DBGOutbox->rowCount(), 1);
        QCOMPARE(w.DBGOutbox->item(0, 9)->text(), QStringLiteral("Отказ"));
        w.DBGOutbox->setCurrentCell(0, 0);
        QVERIFY(w.btnResend->isEnabled());
        QTest::mouseClick(w.btnResend, Qt::LeftButton);
        QVERIFY2(m_boxes.isEmpty(), qPrintable(m_boxes.join(u'\n')));
        // It waits again: the failed list is empty now.
        QCOMPARE(w.DBGOutbox->rowCount(), 0);
        // The first entry stands for any state, so the resent message is seen again among all
        // three.
        w.cbState->setCurrentIndex(0);
        QCOMPARE(w.DBGOutbox->rowCount(), 3);
        // Two messages wait without an error: the one that waited from the start and the failed
        // one, whose error text the resend has cleared.
        QCOMPARE(db.select(QStringLiteral("SELECT COUNT(*) FROM NOTIFY_OUTBOX WHERE STATE = 0 "
                                          "AND LAST_ERROR IS NULL"))
                     .rows[0][0]
                     .toInt(),
                 2);

        const int waiting = rowOf(w, QStringLiteral("Ожидает"));
        w.DBGOutbox->setCurrentCell(waiting, 0);
        // The id is kept rather than the row number, since the list is read again after the cancel
        // and rows may move.
        const int id = w.CurrentId();
        QTest::mouseClick(w.btnCancelMessage, Qt::LeftButton);
        // The same message stays current, in its new state.
        QCOMPARE(w.CurrentId(), id);
        QCOMPARE(w.DBGOutbox->item(w.DBGOutbox->currentRow(), 6)->text(),
                 QStringLiteral("Отменено"));
        // A cancelled message can be sent again but not cancelled twice.
        QVERIFY(w.btnResend->isEnabled());
        QVERIFY(!w.btnCancelMessage->isEnabled());
    }

    /** The sender took the message after the list was read: the refusal says so, the list
     *  shows it as it is. */
    void sentMeanwhile()
    {
        Connection db;
        outbox(QStringLiteral("meanwhile.fdb"), db);
        TfrmNotifications w;
        w.Prepare(db);
        w.DBGOutbox->setCurrentCell(rowOf(w, QStringLiteral("Ожидает")), 0);
        const int id = w.CurrentId();
        QVERIFY(w.btnCancelMessage->isEnabled());
        // Changes the state past the window, whose row still says waiting and whose cancel button
        // stays enabled. The refusal therefore has to come from the state in the database.
        db.execute(QStringLiteral("UPDATE NOTIFY_OUTBOX SET STATE = 2 WHERE ID = :ID"),
                   {{QStringLiteral("ID"), id}});
        w.btnCancelMessage->click();
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY2(m_boxes[0].contains(QStringLiteral("уже отправлено")), qPrintable(m_boxes[0]));
        QCOMPARE(w.CurrentId(), id);
        QCOMPARE(w.DBGOutbox->item(w.DBGOutbox->currentRow(), 6)->text(),
                 QStringLiteral("Отправлено"));
    }

    /** Filters by channel, period and order number; a mistyped number is told. */
    void filters()
    {
        Connection db;
        outbox(QStringLiteral("filters.fdb"), db);
        TfrmNotifications w;
        w.Prepare(db);
        // The channel filter works at once, like the state. The number and the dates below are
        // applied by the refresh button.
        w.cbChannel->setCurrentIndex(w.cbChannel->findText(QStringLiteral("Эл. почта")));
        QCOMPARE(w.DBGOutbox->rowCount(), 1);
        QCOMPARE(w.DBGOutbox->item(0, 3)->text(), QStringLiteral("Эл. почта"));
        w.cbChannel->setCurrentIndex(0);
        // All three messages belong to order АА 000001, so another number empties the list, while
        // "1" without a series finds them again.
        w.edNumber->setText(QStringLiteral("АА 000002"));
        w.btnRefresh->click();
        QCOMPARE(w.DBGOutbox->rowCount(), 0);
        w.edNumber->setText(QStringLiteral("1"));
        w.btnRefresh->click();
        QCOMPARE(w.DBGOutbox->rowCount(), 3);
        w.edNumber->setText(QStringLiteral("номер"));
        w.btnRefresh->click();
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes[0].contains(QStringLiteral("Введите номер квитанции")));
        // The list stays as it was.
        QCOMPARE(w.DBGOutbox->rowCount(), 3);
        w.edNumber->clear();
        const QDate today = QDate::currentDate();
        // The messages are of today, and the range starts tomorrow. The number was cleared first,
        // so only the dates can empty the list.
        w.edDateFrom->setDate(today.addDays(1));
        w.edDateTo->setDate(today.addDays(2));
        w.btnRefresh->click();
        QCOMPARE(w.DBGOutbox->rowCount(), 0);
    }

    /** An operator who only sees orders sees the list and changes nothing. */
    void viewOnly()
    {
        Connection db;
        outbox(QStringLiteral("view.fdb"), db);
        GL.ZakEdit = false;
        TfrmNotifications w;
        w.Prepare(db);
        QCOMPARE(w.DBGOutbox->rowCount(), 3);
        // These are the states that an operator with the edit right could change.
        for (const QString &state : {QStringLiteral("Ошибка"), QStringLiteral("Ожидает")}) {
            w.DBGOutbox->setCurrentCell(rowOf(w, state), 0);
            QVERIFY(!w.btnResend->isEnabled());
            QVERIFY(!w.btnCancelMessage->isEnabled());
        }
        // Calls the handler directly, past the disabled button: the right has to be checked there
        // too, and the count of cancelled messages must stay zero.
        w.btnCancelMessageClick();
        QCOMPARE(m_boxes.size(), 1);
        QVERIFY(m_boxes[0].contains(QStringLiteral("изменение квитанций")));
        QCOMPARE(db.select(QStringLiteral("SELECT COUNT(*) FROM NOTIFY_OUTBOX WHERE STATE = 4"))
                     .rows[0][0]
                     .toInt(),
                 0);
    }
};

CORV_TEST_MAIN(TestNotifications)
#include "tst_notifications.moc"
