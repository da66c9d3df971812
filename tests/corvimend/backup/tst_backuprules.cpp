/*
 * Checks the backup rules as plain functions, without windows or a database. The current time is
 * passed in as an argument, so the expected names and due dates do not depend on the day of the
 * run. Three of the tests are tables of inputs and results, and settingsFile alone touches the
 * disk, in a temporary folder.
 */
#include "backup/BackupRules.h"

#include <QTemporaryDir>
#include <QtTest>

/** Where a backup goes by default, when the reminder is due, how a failure is split. */
class tst_BackupRules : public QObject
{
    Q_OBJECT
private slots:
    void defaultBackupPath_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("expected");
        // With no folder or prefix set, the name is built from the database: /data/shop.fdb at
        // 09:05:07 gives shop_2027-01-03_09-05.fbk in /data. The seconds are dropped.
        QTest::newRow("beside a local database") << QString() << QString() << "/data/shop.fdb"
                                                 << "/data/shop_2027-01-03_09-05.fbk";
        // The path after the server's name belongs to another machine, so the folder is taken from
        // the settings file, /home/u/.config, and only the base name "shop" comes from the
        // database.
        QTest::newRow("a server's database: beside the settings")
            << QString() << QString() << "srv/3050:/var/db/shop.fdb"
            << "/home/u/.config/shop_2027-01-03_09-05.fbk";
        QTest::newRow("the folder and prefix of the settings")
            << "/backup"
            << "мастерская"
            << "/data/shop.fdb"
            << "/backup/мастерская_2027-01-03_09-05.fbk";
        // Both "/" and ":" turn into "_", so a/b:c becomes a_b_c and the file stays directly in
        // /backup.
        QTest::newRow("a prefix that names a folder is flattened")
            << "/backup"
            << "a/b:c"
            << "/data/shop.fdb"
            << "/backup/a_b_c_2027-01-03_09-05.fbk";
    }

    void defaultBackupPath()
    {
        QFETCH(QString, folder);
        QFETCH(QString, prefix);
        QFETCH(QString, database);
        QFETCH(QString, expected);
        backup::Settings s;
        s.folder = folder;
        s.prefix = prefix;
        QCOMPARE(backup::DefaultBackupPath(s, database,
                                           QStringLiteral("/home/u/.config/Corvimend.ini"),
                                           QDateTime(QDate(2027, 1, 3), QTime(9, 5, 7))),
                 expected);
    }

    void reminder_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("ageDays"); // -1: never made
        QTest::addColumn<bool>("due");
        QTest::newRow("never made") << 7 << -1 << true;
        QTest::newRow("8 days old") << 7 << 8 << true;
        // The limit itself is not yet due: with 7 days set, an age of 7 gives no reminder and an
        // age of 8 does.
        QTest::newRow("7 days old") << 7 << 7 << false;
        QTest::newRow("yesterday") << 7 << 1 << false;
        QTest::newRow("2 days, reminded after 1") << 1 << 2 << true;
        // Zero days switches the reminder off, even where no backup was ever made.
        QTest::newRow("reminder off") << 0 << -1 << false;
    }

    void reminder()
    {
        QFETCH(int, days);
        QFETCH(int, ageDays);
        QFETCH(bool, due);
        const QDateTime now(QDate(2027, 1, 20), QTime(10, 0));
        backup::Settings s;
        s.reminderDays = days;
        // For -1 the time keeps its default, an invalid QDateTime, which stands for "never made".
        if (ageDays >= 0)
            s.last = now.addDays(-ageDays);
        const QString text = backup::ReminderText(s, now);
        // An empty text is the answer "not due"; there is no separate flag.
        QCOMPARE(!text.isEmpty(), due);
        if (due)
            QVERIFY(text.endsWith(QStringLiteral("Сделать резервную копию сейчас?")));
    }

    /** The settings survive a round trip through the file. */
    void settingsFile()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Corvimend.ini"));
        // The file does not exist yet, so these are the defaults: 7 days and no last backup.
        QCOMPARE(backup::ReadSettings(ini).reminderDays, 7);
        QVERIFY(!backup::ReadSettings(ini).last.isValid());
        const QDateTime when(QDate(2027, 1, 3), QTime(21, 0, 5));
        // Takes the path of the backup file but stores its folder, which then becomes the default
        // for the next one. The folder is never created here, and its Cyrillic name has to survive
        // the file's encoding.
        backup::RecordBackup(ini, dir.filePath(QStringLiteral("копии/a.fbk")), when);
        const backup::Settings s = backup::ReadSettings(ini);
        QCOMPARE(s.last, when);
        QCOMPARE(s.folder, dir.filePath(QStringLiteral("копии")));
    }

    void split_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("details");
        // The cut comes before the first line of the engine's text. The two Russian lines keep the
        // break between them, while the break at the cut belongs to neither part.
        QTest::newRow("the engine's text goes to the details")
            << "Не удалось сделать резервную копию базы данных a.fdb.\nНа диске нет места: /b.\n"
               "Database Server Error: I/O error during \"write\" operation\nNo space left"
            << "Не удалось сделать резервную копию базы данных a.fdb.\nНа диске нет места: /b."
            << "Database Server Error: I/O error during \"write\" operation\nNo space left";
        QTest::newRow("only Russian") << "Папка /x не существует."
                                      << "Папка /x не существует." << QString();
        // With no Russian line to put first, the whole message becomes the headline, so the
        // headline is not left empty.
        QTest::newRow("only the engine's") << "unavailable database"
                                           << "unavailable database" << QString();
    }

    void split()
    {
        QFETCH(QString, message);
        QFETCH(QString, headline);
        QFETCH(QString, details);
        const backup::SplitMessage parts = backup::Split(message);
        QCOMPARE(parts.headline, headline);
        QCOMPARE(parts.details, details);
    }
};

// A QCoreApplication is enough here, so the test runs without a display.
QTEST_GUILESS_MAIN(tst_BackupRules)
#include "tst_backuprules.moc"
