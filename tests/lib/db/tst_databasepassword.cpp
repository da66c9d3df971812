/*
 * Checks the database password lookup against a throwaway config folder. Before each data row,
 * init() resets the environment and deletes the config file, then lookupOrder() sets up only the
 * sources that row names and compares the result. The rows rank the environment variable above the
 * file, and the file above the default.
 */
#include "db/DatabasePassword.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using corv::db::databasePassword;
using corv::db::databasePasswordFilePath;

/** Where both programs find the password, and in which order. */
class TestDatabasePassword : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_home;

    void writeConf(const QByteArray &content)
    {
        QDir().mkpath(m_home.filePath(QStringLiteral("Corvimend")));
        QFile f(m_home.filePath(QStringLiteral("Corvimend/database.conf")));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    // Qt Test runs this before every test function and every data row, so no file or variable
    // leaks into the next case.
    void init()
    {
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
        qunsetenv("CORVIMEND_DB_PASSWORD");
        QFile::remove(m_home.filePath(QStringLiteral("Corvimend/database.conf")));
    }

    void fileLiesInTheUsersConfigFolder()
    {
        QCOMPARE(databasePasswordFilePath(),
                 m_home.filePath(QStringLiteral("Corvimend/database.conf")));
    }

    void lookupOrder_data()
    {
        QTest::addColumn<QByteArray>("conf"); // empty: no file
        QTest::addColumn<QByteArray>("env");  // "-": not set
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing: factory default") << QByteArray() << QByteArray("-") << "masterkey";
        QTest::newRow("file") << QByteArray("[Database]\nPassword=s3cret\n") << QByteArray("-")
                              << "s3cret";
        // QSettings would read an unquoted a,b in an INI file as a list; the password must come
        // back whole.
        QTest::newRow("comma in the value")
            << QByteArray("[Database]\nPassword=a,b\n") << QByteArray("-") << "a,b";
        QTest::newRow("file without the key")
            << QByteArray("[Other]\nPassword=x\n") << QByteArray("-") << "masterkey";
        QTest::newRow("environment wins over file")
            << QByteArray("[Database]\nPassword=s3cret\n") << QByteArray("fromenv") << "fromenv";
        // A variable that is set but empty still counts: the result is an empty password, not
        // masterkey.
        QTest::newRow("environment set empty") << QByteArray() << QByteArray("") << "";
    }
    void lookupOrder()
    {
        QFETCH(QByteArray, conf);
        QFETCH(QByteArray, env);
        QFETCH(QString, expected);
        if (!conf.isEmpty())
            writeConf(conf);
        // The "-" marker is needed because an empty value is itself a case under test.
        if (env != "-")
            qputenv("CORVIMEND_DB_PASSWORD", env);
        QCOMPARE(databasePassword(), expected);
    }
};

QTEST_GUILESS_MAIN(TestDatabasePassword)
#include "tst_databasepassword.moc"
