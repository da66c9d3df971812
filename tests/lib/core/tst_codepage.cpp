/*
 * Pins down the conversion between QString and Windows-1251 bytes in both directions. One form of
 * toCp1251 returns false and can report the offending code point, while the form without an output
 * argument throws an AppError. Tables of known characters, a run through all 256 byte values and a
 * table of refused characters together fix what converts, what comes back and what the caller's
 * buffer holds after a failure.
 */
#include "core/AppError.h"
#include "core/CodePage.h"

#include <QTest>

using namespace corv;

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void knownCharacters_data();
    void knownCharacters();
    void everyByteSurvivesRoundTrip();
    void refusedCharacters_data();
    void refusedCharacters();
    void throwingVariantNamesTheCharacter();
};

void TestCodePage::knownCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ascii") << QStringLiteral("Abc 1;'") << QByteArray("Abc 1;'");
    QTest::newRow("cyrillic") << QStringLiteral("Привет, Ёж ё")
                              << QByteArray("\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6 \xB8");
    QTest::newRow("symbols") << QStringLiteral("№ € «» – —")
                             << QByteArray("\xB9 \x88 \xAB\xBB \x96 \x97");
    QTest::newRow("ukrainian") << QStringLiteral("ЇїІіЄєҐґ")
                               << QByteArray("\xAF\xBF\xB2\xB3\xAA\xBA\xA5\xB4");
    // The literal is split because a hex escape takes in every hex digit that follows: "\xA0234"
    // would be read as one escape.
    QTest::newRow("nbsp") << QStringLiteral("1\u00A0234")
                          << QByteArray("1\xA0"
                                        "234");
}

void TestCodePage::knownCharacters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QByteArray out;
    QVERIFY(toCp1251(text, &out));
    QCOMPARE(out, bytes);
    QCOMPARE(fromCp1251(bytes), text);
}

void TestCodePage::everyByteSurvivesRoundTrip()
{
    // Byte 0 is included, so the conversion has to go by the array's length and not stop at a
    // terminator.
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = fromCp1251(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(text.at(0x98), QChar(0x98)); // the one byte 1251 leaves undefined
    // Equality for all 256 values shows that no two bytes share a character.
    QCOMPARE(toCp1251(text), all);
}

void TestCodePage::refusedCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("bad");
    // The emoji is a surrogate pair in the QString, yet it is reported as one code point, 0x1F600.
    QTest::newRow("emoji") << QStringLiteral("ok \U0001F600 tail") << 0x1F600u;
    QTest::newRow("chinese") << QStringLiteral("Привет 中") << 0x4E2Du;
    QTest::newRow("latin accent") << QStringLiteral("caf\u00E9") << 0xE9u;
    // A surrogate without its partner is reported by its own value.
    QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u'x' << 0xD800u;
    QTest::newRow("first of two") << QStringLiteral("\u00E9\u4E2D") << 0xE9u;
}

void TestCodePage::refusedCharacters()
{
    QFETCH(QString, text);
    QFETCH(uint, bad);
    // In the "chinese" row seven characters convert before the bad one, so a partly filled buffer
    // would show up here.
    QByteArray out("untouched");
    char32_t found = 0;
    QVERIFY(!toCp1251(text, &out, &found));
    QCOMPARE(uint(found), bad);
    QCOMPARE(out, QByteArray("untouched"));
}

void TestCodePage::throwingVariantNamesTheCharacter()
{
    try {
        toCp1251(QStringLiteral("Заказ \u4E2D"));
        QFAIL("no error");
    } catch (const AppError &e) {
        // The message shows the character and its code, so a user can find it in the text.
        QVERIFY2(e.message().contains(QStringLiteral("«\u4E2D» (U+4E2D)")),
                 qPrintable(e.message()));
        QVERIFY(e.message().contains(QStringLiteral("Windows-1251")));
    }
}

QTEST_GUILESS_MAIN(TestCodePage)
#include "tst_codepage.moc"
