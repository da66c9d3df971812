/*
 * Tests how amounts and numbers become text under different default locales. The formatting
 * functions take no locale argument, so each test sets the default one through LocaleScope for its
 * own duration. Money text has two decimals, is rounded half away from zero and is grouped in
 * threes, while the text meant for SQL has a point and no grouping whatever the locale. In the
 * tables Decimal(n, s) means n divided by 10 to the power s, so Decimal(123450, 2) is 1234.50.
 */
#include "common/RoutsFormat.h"
#include "common/RoutsString.h"
#include "data/CachedList.h"

#include <QtTest>

using corv::Decimal;

namespace {

// Named because in a literal it can't be told from an ordinary space by eye.
const QString Nbsp(QChar(0x00A0));

/** Sets the default locale for one test and restores it afterwards. */
class LocaleScope
{
public:
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    // Runs as well when a failed check leaves the test function early, so the next test doesn't
    // inherit the locale.
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale is a copy of the current default. Members are initialised
    // before the constructor body runs, so this holds the old locale by the time setDefault()
    // replaces it.
    QLocale m_saved;
};

QLocale russian()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QLocale english()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

} // namespace

class TestRoutsFormat : public QObject
{
    Q_OBJECT
private slots:
    void moneyRussian_data()
    {
        QTest::addColumn<Decimal>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped") << Decimal(123450, 2) << "1" + Nbsp + "234,50";
        QTest::newRow("small") << Decimal(5, 2) << QStringLiteral("0,05");
        QTest::newRow("zero") << Decimal() << QStringLiteral("0,00");
        // A value without decimals is padded to two.
        QTest::newRow("hundreds, no group") << Decimal(999, 0) << QStringLiteral("999,00");
        // 123456789 with one decimal is 12345678.9, which needs two group separators and one
        // padding zero.
        QTest::newRow("millions") << Decimal(123456789, 1) << "12" + Nbsp + "345" + Nbsp + "678,90";
        QTest::newRow("negative") << Decimal(-123450, 2) << "-1" + Nbsp + "234,50";
        // 1.005 becomes 1.01. The nearest double lies slightly below 1.005 and would round to
        // 1.00, so the value must not pass through a double.
        QTest::newRow("quantity scale rounds half away")
            << Decimal(1005, 3) << QStringLiteral("1,01");
        QTest::newRow("negative half away") << Decimal(-1005, 3) << QStringLiteral("-1,01");
        // 999.995 rounds up to 1000.00. Grouping has to come after rounding, or the new thousand
        // would lack its separator.
        QTest::newRow("carry into a new group") << Decimal(999995, 3) << "1" + Nbsp + "000,00";
        // -0.004 rounds to zero, so the sign has to be decided after rounding.
        QTest::newRow("rounds to zero, no sign") << Decimal(-4, 3) << QStringLiteral("0,00");
        // Exact beyond what a double holds: 17 significant digits.
        QTest::newRow("exact large")
            << Decimal(12345678901234567, 2)
            << "123" + Nbsp + "456" + Nbsp + "789" + Nbsp + "012" + Nbsp + "345,67";
    }
    void moneyRussian()
    {
        QFETCH(Decimal, value);
        QFETCH(QString, expected);
        LocaleScope scope(russian());
        QCOMPARE(FormatMoney(value), expected);
    }

    void moneyDouble_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ru 1234.5") << russian() << 1234.5 << "1" + Nbsp + "234,50";
        QTest::newRow("en 1234.5") << english() << 1234.5 << QStringLiteral("1,234.50");
        QTest::newRow("en negative")
            << english() << -1234567.891 << QStringLiteral("-1,234,567.89");
        // 0.125 and 2.675 are not exact in binary; 15 significant digits make them halves.
        QTest::newRow("half of 0.125") << english() << 0.125 << QStringLiteral("0.13");
        // The double nearest to 2.675 is about 2.6749999999999998, which would round to 2.67.
        // Taken at 15 significant digits it is 2.675 again and gives 2.68.
        QTest::newRow("half of 2.675") << english() << 2.675 << QStringLiteral("2.68");
        // The sum is 0.30000000000000004 as a double; the excess is beyond the digits shown.
        QTest::newRow("sum noise") << english() << (0.1 + 0.2) << QStringLiteral("0.30");
        QTest::newRow("tiny") << english() << 1e-9 << QStringLiteral("0.00");
        QTest::newRow("15 digits")
            << english() << 1234567890123.456 << QStringLiteral("1,234,567,890,123.46");
        // 1e20 is beyond the range of a 64-bit integer, about 9.2e18, so the amount can't be
        // formatted by way of one.
        QTest::newRow("huge") << english() << 1e20
                              << QStringLiteral("100,000,000,000,000,000,000.00");
    }
    void moneyDouble()
    {
        QFETCH(QLocale, locale);
        QFETCH(double, value);
        QFETCH(QString, expected);
        LocaleScope scope(locale);
        QCOMPARE(FormatMoney(value), expected);
    }

    void moneyEnglishDecimal()
    {
        LocaleScope scope(english());
        QCOMPARE(FormatMoney(Decimal(123450, 2)), QStringLiteral("1,234.50"));
    }

    void russianGroupingIsNbsp()
    {
        LocaleScope scope(russian());
        const QString text = FormatMoney(Decimal(123450, 2));
        // U+202F is the narrow no-break space, which must not appear in the text.
        QVERIFY(!text.contains(QChar(0x202F)));
        QCOMPARE(StripNbsp(text), QStringLiteral("1234,50"));
        // The text reads back as the same amount.
        Decimal back;
        // Parsing has to accept both the no-break spaces and the decimal comma that formatting
        // puts in.
        QVERIFY(Decimal::parse(text, &back));
        QCOMPARE(back, Decimal(123450, 2));
    }

    void narrowSpaceLocaleGivesNbsp()
    {
        // French groups with a narrow no-break space in recent locale data.
        LocaleScope scope(QLocale(QLocale::French, QLocale::France));
        const QString text = FormatMoney(Decimal(123450, 2));
        QCOMPARE(StripNbsp(text), QStringLiteral("1234,50"));
    }

    // Qt's C locale leaves out group separators by default, so the formatter can't simply rely on
    // the locale's own settings to get them.
    void cLocaleStillGroups()
    {
        LocaleScope scope(QLocale::c());
        QCOMPARE(FormatMoney(Decimal(123450, 2)), QStringLiteral("1,234.50"));
    }

    // The shortest form is expected: no trailing zeros, no point for whole numbers, and at most 15
    // significant digits, so that 0.1 + 0.2 gives 0.3.
    void floatToStrDot_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("2.5") << 2.5 << QStringLiteral("2.5");
        QTest::newRow("whole") << 3.0 << QStringLiteral("3");
        QTest::newRow("negative") << -0.75 << QStringLiteral("-0.75");
        QTest::newRow("15 digits") << (0.1 + 0.2) << QStringLiteral("0.3");
        QTest::newRow("no grouping") << 1234567.25 << QStringLiteral("1234567.25");
    }
    void floatToStrDot()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        LocaleScope scope(russian()); // a comma locale must not leak into SQL text
        QCOMPARE(FloatToStrDot(value), expected);
    }

    void floatToStrDotDecimal()
    {
        LocaleScope scope(russian());
        // The scale of the value isn't kept: 2.50 is written as 2.5.
        QCOMPARE(FloatToStrDot(Decimal(250, 2)), QStringLiteral("2.5"));
        QCOMPARE(FloatToStrDot(Decimal(-1234567, 3)), QStringLiteral("-1234.567"));
    }

    void fieldMoneyText()
    {
        LocaleScope scope(russian());
        corv::data::CachedList list;
        list.addDataField(QStringLiteral("SUMMA"), corv::data::FieldType::Decimal).setScale(2);
        corv::db::ResultSet rows;
        corv::db::ColumnInfo column;
        column.name = QStringLiteral("SUMMA");
        column.type = corv::db::SqlType::Decimal;
        column.scale = 2;
        rows.columns = {column};
        // The first row is NULL and the second holds 1234.50, so one field object covers both
        // cases as the list moves.
        rows.rows = {{QVariant()}, {QVariant::fromValue(Decimal(123450, 2))}};
        list.openFrom(rows);

        corv::data::Field &summa = list.fieldByName(QStringLiteral("SUMMA"));
        list.first();
        // For NULL the caller's text comes back unchanged, even when it is empty; it is not
        // replaced by a zero amount.
        QCOMPARE(FieldMoneyText(summa, QStringLiteral("-")), QStringLiteral("-"));
        QCOMPARE(FieldMoneyText(summa, QString()), QString());
        list.next();
        QCOMPARE(FieldMoneyText(summa, QStringLiteral("-")), "1" + Nbsp + "234,50");
    }
};

QTEST_GUILESS_MAIN(TestRoutsFormat)
#include "tst_routsformat.moc"
