/*
 * Checks how amounts of money are spelled out in Russian words and how an amount in text form is
 * split into roubles and kopecks. The _data slots fill tables of inputs and expected results, and
 * Qt runs the slot of the matching name once per row. The other slots compare fixed values
 * directly: amounts passed as decimals, and whole numbers with a minus sign, a stray character or
 * too many digits.
 */
#include "orders/AmountInWords.h"

#include <QtTest>

class TestAmountInWords : public QObject
{
    Q_OBJECT
private slots:
    void sumPropis_data();
    void sumPropis();
    void sumPropisDecimal();
    void splitRubKop_data();
    void splitRubKop();
    void intPropisRejectsNonDigits();
};

void TestAmountInWords::sumPropis_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("words");
    // The amount doubles as the row's name, so a failure report shows which input went wrong.
    const auto row = [](const char *amount, const char *words) {
        QTest::newRow(amount) << QString::fromUtf8(amount) << QString::fromUtf8(words);
    };
    row("0", "Ноль руб. 00 коп. ");
    // Kopecks are written as a number without a leading zero, so 0,05 gives 5, while no kopecks at
    // all give 00. A single decimal digit counts as tens: ,5 gives 50.
    row("0,05", "Ноль руб. 5 коп. ");
    row(",5", "Ноль руб. 50 коп. ");
    row("150", "Сто пятьдесят руб. 00 коп. ");
    row("150,5", "Сто пятьдесят руб. 50 коп. ");
    row("150.05", "Сто пятьдесят руб. 5 коп. ");
    row("150,", "Сто пятьдесят руб. 00 коп. ");
    row("110", "Сто десять руб. 00 коп. ");
    row("11", "Одиннадцать руб. 00 коп. ");
    row("15", "Пятнадцать руб. 00 коп. ");
    row("16", "Шестнадцать руб. 00 коп. ");
    row("17", "Семнадцать руб. 00 коп. ");
    row("19", "Девятнадцать руб. 00 коп. ");
    row("1000", "Тысяча руб. 00 коп. ");
    row("12000", "Двенадцать тысяч руб. 00 коп. ");
    row("15015", "Пятнадцать тысяч пятнадцать руб. 00 коп. ");
    row("21000", "Двадцать одна тысяча руб. 00 коп. ");
    row("22000", "Двадцать две тысячи руб. 00 коп. ");
    row("111000", "Сто одиннадцать тысяч руб. 00 коп. ");
    row("1000000", "Один миллион руб. 00 коп. ");
    row("1001000", "Один миллион одна тысяча руб. 00 коп. ");
    row("17016019", "Семнадцать миллионов шестнадцать тысяч девятнадцать руб. 00 коп. ");
    row("1999999999,99", "Один миллиард девятьсот девяносто девять миллионов девятьсот "
                         "девяносто девять тысяч девятьсот девяносто девять руб. 99 коп. ");
    // 1999999999,99 above is still spelled out; from 2000000000 on, a fixed notice replaces the
    // words.
    row("2000000000", "<Слишком большое число>");
    row("2147483648", "<Слишком большое число>");
    row("99999999999999999999999", "<Слишком большое число>");
    row("-150,5", "Минус сто пятьдесят руб. 50 коп. ");
    row("1 234,50", "Тысяча двести тридцать четыре руб. 50 коп. ");
    // Digits beyond the second are rounded, not cut: 150,555 gives 56 kopecks.
    row("150,555", "Сто пятьдесят руб. 56 коп. ");
    row("abc", "");
    row("12a", "");
    row("", "");
}

void TestAmountInWords::sumPropis()
{
    QFETCH(QString, amount);
    QFETCH(QString, words);
    QCOMPARE(SumPropis(amount), words);
}

void TestAmountInWords::sumPropisDecimal()
{
    // The first argument holds the digits and the second the decimal places: 15050 with 2 places
    // is 150.50. Likewise -5 with 2 places is -0.05, where the minus is spelled although the
    // roubles are zero.
    QCOMPARE(SumPropis(corv::Decimal(15050, 2)), QStringLiteral("Сто пятьдесят руб. 50 коп. "));
    QCOMPARE(SumPropis(corv::Decimal(2000000000, 0)), QStringLiteral("<Слишком большое число>"));
    QCOMPARE(SumPropis(corv::Decimal(-5, 2)), QStringLiteral("Минус ноль руб. 5 коп. "));
}

void TestAmountInWords::splitRubKop_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rub");
    QTest::addColumn<QString>("kop");
    QTest::newRow("whole") << "150"
                           << "150"
                           << "00";
    QTest::newRow("one decimal") << "150,5"
                                 << "150"
                                 << "50";
    QTest::newRow("two decimals") << "150.05"
                                  << "150"
                                  << "05";
    QTest::newRow("trailing separator") << "150,"
                                        << "150"
                                        << "00";
    QTest::newRow("leading separator") << ",75"
                                       << "0"
                                       << "75";
}

void TestAmountInWords::splitRubKop()
{
    QFETCH(QString, text);
    // Kopecks keep two digits here, so 150.05 yields "05", where SumPropis writes 5.
    const RubKop r = SplitRubKop(text);
    QTEST(r.rub, "rub");
    QTEST(r.kop, "kop");
}

void TestAmountInWords::intPropisRejectsNonDigits()
{
    // A leading minus is accepted and spelled in lower case; a minus between digits, or a number
    // of thirteen digits, gives an empty string.
    QCOMPARE(IntPropis(QStringLiteral("-21")), QStringLiteral("минус двадцать один "));
    QCOMPARE(IntPropis(QStringLiteral("0")), QStringLiteral("Ноль "));
    QCOMPARE(IntPropis(QStringLiteral("12-3")), QString());
    QCOMPARE(IntPropis(QStringLiteral("1234567890123")), QString());
}

QTEST_APPLESS_MAIN(TestAmountInWords)
#include "tst_amountinwords.moc"
