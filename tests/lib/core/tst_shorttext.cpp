/*
 * Tests two functions that cut text to a limit: one replaces the middle of a string with an
 * ellipsis, the other does so for overlong lines of a text. Limits count UTF-16 units, and the
 * ellipsis takes one of them.
 */
#include "core/ShortText.h"

#include <QtTest>

using corv::shortenLongLines;
using corv::shortenMiddle;

class TestShortText : public QObject
{
    Q_OBJECT
private slots:
    void middle_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("expected");
        QTest::newRow("short stays") << "abc" << 10 << "abc";
        QTest::newRow("exactly the limit") << "abcdefghij" << 10 << "abcdefghij";
        // Eleven letters, limit 10: nine remain beside the ellipsis, and the odd one goes to the
        // start, 5 + 1 + 4.
        QTest::newRow("start and end") << "abcdefghijk" << 10 << "abcde…hijk";
        QTest::newRow("cyrillic") << "Мастерская_обуви" << 7 << "Мас…уви";
        // A letter outside the basic plane is two UTF-16 units: never cut in half.
        QTest::newRow("surrogate at the cut")
            << QStringLiteral("ab\U0001F600cdefgh") << 6 << QStringLiteral("ab…fgh");
        // The two-unit tail would begin inside the pair, so just "h" is kept and the result has 5
        // units, not 6.
        QTest::newRow("surrogate at the tail")
            << QStringLiteral("abcdefg\U0001F600h") << 6 << QStringLiteral("abc…h");
    }
    void middle()
    {
        QFETCH(QString, text);
        QFETCH(int, max);
        QFETCH(QString, expected);
        const QString got = shortenMiddle(text, max);
        QCOMPARE(got, expected);
        QVERIFY(got.size() <= max);
    }

    void onlyLongLinesAreShortened()
    {
        const QString longLine(1000, u'д');
        const QString text =
            QStringLiteral("Первая\r\n") + longLine + QStringLiteral("\nПоследняя");
        const QString got = shortenLongLines(text, 100);
        const QStringList lines = got.split(u'\n');
        QCOMPARE(lines.size(), 3);
        // Lines are split at \n, so the \r stays with its line.
        QCOMPARE(lines[0], QStringLiteral("Первая\r"));
        QCOMPARE(lines[1].size(), 100);
        QCOMPARE(lines[2], QStringLiteral("Последняя"));
        QCOMPARE(shortenLongLines(QStringLiteral("a\nb"), 100), QStringLiteral("a\nb"));
    }
};

QTEST_GUILESS_MAIN(TestShortText)
#include "tst_shorttext.moc"
