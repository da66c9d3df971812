#include "core/CodePage.h"
#include "core/IniFile.h"

#include <QTemporaryDir>
#include <QtTest>

using corv::IniFile;

class TestIniFile : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;

    QString write(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("t.ini"));
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

private slots:
    void readsValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected"); // "<default>" when the default comes back

        const QByteArray base = "; comment=1\r\n[A]\r\nKey=one\r\n  Spaced  =  two words  \r\n"
                                "Empty=\r\n[B]\nKey=b\nKey=second\n[a]\nKey=duplicate section\n";
        QTest::newRow("plain") << base << "A"
                               << "Key"
                               << "one";
        QTest::newRow("section and key in other case") << base << "a"
                                                       << "KEY"
                                                       << "one";
        QTest::newRow("spaces around key and value") << base << "A"
                                                     << "spaced"
                                                     << "two words";
        QTest::newRow("empty value is not the default") << base << "A"
                                                        << "Empty"
                                                        << "";
        QTest::newRow("key of another section") << base << "A"
                                                << "Missing"
                                                << "<default>";
        QTest::newRow("first of two keys") << base << "B"
                                           << "Key"
                                           << "b";
        QTest::newRow("missing section") << base << "C"
                                         << "Key"
                                         << "<default>";
        QTest::newRow("comment line is no key") << base << "A"
                                                << "; comment"
                                                << "<default>";
        QTest::newRow("key before any section") << QByteArray("Key=x\n[A]\nOther=y\n") << "A"
                                                << "Key"
                                                << "<default>";
        QTest::newRow("value with equals sign") << QByteArray("[A]\nKey=a=b\n") << "A"
                                                << "Key"
                                                << "a=b";
        QTest::newRow("cp1251 text")
            << QByteArray("[A]\nKey=") + corv::toCp1251(QStringLiteral("Путь")) << "A"
            << "Key"
            << "Путь";
    }
    void readsValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        const IniFile ini(write(content));
        const QString value = ini.readString(section, key, QStringLiteral("<default>"));
        QCOMPARE(value, expected);
        QCOMPARE(ini.hasKey(section, key), expected != QLatin1String("<default>"));
    }

    void readsIntegersAndBooleans_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("integer");  // default 7
        QTest::addColumn<bool>("boolean"); // default true
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("one") << "1" << 1 << true;
        QTest::newRow("two") << "2" << 2 << true;
        QTest::newRow("negative") << "-3" << -3 << true;
        QTest::newRow("letters") << "abc" << 7 << true;
        QTest::newRow("number with letters") << "12x" << 7 << true;
        QTest::newRow("empty") << "" << 7 << true;
        QTest::newRow("too large") << "99999999999" << 7 << true;
    }
    void readsIntegersAndBooleans()
    {
        QFETCH(QString, value);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        const IniFile ini(write("[S]\nK=" + value.toLatin1() + "\n"));
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 7), integer);
        QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), true), boolean);
    }

    void missingFileGivesDefaults()
    {
        const IniFile ini(m_dir.filePath(QStringLiteral("none.ini")));
        QVERIFY(!ini.isLoaded());
        QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")),
                 QStringLiteral("d"));
        QCOMPARE(ini.readInteger(QStringLiteral("S"), QStringLiteral("K"), 5), 5);
        QCOMPARE(ini.readBool(QStringLiteral("S"), QStringLiteral("K"), false), false);
    }
};

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
