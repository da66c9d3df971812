/*
 * Tests notification templates from storage up to the page that edits them. ReadTemplates,
 * StoreTemplates and the page work on real database files, while CheckTemplates and the text
 * helpers are called directly with made-up values. One template database is built at the start,
 * and each test that needs data opens its own copy under its own file name, so changes made in one
 * test are not seen by another. The tests rely on a fixed list order: events in sequence, with SMS
 * before e-mail inside each, so index 0 is Ready by SMS and index 5 is Overdue by e-mail.
 */
#include "corvimend/session/SessionTestDb.h"
#include "db/Connection.h"
#include "notify/NotifyTemplates.h"
#include "notify/NotifyTemplatesPage.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <QtTest>

using corv::db::Connection;
using corv::notify::Channel;
using corv::notify::Event;

namespace {

// Builds a template in one expression, so that a test can replace a list entry or pass a one-row
// list inline. Nothing is checked or corrected here: an SMS may be given a subject, which
// storeAndRead() uses.
notify::TemplateRow row(Event e, Channel c, bool active, int days, const QString &subject,
                        const QString &body)
{
    notify::TemplateRow t;
    t.event = e;
    t.channel = c;
    t.active = active;
    t.days = days;
    t.subject = subject;
    t.body = body;
    return t;
}

} // namespace

class TestNotifyTemplates : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;

private slots:
    void initTestCase()
    {
        // Runs once before the other tests. The default locale is fixed so that texts formatted
        // through it do not depend on the machine's settings.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(m_db.create(true));
    }

    /** An empty table offers every template, inactive, with texts of known fields only. */
    void defaults()
    {
        const QString path = m_db.copy(QStringLiteral("defaults.fdb"));
        Connection db;
        db.open(localParams(path));
        const QList<notify::TemplateRow> rows = notify::ReadTemplates(db);
        // Three events times two channels.
        QCOMPARE(rows.size(), 6);
        QCOMPARE(rows[0].event, Event::Ready);
        QCOMPARE(rows[0].channel, Channel::Sms);
        QCOMPARE(rows[1].channel, Channel::Email);
        QCOMPARE(rows[4].event, Event::Overdue);
        QVERIFY(rows[4].days > 0);
        QVERIFY(rows[0].body.contains(QStringLiteral("{К оплате}")));
        for (const notify::TemplateRow &t : rows) {
            QVERIFY(!t.active);
            // The subject is empty exactly when the channel is SMS, so this one comparison also
            // requires a default subject for each e-mail.
            QCOMPARE(t.subject.isEmpty(), t.channel == Channel::Sms);
            // Rendering with no values makes each field in the text come back as unknown, which
            // turns the unknown list into a list of the fields used. A default text must use at
            // least one, and the loop below requires each to be among placeholders().
            QVERIFY(corv::notify::render(t.body, {}).unknown.size() > 0);
            for (const QString &name : corv::notify::render(t.subject + t.body, {}).unknown)
                QVERIFY2(corv::notify::placeholders().contains(name), qPrintable(name));
        }
        // Nothing is written until the settings are stored.
        QCOMPARE(
            db.select(QStringLiteral("SELECT COUNT(*) FROM NOTIFY_TEMPLATE")).rows[0][0].toInt(),
            0);
    }

    /** Stored and read back; stored again over the rows already there. */
    void storeAndRead()
    {
        const QString path = m_db.copy(QStringLiteral("store.fdb"));
        Connection db;
        db.open(localParams(path));
        QList<notify::TemplateRow> rows = notify::ReadTemplates(db);
        // The subject given to this SMS must be gone after reading back.
        rows[0] = row(Event::Ready, Channel::Sms, true, 0, QStringLiteral("ignored"),
                      QStringLiteral("Готово: {Номер}"));
        rows[5] = row(Event::Overdue, Channel::Email, true, 5, QStringLiteral("Ждём вас"),
                      QStringLiteral("Заказ {Номер} ждёт"));
        // The first pass writes into an empty table, the second meets the rows of the first. A
        // store that only inserted would either fail on the second pass or leave 12 rows instead
        // of 6.
        for (int pass = 0; pass < 2; ++pass) {
            corv::db::Transaction tx(db);
            notify::StoreTemplates(tx, rows);
            tx.commit();
        }
        QCOMPARE(
            db.select(QStringLiteral("SELECT COUNT(*) FROM NOTIFY_TEMPLATE")).rows[0][0].toInt(),
            6);
        const QList<notify::TemplateRow> back = notify::ReadTemplates(db);
        QVERIFY(back[0].active);
        QCOMPARE(back[0].body, QStringLiteral("Готово: {Номер}"));
        // An SMS has no subject.
        QVERIFY(back[0].subject.isEmpty());
        QCOMPARE(back[5].days, 5);
        QCOMPARE(back[5].subject, QStringLiteral("Ждём вас"));
        // A row that was not changed stays inactive, so the flags of rows 0 and 5 have not spread
        // to others.
        QVERIFY(!back[2].active);
    }

    // Qt Test calls this before check() and runs check() once per row. The column names and types
    // must match the QFETCH lines there, and each row streams its values in the order of the
    // columns.
    void check_data()
    {
        QTest::addColumn<int>("event");
        QTest::addColumn<int>("channel");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        // The enums travel as int and are cast back in check().
        const int sms = int(Channel::Sms), mail = int(Channel::Email);
        const int ready = int(Event::Ready), overdue = int(Event::Overdue);
        QTest::newRow("active with text") << ready << sms << true << 0 << ""
                                          << "Готов"
                                          << "";
        QTest::newRow("inactive without text") << ready << sms << false << 0 << ""
                                               << ""
                                               << "";
        // Two spaces count as no text. The refusal names the event and the channel, so the user
        // can tell which template is meant.
        QTest::newRow("active without text") << ready << sms << true << 0 << ""
                                             << "  "
                                             << "Готов, SMS: введите текст";
        QTest::newRow("e-mail without subject") << ready << mail << true << 0 << ""
                                                << "Текст"
                                                << "введите тему письма";
        // Zero days is refused for Overdue, while the Ready row above passes with the same zero.
        QTest::newRow("overdue on the due day") << overdue << sms << true << 0 << ""
                                                << "Текст"
                                                << "хотя бы через день";
        // The length limits hold for inactive templates too. This row and the next are one
        // character over: 2001 against 2000 for the text, 201 against 200 for the subject.
        QTest::newRow("text too long")
            << ready << sms << false << 0 << "" << QString(2001, u'я') << "длиннее 2000";
        QTest::newRow("subject too long") << ready << mail << false << 0 << QString(201, u'я') << ""
                                          << "тема длиннее 200";
    }
    void check()
    {
        QFETCH(int, event);
        QFETCH(int, channel);
        QFETCH(bool, active);
        QFETCH(int, days);
        QFETCH(QString, subject);
        QFETCH(QString, body);
        QFETCH(QString, refusal);
        // An empty answer means accepted. A refusal is matched by a fragment, so the wording
        // around it may change without breaking the test.
        const QString why = notify::CheckTemplates(
            {row(Event(event), Channel(channel), active, days, subject, body)});
        if (refusal.isEmpty())
            QVERIFY2(why.isEmpty(), qPrintable(why));
        else
            QVERIFY2(why.contains(refusal), qPrintable(why));
    }

    void texts()
    {
        corv::notify::SmsSize latin;
        // Filled by hand with only the count and the parts, so the text carries no Unicode note.
        latin.characters = 20;
        latin.parts = 1;
        QCOMPARE(notify::SmsSizeText(latin), QStringLiteral("Символов: 20, SMS: 1"));
        // A single Unicode SMS holds 70 characters, and a part of a longer one holds 67. So 71 is
        // the shortest text that needs two parts.
        const corv::notify::SmsSize cyrillic = corv::notify::smsSize(QString(71, u'ж'));
        QCOMPARE(notify::SmsSizeText(cyrillic),
                 QStringLiteral("Символов: 71, SMS: 2 (Юникод: по 67 символов в SMS)"));
        QCOMPARE(notify::UnknownFieldsText({}), QString());
        QCOMPARE(notify::UnknownFieldsText({QStringLiteral("Имя")}),
                 QStringLiteral("Неизвестное поле: {Имя}"));
        QCOMPARE(notify::UnknownFieldsText({QStringLiteral("А"), QStringLiteral("Б")}),
                 QStringLiteral("Неизвестные поля: {А}, {Б}"));
    }

    /**
     * The page: the preview on the latest order or the one typed, unknown fields named, the
     * SMS size; a field inserted at the cursor; what was typed kept across the switches.
     */
    void page()
    {
        const QString path = m_db.copy(QStringLiteral("page.fdb"));
        Connection db;
        db.open(localParams(path));
        db.execute(QStringLiteral("UPDATE UCHINFO SET NAMEORG = 'Каблучок'"));
        // Newest date first, with the higher ID deciding between orders of the same date. Row 0
        // must be the order the page picks by itself, and row 1 serves as the one typed in later.
        const corv::db::ResultSet orders = db.select(
            QStringLiteral("SELECT D.ID, D.NUMBER, Z.NAME FROM DOCU D JOIN ZAKAZCH Z ON Z.ID = "
                           "D.ZAKAZCH_ID ORDER BY D.DATEP DESC, D.ID DESC"));
        QVERIFY(orders.rows.size() >= 2);
        const QString latestCustomer = orders.rows[0][2].toString().trimmed();
        const QString otherNumber = orders.rows[1][1].toString();

        TNotifyTemplatesPage page;
        page.Load(db);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The page opens on Ready by SMS, which has neither a subject nor a number of days, so
        // both inputs are disabled.
        QCOMPARE(page.cbNotifyEvent->currentText(), QStringLiteral("Готов"));
        QVERIFY(!page.chbNotifyActive->isChecked());
        QVERIFY(!page.edNotifySubject->isEnabled());
        QVERIFY(!page.sbNotifyDays->isEnabled());
        QVERIFY2(page.edNotifyPreview->toPlainText().contains(latestCustomer),
                 qPrintable(page.edNotifyPreview->toPlainText()));
        QVERIFY(page.edNotifyPreview->toPlainText().contains(QStringLiteral("Каблучок")));
        QVERIFY(page.lbNotifyUnknown->text().isEmpty());
        QVERIFY(page.lbNotifySmsSize->text().startsWith(QStringLiteral("Символов: ")));

        // The text has 14 characters, and the two braces add one each, which gives the 16 expected
        // below.
        page.edNotifyBody->setPlainText(QStringLiteral("Hello {Name}, "));
        QCOMPARE(page.lbNotifyUnknown->text(), QStringLiteral("Неизвестное поле: {Name}"));
        // Left as written, its braces count twice in GSM-7.
        QCOMPARE(page.lbNotifySmsSize->text(), QStringLiteral("Символов: 16, SMS: 1"));
        // A field from the menu goes where the cursor is.
        QTextCursor cursor = page.edNotifyBody->textCursor();
        // Position 6 is just after "Hello ", in front of {Name}.
        cursor.setPosition(6);
        page.edNotifyBody->setTextCursor(cursor);
        // Stays null if the menu has no such entry, and the QVERIFY after the loop then ends the
        // test before trigger() is called.
        QAction *number = nullptr;
        for (QAction *a : page.btnNotifyField->menu()->actions())
            if (a->text() == QStringLiteral("{Номер}"))
                number = a;
        QVERIFY(number);
        number->trigger();
        QCOMPARE(page.edNotifyBody->toPlainText(), QStringLiteral("Hello {Номер}{Name}, "));
        page.chbNotifyActive->setChecked(true);

        // Another order for the preview, by its number.
        page.edNotifyOrder->setText(otherNumber);
        // setText() does not emit editingFinished, so the signal is sent by hand, as if the user
        // had left the input.
        emit page.edNotifyOrder->editingFinished();
        // The preview pads the number with zeros to six digits: 123 would appear as 000123.
        QVERIFY2(page.edNotifyPreview->toPlainText().contains(
                     QStringLiteral("%1").arg(otherNumber.toInt(), 6, 10, QLatin1Char('0'))),
                 qPrintable(page.edNotifyPreview->toPlainText()));
        page.edNotifyOrder->setText(QStringLiteral("999999"));
        emit page.edNotifyOrder->editingFinished();
        QVERIFY(page.edNotifyPreview->toPlainText().contains(QStringLiteral("не найдена")));

        // The e-mail has a subject, which the preview shows and checks too.
        page.ShowTemplate(Event::Ready, Channel::Email);
        QVERIFY(page.edNotifySubject->isEnabled());
        // {Номер} is a known field and {Дата} is not, so only the second may be named.
        page.edNotifySubject->setText(QStringLiteral("Заказ {Номер} {Дата}"));
        QCOMPARE(page.lbNotifyUnknown->text(), QStringLiteral("Неизвестное поле: {Дата}"));
        QVERIFY(page.edNotifyPreview->toPlainText().contains(QStringLiteral("Тема: Заказ ")));
        page.ShowTemplate(Event::Overdue, Channel::Sms);
        QVERIFY(page.sbNotifyDays->isEnabled());
        page.sbNotifyDays->setValue(7);

        // Back to the first: as typed.
        page.ShowTemplate(Event::Ready, Channel::Sms);
        QCOMPARE(page.edNotifyBody->toPlainText(), QStringLiteral("Hello {Номер}{Name}, "));
        QVERIFY(page.chbNotifyActive->isChecked());
        // Rows() returns the edits made under each template visited, not just the one on display:
        // the tick from Ready by SMS, the subject from its e-mail and the days from Overdue by
        // SMS.
        const QList<notify::TemplateRow> rows = page.Rows();
        QCOMPARE(rows.size(), 6);
        QVERIFY(rows[0].active);
        QCOMPARE(rows[1].subject, QStringLiteral("Заказ {Номер} {Дата}"));
        QCOMPARE(rows[4].days, 7);
        // Loading again brings back what is stored: nothing yet.
        page.Load(db);
        QVERIFY(!page.Rows()[0].active);
    }

    /** A database without the templates: the page says so and offers nothing to store. */
    void pageWithoutTheTable()
    {
        const QString path = m_db.copy(QStringLiteral("notable.fdb"));
        // Dropped before the page's connection opens, so the first read by Load() already finds no
        // table.
        execSql(path, {"DROP TABLE NOTIFY_TEMPLATE"});
        Connection db;
        db.open(localParams(path));
        TNotifyTemplatesPage page;
        page.Load(db);
        QVERIFY(!page.isEnabled());
        // With an empty list there is nothing that could be stored over templates that were never
        // read.
        QVERIFY(page.Rows().isEmpty());
        QVERIFY(page.edNotifyPreview->toPlainText().startsWith(
            QStringLiteral("Шаблоны уведомлений не прочитаны")));
    }
};

CORV_TEST_MAIN(TestNotifyTemplates)
#include "tst_notifytemplates.moc"
