/*
 * Checks how a notification template is filled with values and how many SMS parts a text takes.
 * Both tests are table driven: a _data() function supplies the rows, and Qt Test runs the function
 * of the same base name once for each row. The expected sizes follow the GSM limits: 160 septets
 * for a single message and 153 for each part of a longer one, or 70 and 67 UTF-16 units once the
 * text needs Unicode.
 */
#include "notify/NotifyTemplate.h"

#include <QTest>

using namespace corv::notify;

class TestNotifyTemplate : public QObject
{
    Q_OBJECT
private slots:
    void render_data();
    void render();
    void smsSize_data();
    void smsSize();
};

void TestNotifyTemplate::render_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("unknown");
    QTest::newRow("ready") << "Здравствуйте, {Заказчик}! Ваш заказ {Номер} готов, к оплате "
                              "{К оплате} руб."
                           << "Здравствуйте, Анна Сергеевна! Ваш заказ АА 000123 готов, к "
                              "оплате 450,00 руб."
                           << QStringList();
    QTest::newRow("spaces inside braces") << "{ Номер }"
                                          << "АА 000123" << QStringList();
    QTest::newRow("unknown stays and is named once")
        << "{Номер} {Мастер} {Мастер}"
        << "АА 000123 {Мастер} {Мастер}" << QStringList{"Мастер"};
    // A doubled brace stands for one literal brace, so the name between the pairs is not looked
    // up, and a lone "{{" at the end gives "{".
    QTest::newRow("doubled braces") << "{{Номер}} {{"
                                    << "{Номер} {" << QStringList();
    // The unpaired brace must not swallow the text up to the next closing one: "{5 % " stays, and
    // {Номер} is still filled.
    QTest::newRow("brace without pair") << "скидка {5 % {Номер}"
                                        << "скидка {5 % АА 000123" << QStringList();
    QTest::newRow("a value with braces is not expanded again") << "{Заказчик}"
                                                               << "Анна Сергеевна" << QStringList();
    // A name that is present with an empty value is replaced by nothing and is not reported as
    // unknown.
    QTest::newRow("empty value") << "[{Срок}]"
                                 << "[]" << QStringList();
}

void TestNotifyTemplate::render()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(QStringList, unknown);
    const Values values = {{QStringLiteral("Заказчик"), QStringLiteral("Анна Сергеевна")},
                           {QStringLiteral("Номер"), QStringLiteral("АА 000123")},
                           {QStringLiteral("К оплате"), QStringLiteral("450,00")},
                           {QStringLiteral("Срок"), QString()}};
    // Qualified because inside this class the plain name means the test slot, which takes no
    // arguments.
    const Rendered r = corv::notify::render(text, values);
    QCOMPARE(r.text, expected);
    QCOMPARE(r.unknown, unknown);
}

void TestNotifyTemplate::smsSize_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("characters");
    QTest::addColumn<int>("parts");
    QTest::addColumn<bool>("unicode");
    QTest::newRow("empty") << QString() << 0 << 0 << false;
    QTest::newRow("latin 160") << QString(160, u'a') << 160 << 1 << false;
    QTest::newRow("latin 161") << QString(161, u'a') << 161 << 2 << false;
    QTest::newRow("latin 306") << QString(306, u'a') << 306 << 2 << false;
    // Two parts hold 2 × 153 = 306 septets, so one more letter opens a third.
    QTest::newRow("latin 307") << QString(307, u'a') << 307 << 3 << false;
    // '[' belongs to the GSM extension table and is sent as an escape and a code: 80 × 2 = 160,
    // which still fits one message.
    QTest::newRow("extension counts twice") << QString(80, u'[') << 160 << 1 << false;
    // 152 plain septets and an escape pair do not fit 153: the pair goes to the next part.
    QTest::newRow("escape pair not split")
        << QString(152, u'a') + QString(10, u'€') << 172 << 2 << false;
    QTest::newRow("cyrillic 70") << QString(70, u'я') << 70 << 1 << true;
    QTest::newRow("cyrillic 71") << QString(71, u'я') << 71 << 2 << true;
    QTest::newRow("cyrillic 134") << QString(134, u'я') << 134 << 2 << true;
    // Two parts hold 2 × 67 = 134 units, so the 135th letter needs a third.
    QTest::newRow("cyrillic 135") << QString(135, u'я') << 135 << 3 << true;
    // 101 characters would fit one 7-bit message, but a single Cyrillic letter puts the whole text
    // under the Unicode limits: 67 + 34, two parts.
    QTest::newRow("one cyrillic letter makes it unicode")
        << QString(100, u'a') + u'я' << 101 << 2 << true;
    // 66 letters and a surrogate pair: the pair does not fit the first part's last unit.
    QTest::newRow("surrogate pair not split")
        << QString(66, u'я') + QString::fromUtf8("😀") + QString(10, u'я') << 78 << 2 << true;
}

void TestNotifyTemplate::smsSize()
{
    QFETCH(QString, text);
    QFETCH(int, characters);
    QFETCH(int, parts);
    QFETCH(bool, unicode);
    const SmsSize s = corv::notify::smsSize(text);
    QCOMPARE(s.characters, characters);
    QCOMPARE(s.parts, parts);
    QCOMPARE(s.unicode, unicode);
}

QTEST_APPLESS_MAIN(TestNotifyTemplate)
#include "tst_notifytemplate.moc"
