/*
 * Checks how an order turns into the texts of a receipt, without loading a template or running the
 * report engine. MakeDOCVAR() formats a ReceiptSource into a TDOCVAR, and frReportDocGetValue()
 * picks one of its texts by name. Some tests go through that lookup with the filled order from
 * demoOrder(), others read the fields of TDOCVAR directly after blanking or changing parts of the
 * source. Slots ending in _data supply the rows for the slot of the same name.
 */
#include "orders/ReceiptVariables.h"
#include "support/TestSupport.h"

#include <QtTest>

class TestReceiptVariables : public QObject
{
    Q_OBJECT
private slots:
    // Runs before the data slots, so the dates they format with QLocale() use the same locale as
    // the code under test.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void variableTable_data();
    void variableTable();
    void absentValues();
    void garant_data();
    void garant();
    void otherNamesLeftToTheEngine();
    void deviationAndContacts_data();
    void deviationAndContacts();
};

// The discount of 5 % on 2111.00 would be 105.55, but the stored totals differ by 110.50. The gap
// is useful: it shows that the printed amount comes from the totals and not from the percent. The
// debt is 2000.50 - 1500.50 = 500.00.
static ReceiptSource demoOrder()
{
    ReceiptSource s;
    s.nameOrg = QStringLiteral("ИП Сапожников");
    s.rukovod = QStringLiteral("Сапожников А. А.");
    s.glavbuh = QStringLiteral("Петрова Б. Б.");
    s.adresOrg = QStringLiteral("г. Тверь, ул. Мира, 1");
    s.phoneOrg = QStringLiteral("22-33-44");
    s.inn = QStringLiteral("690000000001");
    s.kpp = QStringLiteral("690001001");
    s.ogrn = QStringLiteral("304690000000011");
    s.bankName = QStringLiteral("Банк");
    s.bankBik = QStringLiteral("042809679");
    s.schet = QStringLiteral("40802810000000000001");
    s.korSchet = QStringLiteral("30101810700000000679");
    s.dened = QStringLiteral("руб.");
    s.series = QStringLiteral("АБ");
    s.number = 42;
    s.dateP = QDate(2026, 3, 5);
    s.dateV = QDate(2026, 3, 12);
    s.dateVyd = QDate(2026, 3, 13);
    s.vremVyd = QStringLiteral("18:00");
    s.zakazchName = QStringLiteral("Иванов И. И.");
    s.zakazchAdres = QStringLiteral("ул. Ленина, 5");
    s.zakazchPhone = QStringLiteral("+7 900 000-00-00");
    s.priemschikFio = QStringLiteral("Смирнова В. В.");
    s.received = corv::Decimal(150050, 2);
    s.debt = corv::Decimal(50000, 2);
    s.total = corv::Decimal(211100, 2);
    s.otklProc = -5;
    s.totalWotkl = corv::Decimal(200050, 2);
    s.comment = QStringLiteral("Срочно");
    s.garant = 2;
    s.garantName = QStringLiteral("30 дней");
    return s;
}

void TestReceiptVariables::variableTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    // The Russian locale separates thousands with a no-break space, which looks like a plain space
    // in a failure message but does not compare equal to one.
    const QString nbsp(QChar(0xA0));
    // The variable name serves both as the row's tag and as the name looked up, so a failure shows
    // which variable is wrong.
    const auto row = [](const char *name, const QString &text) {
        QTest::newRow(name) << QString::fromLatin1(name) << text;
    };
    row("NameOrg", QStringLiteral("ИП Сапожников"));
    row("Rukovod", QStringLiteral("Сапожников А. А."));
    row("Glavbuh", QStringLiteral("Петрова Б. Б."));
    row("AdresOrg", QStringLiteral("г. Тверь, ул. Мира, 1"));
    row("PhoneOrg", QStringLiteral("22-33-44"));
    row("INN", QStringLiteral("690000000001"));
    row("KPP", QStringLiteral("690001001"));
    row("OGRN", QStringLiteral("304690000000011"));
    row("Bankname", QStringLiteral("Банк"));
    row("BankBik", QStringLiteral("042809679"));
    row("Schet", QStringLiteral("40802810000000000001"));
    row("KorSchet", QStringLiteral("30101810700000000679"));
    row("Dened", QStringLiteral("руб."));
    row("Series", QStringLiteral("АБ"));
    // Six digits with leading zeros, made from the number 42.
    row("Number", QStringLiteral("000042"));
    // The expected dates come from the locale's own short format, so the test does not depend on
    // how many year digits that format has.
    row("DateP", QLocale().toString(QDate(2026, 3, 5), QLocale::ShortFormat));
    row("DateV", QLocale().toString(QDate(2026, 3, 12), QLocale::ShortFormat));
    row("DateVyd", QLocale().toString(QDate(2026, 3, 13), QLocale::ShortFormat));
    row("VremVyd", QStringLiteral("18:00"));
    row("Zakazch_Name", QStringLiteral("Иванов И. И."));
    row("Zakazch_Adres", QStringLiteral("ул. Ленина, 5"));
    row("Zakazch_Phone", QStringLiteral("+7 900 000-00-00"));
    row("Priemschik_Fio", QStringLiteral("Смирнова В. В."));
    row("Received", QStringLiteral("1") + nbsp + QStringLiteral("500,50"));
    row("Debt", QStringLiteral("500,00"));
    row("TOTAL", QStringLiteral("2") + nbsp + QStringLiteral("111,00"));
    // OTKL keeps the sign of the percent, while OtklCaption below drops it and says discount or
    // markup in words.
    row("OTKL", QStringLiteral("-5"));
    row("TOTAL_WOTKL", QStringLiteral("2") + nbsp + QStringLiteral("000,50"));
    row("OtklCaption", QStringLiteral("Скидка 5") + nbsp + QStringLiteral("%:"));
    // The difference between the totals, without a sign: 2111.00 - 2000.50 = 110.50.
    row("OtklAmount", QStringLiteral("110,50"));
    // Address and phone share one line with three spaces between them.
    row("Zakazch_Contacts", QStringLiteral("Адрес: ул. Ленина, 5   Телефон: +7 900 000-00-00"));
    row("Zakazch_PhoneLine", QStringLiteral("Тел.: +7 900 000-00-00"));
    row("Comment", QStringLiteral("Срочно"));
    // The order has garant = 2, so the second mark gets the star and its neighbours are blank.
    row("g_1", QString());
    row("g_2", QStringLiteral("*"));
    row("g_3", QString());
    row("GarantName", QStringLiteral("30 дней"));
    // The received 1500.50 in words. The text ends with a space and the comparison is exact, so
    // the space is part of the expected value.
    row("SumPolProp", QStringLiteral("Тысяча пятьсот руб. 50 коп. "));
}

void TestReceiptVariables::variableTable()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    const TDOCVAR vars = MakeDOCVAR(demoOrder());
    // The value starts with a foreign text, so a variable that is not recognised fails even where
    // the expected text is empty, as for g_1 and g_3.
    QVariant value(QStringLiteral("engine's own"));
    frReportDocGetValue(vars, name, value);
    QCOMPARE(value.toString(), text);
}

void TestReceiptVariables::absentValues()
{
    // Nothing is set in the source. The received sum still prints as 0,00, while its wording, the
    // number, the date and the percent stay blank.
    const TDOCVAR vars = MakeDOCVAR(ReceiptSource{});
    QCOMPARE(vars.SumPolProp, QString());
    QCOMPARE(vars.Received, QStringLiteral("0,00"));
    QCOMPARE(vars.Number, QString());
    QCOMPARE(vars.DateP, QString());
    QCOMPARE(vars.OTKL, QString());
}

void TestReceiptVariables::garant_data()
{
    QTest::addColumn<int>("garant");
    // One character per mark in the order g_1, g_2, g_3, with a dash standing for a blank mark.
    QTest::addColumn<QString>("marks");
    QTest::newRow("1") << 1 << "*--";
    QTest::newRow("2") << 2 << "-*-";
    QTest::newRow("3") << 3 << "--*";
    QTest::newRow("other") << 4 << "---";
    // -1 is this test's sign for leaving the field unset; it never reaches MakeDOCVAR().
    QTest::newRow("none") << -1 << "---";
}

void TestReceiptVariables::garant()
{
    QFETCH(int, garant);
    ReceiptSource s;
    if (garant >= 0)
        s.garant = garant;
    const TDOCVAR v = MakeDOCVAR(s);
    QString marks;
    // The mark itself is appended when not blank, so a mark other than a star would also show up
    // as a difference.
    for (const QString &g : {v.g_1, v.g_2, v.g_3})
        marks += g.isEmpty() ? QStringLiteral("-") : g;
    // QTEST compares with the column of that name in the current row, so no QFETCH is needed for
    // it.
    QTEST(marks, "marks");
}

void TestReceiptVariables::otherNamesLeftToTheEngine()
{
    const TDOCVAR vars = MakeDOCVAR(demoOrder());
    // Lookup is case sensitive: "NameOrg" is known, but these two spellings of it are not. An
    // unknown or empty name must leave the caller's value untouched.
    for (const char *name : {"nameorg", "NAMEORG", "Unknown", ""}) {
        QVariant value(QStringLiteral("engine's own"));
        frReportDocGetValue(vars, QString::fromLatin1(name), value);
        QCOMPARE(value.toString(), QStringLiteral("engine's own"));
    }
}

/** A deviation is printed only when the totals differ; blank contacts print nothing. */
void TestReceiptVariables::deviationAndContacts_data()
{
    QTest::addColumn<int>("otklProc");
    QTest::addColumn<qint64>("totalWotkl"); // kopecks; the total is 2 111,00
    QTest::addColumn<QString>("adres");
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("printed"); // caption|amount|contacts|phone line
    const QString nbsp(QChar(0xA0));
    // The cast is needed because the value streamed into a column must have exactly the column's
    // type. With all four texts blank just the three separators remain.
    QTest::newRow("none") << 0 << qint64(211100) << ""
                          << ""
                          << "|||";
    // The percent of 5 has no effect because both totals are 2111.00. With no phone, the contacts
    // line holds the address without trailing spaces.
    QTest::newRow("percent kept, totals equal") << 5 << qint64(211100) << "ул. Ленина, 5"
                                                << ""
                                                << "||Адрес: ул. Ленина, 5|";
    // The new total is higher, so the caption says markup: 2322.10 - 2111.00 = 211.10.
    QTest::newRow("markup") << 10 << qint64(232210) << ""
                            << "22-33-44"
                            << "Наценка 10" + nbsp + "%:|211,10|Телефон: 22-33-44|Тел.: 22-33-44";
    // With a percent of 0 the caption carries no figure, yet the amount 2111.00 - 2000.00 = 111.00
    // still prints. Contacts made of spaces count as blank.
    QTest::newRow("discount as an amount") << 0 << qint64(200000) << "  "
                                           << "  "
                                           << "Скидка:|111,00||";
}

void TestReceiptVariables::deviationAndContacts()
{
    QFETCH(int, otklProc);
    QFETCH(qint64, totalWotkl);
    QFETCH(QString, adres);
    QFETCH(QString, phone);
    QFETCH(QString, printed);
    // The total of 2111.00 stays as demoOrder() set it; the row replaces the four fields that
    // matter here.
    ReceiptSource s = demoOrder();
    s.otklProc = otklProc;
    s.totalWotkl = corv::Decimal(totalWotkl, 2);
    s.zakazchAdres = adres;
    s.zakazchPhone = phone;
    const TDOCVAR v = MakeDOCVAR(s);
    QCOMPARE(QStringList({v.OtklCaption, v.OtklAmount, v.Zakazch_Contacts, v.Zakazch_PhoneLine})
                 .join(QLatin1Char('|')),
             printed);
}

CORV_TEST_MAIN(TestReceiptVariables)
#include "tst_receiptvariables.moc"
