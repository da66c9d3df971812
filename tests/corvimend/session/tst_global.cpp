/*
 * Checks how the settings file turns into the global MyApplicationOptions, where that file is
 * looked for, and how the accounting options are emptied when there is no data module. The reading
 * tests write a file into a temporary directory, call ReadApplicationOptions on it and compare the
 * globals. Those globals outlive each case, so the tests put wrong values into them first;
 * otherwise a reading that sets nothing could pass.
 */
#include "core/CodePage.h"
#include "session/Global.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestGlobal : public QObject
{
    Q_OBJECT
private:
    // Holds every settings file written here and is removed together with the test object.
    QTemporaryDir m_dir;

private slots:
    void readsConnectionSettings_data()
    {
        QTest::addColumn<QString>("content"); // "-": no file
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("local");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("port");
        QTest::addColumn<bool>("hints");

        // The defaults that the other rows fall back on: kind 1, empty names, port 3052 and hints
        // shown.
        QTest::newRow("no file") << "-" << 1 << ""
                                 << ""
                                 << ""
                                 << "3052" << true;
        QTest::newRow("no database section") << "[Misc]\nMS_ShowHintMes=1\n"
                                             << 1 << ""
                                             << ""
                                             << ""
                                             << "3052" << true;
        // A key that is present does not disturb the defaults of the missing ones: the port is
        // still 3052 although no server is named.
        QTest::newRow("only kind 2") << "[Database]\nDB_ConnectKind=2\n"
                                     << 2 << ""
                                     << ""
                                     << ""
                                     << "3052" << true;
        // Lines end in CR LF here, and no CR may stay on a value. The backslashes of the paths are
        // kept as written, not taken as escapes.
        QTest::newRow("all keys")
            << "[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=C:\\Base\\a.fdb\r\n"
               "DB_Server=srv1\r\nDB_ServerDBName=D:\\B\\x.fdb\r\nDB_Port=3050\r\n"
               "[Misc]\r\nMS_ShowHintMes=0\r\n"
            << 1 << "C:\\Base\\a.fdb"
            << "srv1"
            << "D:\\B\\x.fdb"
            << "3050" << false;
        // A number other than 1 and 2 gives 0, not the default 1. The default is for a missing key
        // or one that is no number, as in the row with "два".
        QTest::newRow("kind 7 is neither") << "[Database]\nDB_ConnectKind=7\n"
                                           << 0 << ""
                                           << ""
                                           << ""
                                           << "3052" << true;
        QTest::newRow("kind 0 as written for neither") << "[Database]\nDB_ConnectKind=0\n"
                                                       << 0 << ""
                                                       << ""
                                                       << ""
                                                       << "3052" << true;
        // The text is no number, so the key counts as missing and the default 1 applies.
        QTest::newRow("kind of wrong form reads as 1") << "[Database]\nDB_ConnectKind=два\n"
                                                       << 1 << ""
                                                       << ""
                                                       << ""
                                                       << "3052" << true;
        // A number other than 0 and 1 still turns the hints on. The next row reaches the same
        // result by another way: "abc" is no number, so the default applies.
        QTest::newRow("hints 2 is true") << "[Misc]\nMS_ShowHintMes=2\n"
                                         << 1 << ""
                                         << ""
                                         << ""
                                         << "3052" << true;
        QTest::newRow("hints abc is the default") << "[Misc]\nMS_ShowHintMes=abc\n"
                                                  << 1 << ""
                                                  << ""
                                                  << ""
                                                  << "3052" << true;
        // Section and key names are found in either letter case, while the values keep theirs.
        QTest::newRow("keys in other letter case")
            << "[DATABASE]\ndb_connectkind=2\nDB_SERVER=srv\ndb_serverdbname=/d/x.fdb\n"
               "[misc]\nms_showhintmes=0\n"
            << 2 << ""
            << "srv"
            << "/d/x.fdb"
            << "3052" << false;
        // This content is written in Windows-1251, so the path comes out right only if the reader
        // decodes it as such.
        QTest::newRow("Cyrillic path") << "[Database]\nDB_LocalDBName=C:\\Мастерская\\база.fdb\n"
                                       << 1 << "C:\\Мастерская\\база.fdb"
                                       << ""
                                       << ""
                                       << "3052" << true;
        // Saved as UTF-8 by an editor that marks it so: once read as "Не указано имя базы данных".
        QTest::newRow("byte-order mark")
            << QStringLiteral("\uFEFF[Database]\r\nDB_ConnectKind=1\r\n"
                              "DB_LocalDBName=/базы/мастерская.fdb\r\n")
            << 1 << "/базы/мастерская.fdb"
            << ""
            << ""
            << "3052" << true;
        // Both keys would change the result if the section were ignored: kind 2 and port 1 instead
        // of 1 and 3052.
        QTest::newRow("keys in another section do not count")
            << "[MainForm]\nDB_ConnectKind=2\nDB_Port=1\n"
            << 1 << ""
            << ""
            << ""
            << "3052" << true;
    }
    void readsConnectionSettings()
    {
        QFETCH(QString, content);
        QFETCH(int, kind);
        QFETCH(QString, local);
        QFETCH(QString, server);
        QFETCH(QString, path);
        QFETCH(QString, port);
        QFETCH(bool, hints);

        // All rows share this name, so the file of the row before is removed first. Without that,
        // the row "no file" would read an old one.
        const QString file = m_dir.filePath(QStringLiteral("Corvimend.ini"));
        QFile::remove(file);
        if (content != QLatin1String("-")) {
            // The QFile lives only in this block. Its destructor writes out the buffer and closes
            // the file before the reading below.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The file is in Windows-1251; one with a byte-order mark is UTF-8.
            f.write(content.startsWith(QChar(0xFEFF)) ? content.toUtf8() : corv::toCp1251(content));
        }
        // Values of an earlier reading must not survive.
        MyApplicationOptions.ConnectKind = 2;
        MyApplicationOptions.LocalDBName = QStringLiteral("old");
        MyApplicationOptions.Port = QStringLiteral("old");
        // The opposite of the expected flag, so a reading that leaves the flag alone fails in
        // every row.
        MyApplicationOptions.ShowHintMes = !hints;

        ReadApplicationOptions(file);
        QCOMPARE(MyApplicationOptions.ConnectKind, kind);
        QCOMPARE(MyApplicationOptions.LocalDBName, local);
        QCOMPARE(MyApplicationOptions.Server, server);
        QCOMPARE(MyApplicationOptions.ServerDBName, path);
        QCOMPARE(MyApplicationOptions.Port, port);
        QCOMPARE(MyApplicationOptions.ShowHintMes, hints);
    }

    void unknownKindIsKeptForItsMessage()
    {
        const QString file = m_dir.filePath(QStringLiteral("kind99.ini"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Database]\r\nDB_ConnectKind=99\r\nDB_LocalDBName=/b/a.fdb\r\n");
        // Closed by hand because f lives to the end of the test, and the bytes must be in the file
        // before it is read.
        f.close();
        ReadApplicationOptions(file);
        // The kind in use becomes 0 as for any unknown number, while the number found in the file
        // stays available beside it.
        QCOMPARE(MyApplicationOptions.ConnectKind, 0);
        QCOMPARE(MyApplicationOptions.StoredConnectKind, 99);
    }

    void settingsFileLiesBesideTheProgram()
    {
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        // completeBaseName drops only the last suffix, so a program named a.b.exe would have
        // a.b.ini.
        QCOMPARE(SettingsFilePath(),
                 exe.absolutePath() + QLatin1Char('/') + exe.completeBaseName() + ".ini");
    }

    void updateVariablesWithoutDataGivesEmptyValues()
    {
        // Set to something other than empty, so the test shows that UpdateVariables overwrites the
        // values and does not merely skip them.
        MyUchetOptions.NameOrg = QStringLiteral("x");
        MyUchetOptions.AutoSklad = true;
        MyUchetOptions.DVDelta = 3;
        UpdateVariables(); // no data module in this program
        QCOMPARE(MyUchetOptions.NameOrg, QString());
        QCOMPARE(MyUchetOptions.AutoSklad, false);
        QCOMPARE(MyUchetOptions.DVDelta, 0);
    }
};

QTEST_GUILESS_MAIN(TestGlobal)
#include "tst_global.moc"
