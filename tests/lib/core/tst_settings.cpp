/*
 * Checks that program settings survive the trip through an INI file: database keys, the hint flag,
 * the main window placement and the converter's own view of the same file. A test writes a small
 * text in the cp1251 encoding into a temporary directory, then compares what the readers return or
 * the exact bytes left on disk. Corvimend and the converter share the [Database] section, so
 * several tests check that a write through one set of functions leaves the other's keys as they
 * were. Missing or malformed values are expected to give defaults, not errors.
 */
#include "core/CodePage.h"
#include "core/IniFile.h"
#include "core/Settings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace corv;

// The placement is used as a test data column, so QVariant has to know the type. The macro
// specialises a Qt template and therefore stands at global scope, outside namespace corv.
Q_DECLARE_METATYPE(corv::WindowPlacement)

namespace corv {
// Shown when a comparison fails.
char *toString(const WindowPlacement &p)
{
    // QtTest finds this overload through the argument's namespace and frees the result with
    // delete[]. The copy is needed because the temporary byte array dies at the end of the
    // statement.
    return qstrdup(QStringLiteral("{%1, %2, %3, %4, %5}")
                       .arg(p.left)
                       .arg(p.top)
                       .arg(p.width)
                       .arg(p.height)
                       .arg(p.maximized ? "maximized" : "normal")
                       .toUtf8()
                       .constData());
}
} // namespace corv

class TestSettings : public QObject
{
    Q_OBJECT
private:
    // Removed with its contents when the test object is destroyed. Each test that writes uses a
    // file name of its own, so the tests do not depend on their order.
    QTemporaryDir m_dir;

    // Rows of one data-driven test reuse the same name, so the old text is truncated. The file is
    // opened without text mode, which keeps the \r\n pairs as given, and is closed on return
    // before a reader opens it. A failed open aborts the run, because the readers would otherwise
    // answer with defaults and some tests would pass for the wrong reason.
    QString write(const QString &name, const QString &text)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(toCp1251(text));
        return path;
    }

    // A file that cannot be opened gives an empty array, so the comparison in the calling test
    // fails.
    static QByteArray bytesOf(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private slots:
    void locations_data()
    {
        QTest::addColumn<QString>("executable");
        QTest::addColumn<QString>("corvimend");
        QTest::addColumn<QString>("converter");
        QTest::newRow("Windows name") << "/opt/cm/Corvimend.exe"
                                      << "/opt/cm/Corvimend.ini"
                                      << "/opt/cm/Corvimend.ini";
        QTest::newRow("no extension") << "/opt/cm/Corvimend"
                                      << "/opt/cm/Corvimend.ini"
                                      << "/opt/cm/Corvimend.ini";
        // Here the two paths part: Corvimend's file follows the name of the executable, while the
        // converter takes just the directory and looks for the fixed name Corvimend.ini.
        QTest::newRow("renamed program") << "/usr/local/bin/Basemover2"
                                         << "/usr/local/bin/Basemover2.ini"
                                         << "/usr/local/bin/Corvimend.ini";
        // Only the last suffix is replaced: "corvimend.v2.bin" loses ".bin" and keeps ".v2".
        QTest::newRow("dots in the name") << "/opt/cm/corvimend.v2.bin"
                                          << "/opt/cm/corvimend.v2.ini"
                                          << "/opt/cm/Corvimend.ini";
    }
    void locations()
    {
        QFETCH(QString, executable);
        QFETCH(QString, corvimend);
        QFETCH(QString, converter);
        QCOMPARE(corvimendSettingsPath(executable), corvimend);
        QCOMPARE(converterSettingsPath(executable), converter);
    }

    void missingFileSectionOrKeyGivesDefaults_data()
    {
        QTest::addColumn<QString>("text"); // "-": no file
        QTest::newRow("no file") << "-";
        QTest::newRow("empty file") << "";
        // Known keys under a foreign section must not be picked up: neither port 1 nor left edge 5
        // may show in the results.
        QTest::newRow("other sections only") << "[Other]\r\nDB_Port=1\r\nLeft=5\r\n";
        QTest::newRow("sections without keys") << "[Database]\r\n[Misc]\r\n[MainForm]\r\n";
    }
    void missingFileSectionOrKeyGivesDefaults()
    {
        QFETCH(QString, text);
        const QString path = m_dir.filePath(QStringLiteral("defaults.ini"));
        // Makes "-" mean an absent file whatever an earlier row left behind.
        QFile::remove(path);
        if (text != QLatin1String("-"))
            write(QStringLiteral("defaults.ini"), text);
        // Comparing with a default-constructed struct shows that the two agree, but not on what.
        // The literal checks below pin the values themselves.
        QCOMPARE(readDatabaseSettings(path), DatabaseSettings());
        QCOMPARE(readDatabaseSettings(path).connectKind, 1);
        QCOMPARE(readDatabaseSettings(path).port, QStringLiteral("3052"));
        QCOMPARE(readShowHintMes(path), true);
        // The outer parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(readMainFormPlacement(path), (WindowPlacement{100, 100, 600, 400, false}));
        QCOMPARE(readConverterSettings(path), ConverterSettings());
        QCOMPARE(readConverterSettings(path).konnectKind, 1);
    }

    // The keys exist but hold unusable text. A number must be whole and clean: "10px" is not read
    // as 10, "1e3" not as 1000 and "2.0" not as 2. Width=800 is the one good value and shows that
    // bad neighbours do not spoil it.
    void wrongFormsGiveDefaults()
    {
        const QString path = write(QStringLiteral("wrong.ini"),
                                   QStringLiteral("[Database]\r\nDB_ConnectKind=один\r\n"
                                                  "DB_KonnectKind=2.0\r\n[Misc]\r\n"
                                                  "MS_ShowHintMes=да\r\n[MainForm]\r\n"
                                                  "Left=10px\r\nTop=\r\nWidth=800\r\n"
                                                  "Height=1e3\r\nWindowState=2\r\n"));
        QCOMPARE(readDatabaseSettings(path).connectKind, 1);
        QCOMPARE(readConverterSettings(path).konnectKind, 1);
        QCOMPARE(readShowHintMes(path), true);
        QCOMPARE(readMainFormPlacement(path), (WindowPlacement{100, 100, 800, 400, false}));
    }

    void readsPlacement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<WindowPlacement>("expected");
        QTest::newRow("maximized") << "[MainForm]\r\nLeft=-4\r\nTop=20\r\nWidth=1024\r\n"
                                      "Height=700\r\nWindowState=wsMaximized\r\n"
                                   << WindowPlacement{-4, 20, 1024, 700, true};
        // Keys and section names ignore letter case, as the last row shows, but the value of
        // WindowState does not.
        QTest::newRow("lower-case m is normal") << "[MainForm]\r\nWindowState=wsmaximized\r\n"
                                                << WindowPlacement{100, 100, 600, 400, false};
        QTest::newRow("minimized reads as normal") << "[MainForm]\r\nWindowState=wsMinimized\r\n"
                                                   << WindowPlacement{100, 100, 600, 400, false};
        QTest::newRow("keys in other letter case")
            << "[mainform]\r\nLEFT=1\r\ntop=2\r\nwidth=3\r\nHEIGHT=4\r\nwindowstate=wsMaximized\r\n"
            << WindowPlacement{1, 2, 3, 4, true};
    }
    void readsPlacement()
    {
        QFETCH(QString, text);
        QFETCH(WindowPlacement, expected);
        QCOMPARE(readMainFormPlacement(write(QStringLiteral("place.ini"), text)), expected);
    }

    void writesPlacement()
    {
        const QString path = write(QStringLiteral("wplace.ini"),
                                   QStringLiteral("[Database]\r\nDB_ConnectKind=2\r\n"));
        // The file has no [MainForm] yet, so the section is added at the end after a blank line,
        // and the bytes before it stay untouched.
        writeMainFormPlacement(path, {12, 34, 800, 500, true});
        QCOMPARE(bytesOf(path), QByteArray("[Database]\r\nDB_ConnectKind=2\r\n\r\n[MainForm]\r\n"
                                           "Left=12\r\nTop=34\r\nWidth=800\r\nHeight=500\r\n"
                                           "WindowState=wsMaximized\r\n"));
        // The second write has to win over the first. Top=0 must come back as 0 and not be taken
        // for a missing value, which would give 100.
        writeMainFormPlacement(path, {-8, 0, 600, 400, false});
        QCOMPARE(readMainFormPlacement(path), (WindowPlacement{-8, 0, 600, 400, false}));
        QVERIFY(bytesOf(path).contains("WindowState=wsNormal\r\n"));
    }

    void databaseSettingsRoundTripKeepsTheConverterKeys()
    {
        const QString path =
            write(QStringLiteral("db.ini"),
                  QStringLiteral("; written by hand\r\n[Database]\r\nDB_KonnectKind=3\r\n"
                                 "DB_RemoteLogin=admin\r\nDB_RemotePassword=A1B2\r\n"
                                 "DB_IntServer=remote.example\r\n[MainForm]\r\nLeft=5\r\n"));
        // The port is left at its default on purpose; the check for DB_Port=3052 below relies on
        // it.
        DatabaseSettings s;
        s.connectKind = 2;
        // Cyrillic in the path checks the code page conversion in both directions.
        s.localDBName = QStringLiteral("C:\\Мастерская\\база.fdb");
        s.server = QStringLiteral("srv1");
        s.serverDBName = QStringLiteral("D:\\Base\\a.fdb");
        writeDatabaseSettings(path, s);
        QCOMPARE(readDatabaseSettings(path), s);
        writeShowHintMes(path, false);
        QCOMPARE(readShowHintMes(path), false);
        QVERIFY(bytesOf(path).contains("[Misc]\r\nMS_ShowHintMes=0\r\n"));
        // The port the user never saw is written as read.
        QVERIFY(bytesOf(path).contains("DB_Port=3052\r\n"));

        const IniFile f(path);
        QVERIFY(f.lines().startsWith(QStringLiteral("; written by hand")));
        QCOMPARE(f.readInteger(QStringLiteral("MainForm"), QStringLiteral("Left"), 0), 5);
        // The kind, login, password and internal server were in the file from the start and must
        // have survived the write. The last three values are shared keys, so the converter sees
        // what was just written for Corvimend.
        const ConverterSettings c = readConverterSettings(path);
        QCOMPARE(c.konnectKind, 3);
        QCOMPARE(c.remoteLogin, QStringLiteral("admin"));
        QCOMPARE(c.remotePassword, QStringLiteral("A1B2"));
        QCOMPARE(c.intServer, QStringLiteral("remote.example"));
        QCOMPARE(c.localDBName, s.localDBName);
        QCOMPARE(c.server, QStringLiteral("srv1"));
        QCOMPARE(c.serverDBName, s.serverDBName);
    }

    // The key names differ by one letter, DB_ConnectKind and DB_KonnectKind. When one is missing
    // its reader gives the default 1 and does not fall back on the other key.
    void theTwoKindKeysAreReadIndependently_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("corvimendKind");
        QTest::addColumn<int>("converterKind");
        QTest::newRow("written by Corvimend alone") << "[Database]\r\nDB_ConnectKind=2\r\n"
                                                    << 2 << 1;
        QTest::newRow("only the converter's key") << "[Database]\r\nDB_KonnectKind=3\r\n" << 1 << 3;
        // Zero is a stored value like the others and must not turn into the default 1.
        QTest::newRow("both, different") << "[Database]\r\nDB_KonnectKind=2\r\nDB_ConnectKind=0\r\n"
                                         << 0 << 2;
    }
    void theTwoKindKeysAreReadIndependently()
    {
        QFETCH(QString, text);
        QFETCH(int, corvimendKind);
        QFETCH(int, converterKind);
        const QString path = write(QStringLiteral("kinds.ini"), text);
        QCOMPARE(readDatabaseSettings(path).connectKind, corvimendKind);
        QCOMPARE(readConverterSettings(path).konnectKind, converterKind);
        // Corvimend writing its own kind never touches the converter's.
        DatabaseSettings s = readDatabaseSettings(path);
        s.connectKind = 1;
        writeDatabaseSettings(path, s);
        QCOMPARE(readConverterSettings(path).konnectKind, converterKind);
        // The write may neither add nor remove the converter's key. In the first row the key is
        // absent and reads as 1; had the write added it with the value 1, the comparison above
        // would still pass and only this one would fail.
        QCOMPARE(IniFile(path).hasKey(QStringLiteral("Database"), QStringLiteral("DB_KonnectKind")),
                 text.contains(QLatin1String("DB_KonnectKind")));
    }

    // Spaces around a value are trimmed, while the password itself is handed over as it stands in
    // the file, mixed letter case included.
    void converterPasswordsComeAsStored()
    {
        const QString path = write(QStringLiteral("pw.ini"),
                                   QStringLiteral("[Database]\r\nDB_RemotePassword= 0F1e2 \r\n"
                                                  "DB_IntRemotePassword=ABC\r\n"
                                                  "DB_IntServerDBName=/var/db/x.fdb\r\n"
                                                  "DB_IntRemoteLogin=Иван\r\n"));
        const ConverterSettings c = readConverterSettings(path);
        QCOMPARE(c.remotePassword, QStringLiteral("0F1e2"));
        QCOMPARE(c.intRemotePassword, QStringLiteral("ABC"));
        QCOMPARE(c.intServerDBName, QStringLiteral("/var/db/x.fdb"));
        QCOMPARE(c.intRemoteLogin, QStringLiteral("Иван"));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
