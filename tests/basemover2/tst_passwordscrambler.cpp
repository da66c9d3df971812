#include "PasswordScrambler.h"

#include <QTest>

using namespace basemover;

class tst_PasswordScrambler : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("latin") << QStringLiteral("masterkey");
        QTest::newRow("cyrillic") << QStringLiteral("Пароль№1");
        QTest::newRow("repeated") << QStringLiteral("aaaaaaaaaaaaaaaa");
    }
    void roundTrip()
    {
        QFETCH(QString, password);
        const QString stored = EncodePassword(password);
        QCOMPARE(stored.size(), password.size() * 2);
        QCOMPARE(stored, stored.toUpper());
        QCOMPARE(DecodePassword(stored), password);
        // Every string contains the empty string, so the empty row would fail this check.
        if (!password.isEmpty())
            QVERIFY(!stored.contains(password));
    }

    void keyAdvancesWithStoredByte()
    {
        // Equal plain bytes must not give equal stored bytes.
        const QString stored = EncodePassword(QStringLiteral("aaaa"));
        // Fails just when the first three stored bytes are all equal; one chance repeat between
        // neighbours is tolerated.
        QVERIFY(stored.mid(0, 2) != stored.mid(2, 2) || stored.mid(2, 2) != stored.mid(4, 2));
        // The first byte is only XORed with the high byte of the start value.
        QCOMPARE(HexToBytes(stored).at(0), char(quint8('a') ^ quint8(scrambler::StartValue >> 8)));
    }

    void hexToBytes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("upper") << "0AFF10" << QByteArray("\x0a\xff\x10", 3);
        QTest::newRow("odd length drops the last") << "0AF" << QByteArray("\x0a", 1);
        // The explicit length keeps the leading NUL byte from ending the array. In the pair "1b"
        // the b counts 0, giving 0x10.
        QTest::newRow("lower-case digits count 0") << "af1b" << QByteArray("\x00\x10", 2);
        QTest::newRow("other characters count 0") << "G1Z9" << QByteArray("\x01\x09", 2);
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("single") << "A" << QByteArray();
    }
    void hexToBytes()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(HexToBytes(text), bytes);
    }

    void oddAndLowerCase()
    {
        const QString stored = EncodePassword(QStringLiteral("secret"));
        // An odd length loses the last character only.
        QCOMPARE(DecodePassword(stored + u'F'), QStringLiteral("secret"));
        // Six characters make 12 digits; with 11 left the sixth pair is incomplete, so five
        // characters come back.
        QCOMPARE(DecodePassword(stored.chopped(1)), QStringLiteral("secre"));
        // Lower-case digits decode as 0: the text changes, nothing breaks.
        const QString lower = stored.toLower();
        QCOMPARE(DecodePassword(lower).size(), 6);
        // Text without the digits A-F is unchanged by toLower and would still decode to the
        // password.
        if (stored != lower)
            QVERIFY(DecodePassword(lower) != QStringLiteral("secret"));
        QCOMPARE(DecodePassword(QString()), QString());
    }
};

QTEST_GUILESS_MAIN(tst_PasswordScrambler)
#include "tst_passwordscrambler.moc"
