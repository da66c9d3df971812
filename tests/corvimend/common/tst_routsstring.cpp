/*
 * Tests small helpers for strings, integer and string arrays, and version numbers. Most tests come
 * in pairs: the _data function fills a table, and the function of the same name runs once for each
 * of its rows. The version helper turns text such as CM_1.1.6 into one number, first piece * 10000
 * + second * 100 + third, so that program and database versions can be compared as integers. Text
 * that holds no version gives -1, which sorts below real versions, while a malformed one raises an
 * AppError.
 */
#include "common/RoutsString.h"
#include "core/AppError.h"

#include <QtTest>

class TestRoutsString : public QObject
{
    Q_OBJECT
private slots:
    // Control characters count as blank just like spaces, 0x7F included.
    void isBlank_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("blank");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("three spaces") << QStringLiteral("   ") << true;
        QTest::newRow("tabs and line breaks") << QStringLiteral("\t\r\n \t") << true;
        QTest::newRow("control chars") << QStringLiteral("\x01\x1f \x7f") << true;
        QTest::newRow("letter in spaces") << QStringLiteral("  я  ") << false;
        QTest::newRow("dot") << QStringLiteral(".") << false;
        // A text that holds only a no-break space counts as filled in.
        QTest::newRow("nbsp is a character") << QString(QChar(0x00A0)) << false;
    }
    void isBlank()
    {
        QFETCH(QString, text);
        QFETCH(bool, blank);
        QCOMPARE(IsBlank(text), blank);
    }

    // The width is a minimum and includes the minus sign: -5 in width 4 is "-005", with two zeros
    // rather than three.
    void intToStrZ_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("expected");
        // The cast is needed because Qt Test requires the type of each value to match its column
        // exactly, and a plain 7 is an int.
        QTest::newRow("padded") << qint64(7) << 6 << QStringLiteral("000007");
        QTest::newRow("exact width") << qint64(123456) << 6 << QStringLiteral("123456");
        // A receipt number is never cut to the width.
        QTest::newRow("wider than width") << qint64(1234567) << 6 << QStringLiteral("1234567");
        QTest::newRow("zero") << qint64(0) << 3 << QStringLiteral("000");
        QTest::newRow("negative, sign first") << qint64(-5) << 4 << QStringLiteral("-005");
        QTest::newRow("negative, wide") << qint64(-12345) << 4 << QStringLiteral("-12345");
        QTest::newRow("width 0") << qint64(42) << 0 << QStringLiteral("42");
        // This value has no positive counterpart in qint64, so making it positive before
        // formatting would overflow.
        QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << 1
                                  << QStringLiteral("-9223372036854775808");
    }
    void intToStrZ()
    {
        QFETCH(qint64, value);
        QFETCH(int, width);
        QFETCH(QString, expected);
        QCOMPARE(IntToStrZ(value, width), expected);
    }

    void stripNbsp()
    {
        const QChar nbsp(0x00A0);
        QCOMPARE(StripNbsp(QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp +
                           QStringLiteral("567,50")),
                 QStringLiteral("1234567,50"));
        // Ordinary spaces stay.
        QCOMPARE(StripNbsp(QStringLiteral("a b")), QStringLiteral("a b"));
    }

    // A text with n separators gives n + 1 pieces, and empty pieces are kept wherever they stand,
    // so positions stay meaningful.
    void splitString_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("trailing separator")
            << QStringLiteral("a;b;") << QStringLiteral(";") << QStringList{"a", "b", ""};
        QTest::newRow("no separator")
            << QStringLiteral("abc") << QStringLiteral(";") << QStringList{"abc"};
        // Empty text gives one empty piece, not an empty list, so a first piece exists even here.
        QTest::newRow("empty text") << QString() << QStringLiteral(";") << QStringList{""};
        QTest::newRow("leading and double")
            << QStringLiteral(";a;;b") << QStringLiteral(";") << QStringList{"", "a", "", "b"};
        // The separator is matched as a whole, not as a set of characters.
        QTest::newRow("long separator")
            << QStringLiteral("x, y, z") << QStringLiteral(", ") << QStringList{"x", "y", "z"};
        // An empty separator doesn't split into letters; the text comes back whole.
        QTest::newRow("empty separator") << QStringLiteral("ab") << QString() << QStringList{"ab"};
    }
    void splitString()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, pieces);
        QCOMPARE(SplitString(text, separator), pieces);
    }

    void arrays()
    {
        // The value 5 is there twice to show that the search returns the first position. A missing
        // value gives -1, in an empty array too.
        const TIntegerArray ints{5, 7, 5};
        QCOMPARE(IndexOfInt(ints, 5), 0);
        QCOMPARE(IndexOfInt(ints, 7), 1);
        QCOMPARE(IndexOfInt(ints, 9), -1);
        QCOMPARE(IndexOfInt(TIntegerArray(), 0), -1);

        // Writing to a copy must not change the array it came from; the same is checked for
        // strings below.
        TIntegerArray intCopy = CopyIntArray(ints);
        intCopy[0] = 1;
        QCOMPARE(ints, (TIntegerArray{5, 7, 5}));
        TStringArray strings{"a", "b"};
        TStringArray stringCopy = CopyStringArray(strings);
        QCOMPARE(stringCopy, strings);
        stringCopy[1] = "c";
        QCOMPARE(strings.at(1), QStringLiteral("b"));
    }

    void versionToInt_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("expected");
        QTest::newRow("program") << QStringLiteral("1.1.6") << 10106;
        QTest::newRow("database name") << QStringLiteral("CM_1.1.6") << 10106;
        QTest::newRow("spaces around") << QStringLiteral(" CM_1.1.6 ") << 10106;
        // A trailing capital A is dropped, so CM_1.0.0A and CM_1.0.0 give the same number and
        // can't be told apart by it.
        QTest::newRow("letter A") << QStringLiteral("CM_1.0.0A") << 10000;
        // 2 * 10000 + 10 * 100 + 15 = 21015. Two decimal places are set aside for each of the last
        // two pieces.
        QTest::newRow("two digits") << QStringLiteral("CM_2.10.15") << 21015;
        // Missing pieces at the end count as 0, so 1.2 is read as 1.2.0.
        QTest::newRow("two pieces") << QStringLiteral("CM_1.2") << 10200;
        QTest::newRow("one piece") << QStringLiteral("3") << 30000;
        QTest::newRow("fourth piece ignored") << QStringLiteral("1.1.6.9") << 10106;
        QTest::newRow("no digits") << QStringLiteral("CM_") << -1;
        QTest::newRow("empty") << QString() << -1;
    }
    void versionToInt()
    {
        QFETCH(QString, text);
        QFETCH(int, expected);
        QCOMPARE(VersionToInt(text), expected);
    }

    void versionToIntOrdersVersions()
    {
        // The numbers compared are 10105 and 10106, then 10200 and 10106, then -1 and 1. The
        // prefix plays no part in the order.
        QVERIFY(VersionToInt("CM_1.1.5") < VersionToInt("1.1.6"));
        QVERIFY(VersionToInt("CM_1.2.0") > VersionToInt("1.1.6"));
        QVERIFY(VersionToInt("") < VersionToInt("CM_0.0.1"));
    }

    // A piece that is present has to consist of digits only. "1..6" and "1.1." have an empty
    // piece, which is an error, unlike a piece left off the end. Only a capital A is accepted as a
    // suffix, and 99999999999 exceeds what an int can hold.
    void versionToIntRejectsBadPieces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("letter inside") << QStringLiteral("CM_1.x.6");
        QTest::newRow("empty piece") << QStringLiteral("1..6");
        QTest::newRow("trailing point") << QStringLiteral("1.1.");
        QTest::newRow("sign") << QStringLiteral("1.-1.6");
        QTest::newRow("lower-case a") << QStringLiteral("1.0.0a");
        QTest::newRow("too large") << QStringLiteral("99999999999.0.0");
    }
    void versionToIntRejectsBadPieces()
    {
        QFETCH(QString, text);
        try {
            VersionToInt(text);
            QFAIL("no error");
        } catch (const corv::AppError &e) {
            QVERIFY2(e.message().contains(QStringLiteral("версии")), qPrintable(e.message()));
        }
    }
};

QTEST_GUILESS_MAIN(TestRoutsString)
#include "tst_routsstring.moc"
