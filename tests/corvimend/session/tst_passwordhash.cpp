/*
 * Checks both sides of password storage: ProtectPassword makes a salted Argon2 text, and
 * CheckPassword compares an entry with whatever is stored. A stored value may be such a text, a
 * clear one, empty or null, and the table covers each of these forms.
 */
#include "session/PasswordHash.h"

#include <QtTest>

class TestPasswordHash : public QObject
{
    Q_OBJECT
private slots:
    void protectedFormRoundTrip()
    {
        const QString stored = ProtectPassword(QStringLiteral("Пароль-1"));
        QVERIFY(stored.startsWith(QLatin1String("$argon2")));
        QVERIFY(!stored.contains(QLatin1String("Пароль")));
        QVERIFY(IsProtectedPassword(stored));
        QVERIFY(CheckPassword(QStringLiteral("Пароль-1"), stored));
        // Letter case and a trailing space both count, so the entry must not be trimmed or folded
        // before it is compared.
        QVERIFY(!CheckPassword(QStringLiteral("пароль-1"), stored));
        QVERIFY(!CheckPassword(QStringLiteral("Пароль-1 "), stored));
        QVERIFY(!CheckPassword(QString(), stored));
        // Salted: the same password gives another stored text.
        QVERIFY(ProtectPassword(QStringLiteral("Пароль-1")) != stored);
    }

    void storedValues_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<bool>("matches");
        QTest::newRow("clear value, same") << QVariant(QStringLiteral("Abc")) << "Abc" << true;
        QTest::newRow("clear value, other case")
            << QVariant(QStringLiteral("Abc")) << "abc" << false;
        QTest::newRow("clear value, empty entry") << QVariant(QStringLiteral("Abc")) << "" << false;
        // A null or empty stored value means no password: it matches the empty entry and nothing
        // else.
        QTest::newRow("null, empty entry") << QVariant() << "" << true;
        QTest::newRow("null, some entry") << QVariant() << "x" << false;
        QTest::newRow("empty, empty entry") << QVariant(QString()) << "" << true;
        QTest::newRow("empty, some entry") << QVariant(QStringLiteral("")) << "x" << false;
        // The prefix alone decides that the value is a protected one. If it were compared as clear
        // text, typing the stored text itself would match.
        QTest::newRow("damaged protected value is no clear value")
            << QVariant(QStringLiteral("$argon2id$x")) << "$argon2id$x" << false;
    }
    void storedValues()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, entered);
        QFETCH(bool, matches);
        QCOMPARE(CheckPassword(entered, stored), matches);
    }
};

QTEST_GUILESS_MAIN(TestPasswordHash)
#include "tst_passwordhash.moc"
