/*
 * Checks how the program opens its database at the start of a session and what it tells the user
 * when that fails. Most tests copy a template database, put the path into the global
 * MyApplicationOptions, build a TDM and a TfrmConnectDB on the stack and call ConnDB(). The
 * outcome is then read from GL, from dm.xConnection and from the message boxes that the recorder
 * collected. The period and organisation tests go one step further and call LoadSessionData()
 * after ConnDB(). Because the options and GL are global, init() resets them before each test and
 * each data row.
 */
#include "SessionTestDb.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "support/SessionReset.h"
#include "ui/MessageBox.h"

#include <QtTest>

namespace {

// Expected text for a database older than the program. %1 takes the version name as stored, such
// as CM_1.1.5, while 1.1.6 is written out, so these texts must change together with the program's
// version.
const QString LowerText = QStringLiteral(
    "Ошибка при подключении к базе данных.\rВерсия базы данных ниже версии программы.\r\r"
    "Версия базы данных: %1\rВерсия программы: 1.1.6\r\r"
    "Для преобразования базы данных воспользуйтесь программой \"Конвертор базы данных\".\r"
    "Запустить ее можно через Пуск->Все программы->Корвименд->Конвертор базы данных.");
// Expected text for a database newer than the program; it sends the user to the installer and not
// to the converter.
const QString HigherText = QStringLiteral(
    "Ошибка при подключении к базе данных.\rВерсия программы ниже версии базы данных.\r\r"
    "Версия базы данных: %1\rВерсия программы: 1.1.6\r\r"
    "Необходимо обновить программу.\rВоспользуйтесь инсталлятором программы нужной версии.\r");

} // namespace

class TestConnectDB : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

private:
    // Made once in initTestCase() and then only copied from, so what a test does to its own copy
    // does not reach the next one.
    TemplateDatabase m_db;
    // Runs on through all tests and data rows without being reset, which keeps the names of the
    // copies unique: case1.fdb, case2.fdb and so on.
    int m_case = 0;

    QString freshDatabase() { return m_db.copy(QStringLiteral("case%1.fdb").arg(++m_case)); }

    // Selects kind 1, the local file, and must be called before ConnDB(). StoredConnectKind is
    // left as it was.
    void useLocal(const QString &path)
    {
        MyApplicationOptions.ConnectKind = 1;
        MyApplicationOptions.LocalDBName = path;
    }

    // Makes a copy claim another version by replacing the procedure that reports it. The name goes
    // into the SQL unescaped and into a VARCHAR(20), so it must hold no quote and at most 20
    // characters.
    static void setVersion(const QString &path, const QString &name)
    {
        // SUSPEND hands the row to the caller; without it a SELECT from the procedure would return
        // nothing.
        execSql(path, {QStringLiteral("CREATE OR ALTER PROCEDURE P_VERSION RETURNS "
                                      "(VER_NAME VARCHAR(20)) AS BEGIN VER_NAME = '%1'; "
                                      "SUSPEND; END")
                           .arg(name)});
    }

private slots:
    // Qt runs this once before the tests; if the template cannot be made, the tests are not run,
    // as they have nothing to copy.
    void initTestCase() { QVERIFY(m_db.create()); }

    void init()
    {
        // The tests expect exactly one box or none, so boxes left from the previous row would
        // spoil the count.
        m_rec.boxes.clear();
        m_rec.recordErrors = false;
        m_rec.install();
        resetSession();
    }
    // Qt calls this after a failed test too, so the recorder does not stay installed past its
    // test.
    void cleanup() { m_rec.uninstall(); }

    // Kind 1 gives the bare local path, kind 2 gives server/port:path, and a kind that is neither
    // gives an empty string. The port is written out even when it is the default one.
    void databaseName_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("port");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local") << 1 << "3052"
                               << "C:\\Base\\a.fdb";
        QTest::newRow("network, default port") << 2 << "3052"
                                               << "srv/3052:D:\\B\\x.fdb";
        QTest::newRow("network, other port") << 2 << "3050"
                                             << "srv/3050:D:\\B\\x.fdb";
        QTest::newRow("neither") << 0 << "3052"
                                 << "";
    }
    void databaseName()
    {
        QFETCH(int, kind);
        QFETCH(QString, port);
        QFETCH(QString, expected);
        // A local options object keeps the global one out of this test. Both the local and the
        // server name are filled in, so a name built from the wrong set of fields shows up in the
        // result.
        TMyApplicationOptions o;
        o.ConnectKind = kind;
        o.LocalDBName = QStringLiteral("C:\\Base\\a.fdb");
        o.Server = QStringLiteral("srv");
        o.ServerDBName = QStringLiteral("D:\\B\\x.fdb");
        o.Port = port;
        QCOMPARE(BuildDatabaseName(o), expected);
    }

    void connectsToDatabaseOfProgramVersion()
    {
        TDM dm;
        TfrmConnectDB frm;
        useLocal(freshDatabase());
        // The embedded engine ignores the password, but it must come from the setting.
        qputenv("CORVIMEND_DB_PASSWORD", "probe");
        frm.ConnDB();
        // Removed before the first check, because a failing QCOMPARE returns from the function and
        // would leave the variable set for the tests that follow.
        qunsetenv("CORVIMEND_DB_PASSWORD");
        QCOMPARE(dm.xConnection.params().password, QStringLiteral("probe"));
        // A good connection is silent: no box at all, not even an informing one.
        QVERIFY(m_rec.boxes.isEmpty());
        QVERIFY(GL.Connected);
        QVERIFY(dm.xConnection.isOpen());
        QCOMPARE(dm.xConnection.params().user, QStringLiteral("SYSDBA"));
        QCOMPARE(dm.xConnection.params().charset, QStringLiteral("WIN1251"));
        QCOMPARE(dm.xConnection.params().dialect, 3);
    }

    // The flags differ with the direction: 48 for a database that is behind the program, 64 for
    // one that is ahead of it.
    void refusesOtherVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::newRow("older") << "CM_1.1.5" << LowerText.arg(QStringLiteral("CM_1.1.5")) << 48;
        // A version with a letter at its end must be understood as well: CM_1.0.0A counts as older
        // than 1.1.6, and the text shows it with its letter.
        QTest::newRow("base with A")
            << "CM_1.0.0A" << LowerText.arg(QStringLiteral("CM_1.0.0A")) << 48;
        QTest::newRow("newer") << "CM_1.1.7" << HigherText.arg(QStringLiteral("CM_1.1.7")) << 64;
    }
    void refusesOtherVersions()
    {
        QFETCH(QString, version);
        QFETCH(QString, text);
        QFETCH(int, flags);
        const QString path = freshDatabase();
        // The version is replaced before the program connects, since ConnDB() reads it as part of
        // connecting.
        setVersion(path, version);
        TDM dm;
        TfrmConnectDB frm;
        useLocal(path);
        frm.ConnDB();
        // This check must stay ahead of the boxes[0] lines: when it fails the function returns,
        // and an empty list is not indexed.
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].title, QStringLiteral("TL-MARVO"));
        QCOMPARE(m_rec.boxes[0].text, text);
        QCOMPARE(m_rec.boxes[0].flags, flags);
        // The file itself opens without trouble here, so a refusal has to close the connection
        // again and not just leave GL.Connected false.
        QVERIFY(!GL.Connected);
        QVERIFY(!dm.xConnection.isOpen());
    }

    // Rows whose name or kind is already wrong, so no copy of the template is needed.
    void reportsAFailedOpen_data()
    {
        QTest::addColumn<int>("kind");
        // The kind as it stands in the settings file, held apart from the kind in use. With kind 0
        // and stored 99 the message must quote DB_ConnectKind=99, the value the user can find in
        // the file.
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message"); // the text after "Сообщение: "
        QTest::newRow("no database section: empty local name") << 1 << 1 << ""
                                                               << "Не указано имя базы данных.";
        QTest::newRow("neither kind chosen")
            << 0 << 0 << ""
            << "Неизвестный вид подключения к базе данных: DB_ConnectKind=0 в файле настроек. "
               "Допустимы 1 (локальный файл базы данных) и 2 (база данных на сервере).\r\n"
               "Выберите вид подключения в настройках программы.";
        QTest::newRow("unknown kind 99")
            << 0 << 99 << ""
            << "Неизвестный вид подключения к базе данных: DB_ConnectKind=99 в файле настроек. "
               "Допустимы 1 (локальный файл базы данных) и 2 (база данных на сервере).\r\n"
               "Выберите вид подключения в настройках программы.";
        // 65 536 more bytes once wrapped the 16-bit length around to the bare "d.fdb".
        QTest::newRow("path too long")
            << 1 << 1 << m_db.dirPath(QStringLiteral("d.fdb")) + QString(65536, u'a')
            << "Слишком длинное имя базы данных";
    }
    void reportsAFailedOpen()
    {
        QFETCH(int, kind);
        QFETCH(int, stored);
        QFETCH(QString, name);
        QFETCH(QString, message);
        TDM dm;
        TfrmConnectDB frm;
        MyApplicationOptions.ConnectKind = kind;
        MyApplicationOptions.StoredConnectKind = stored;
        MyApplicationOptions.LocalDBName = name;
        frm.ConnDB();
        QCOMPARE(m_rec.boxes.size(), 1);
        QCOMPARE(m_rec.boxes[0].title, QStringLiteral("TL-MARVO"));
        QCOMPARE(m_rec.boxes[0].flags, 16);
        // The name is joined with + and takes its place even when empty, so those rows expect two
        // spaces in a row after "данных". Only the start of the box is compared, because more text
        // may follow the message.
        const QString head = QStringLiteral("При подключении к базе данных ") + name +
                             QStringLiteral(" произошла ошибка.\r\n\r\nОшибка: DatabaseError\r\n"
                                            "Сообщение: ");
        // The output is cut to 500 characters, as the row with the long path would otherwise print
        // more than 65 536 of them.
        QVERIFY2(m_rec.boxes[0].text.startsWith(head + message),
                 qPrintable(m_rec.boxes[0].text.left(500)));
        QVERIFY(!GL.Connected);
        QVERIFY(!dm.xConnection.isOpen());
        // This is the file that the wrapped name would have pointed to; it must not exist after
        // any of the rows.
        QVERIFY(!QFile::exists(m_db.dirPath(QStringLiteral("d.fdb"))));
    }

    // The first column is a keyword that tells the test how to spoil the file or the address. %1
    // in the headline takes the resulting path, or server/port:path for the server row.
    void commonFailuresHaveRussianHeadlines_data()
    {
        QTest::addColumn<QString>("file");     // what the path names, made by the test
        QTest::addColumn<QString>("headline"); // the box's first line
        QTest::newRow("file not found") << "missing"
                                        << "Файл базы данных не найден: %1.";
        QTest::newRow("not a database") << "text"
                                        << "Файл %1 не является базой данных.";
        QTest::newRow("damaged (cut short)")
            << "cut"
            << "Файл базы данных %1 повреждён или создан несовместимой версией Firebird.";
        QTest::newRow("server unreachable") << "server"
                                            << "Сервер базы данных недоступен: %1.";
        QTest::newRow("in use by another program") << "in use"
                                                   << "База данных %1 занята другой программой.";
    }
    void commonFailuresHaveRussianHeadlines()
    {
        QFETCH(QString, file);
        QFETCH(QString, headline);
        MyApplicationOptions.ConnectKind = 1;
        // Nothing creates this file, so the "missing" row, which has no branch below, goes on with
        // it as it is.
        QString path = m_db.dirPath(QStringLiteral("нет такой.fdb"));
        if (file == QLatin1String("text")) {
            path = m_db.dirPath(QStringLiteral("записка.fdb"));
            // f lives in this block only, so its buffered text is written out and the file closed
            // before ConnDB() opens it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Text of a few pages: the engine reads its header and finds no database there.
            for (int i = 0; i < 4000; ++i)
                f.write("Это не база данных, а записка мастера.\n");
        } else if (file == QLatin1String("cut")) {
            path = freshDatabase();
            QFile f(path);
            // The first half keeps the header, so the file still looks like a database, but the
            // pages behind the cut are gone.
            QVERIFY(f.resize(f.size() / 2));
        } else if (file == QLatin1String("server")) {
            // A port nobody listens on.
            MyApplicationOptions.ConnectKind = 2;
            MyApplicationOptions.Server = QStringLiteral("127.0.0.1");
            MyApplicationOptions.Port = QStringLiteral("1");
            MyApplicationOptions.ServerDBName = QStringLiteral("/нет/базы.fdb");
            path = BuildDatabaseName(MyApplicationOptions);
        }
        // Another program (isql) holds the file open through an engine of its own.
        QProcess holder;
        // The process is started for this row alone. Without isql the row is skipped and the
        // others still run.
        if (file == QLatin1String("in use")) {
            if (!QFileInfo(QStringLiteral("/usr/bin/isql-fb")).isExecutable())
                QSKIP("isql-fb (package firebird3.0-utils) is not installed.");
            path = freshDatabase();
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            // With a lock directory of its own, isql does not share lock files with the engine in
            // this test, so the two cannot agree to use the file together.
            env.insert(QStringLiteral("FIREBIRD_LOCK"), m_db.dirPath(QStringLiteral("other-lock")));
            holder.setProcessEnvironment(env);
            // isql's error may arrive on the error channel; merged, it can be read with readAll().
            holder.setProcessChannelMode(QProcess::MergedChannels);
            holder.start(
                QStringLiteral("/usr/bin/isql-fb"),
                {QStringLiteral("-q"), QStringLiteral("-user"), QStringLiteral("SYSDBA"), path});
            QVERIFY(holder.waitForStarted());
            // Its standard output is buffered; an error goes out at once, once it is attached.
            holder.write("SELECT * FROM NO_SUCH_TABLE;\n");
            // Collects the output over several reads, since the error text may come in pieces. The
            // wait ends when the table's name appears, which shows that isql is attached, or when
            // isql has quit, which makes further waiting pointless.
            QByteArray said;
            QTRY_VERIFY_WITH_TIMEOUT((said += holder.readAll()).contains("NO_SUCH_TABLE") ||
                                         holder.state() == QProcess::NotRunning,
                                     30000);
            // Tells the two ends of the wait apart: an isql that has quit holds no file, and the
            // row would prove nothing.
            QCOMPARE(holder.state(), QProcess::Running);
        }
        // Runs on every way out from here on, failed checks included. Closing the input lets isql
        // end by itself; it is killed after ten seconds if it does not. In the other rows no
        // process was started and nothing happens.
        auto stopHolder = qScopeGuard([&holder] {
            if (holder.state() != QProcess::NotRunning) {
                holder.closeWriteChannel();
                if (!holder.waitForFinished(10000))
                    holder.kill();
            }
        });
        // Set for the server row as well, where it has no effect: kind 2 builds its name from
        // Server, Port and ServerDBName.
        MyApplicationOptions.LocalDBName = path;
        TDM dm;
        TfrmConnectDB frm;
        // A damaged file may open and fail only at its first read, the version's.
        frm.ConnDB();
        QCOMPARE(m_rec.boxes.size(), 1);
        const QString expected = headline.arg(path);
        // The line break is part of the comparison, so the headline must fill the whole first
        // line.
        QVERIFY2(m_rec.boxes[0].text.startsWith(expected + QStringLiteral("\r\n")),
                 qPrintable(m_rec.boxes[0].text + u'\n' + corv::ui::lastMessageBoxDetails()));
        // The server's own words are kept in the details.
        const QString details = corv::ui::lastMessageBoxDetails();
        QVERIFY2(details.contains(QStringLiteral("Сообщение: Database Server Error: ")),
                 qPrintable(details));
        QVERIFY(!GL.Connected);
        QVERIFY(!dm.xConnection.isOpen());
    }

    // The file opens, but reading its version fails. Unlike a failed open, this leaves ConnDB() as
    // an exception, and the connection must be closed on that path too.
    void unreadableVersionClosesTheConnection()
    {
        const QString path = freshDatabase();
        // The division is accepted when the procedure is created and fails only when it runs, that
        // is, when the version is read.
        execSql(path, {QStringLiteral("CREATE OR ALTER PROCEDURE P_VERSION RETURNS "
                                      "(VER_NAME VARCHAR(20)) AS BEGIN VER_NAME = 1 / 0; "
                                      "SUSPEND; END")});
        TDM dm;
        TfrmConnectDB frm;
        useLocal(path);
        QVERIFY_THROWS_EXCEPTION(corv::AppError, frm.ConnDB());
        QVERIFY(!GL.Connected);
        QVERIFY(!dm.xConnection.isOpen());
    }

    /** A database without any version of ours belongs to another program and is named so. */
    void databaseOfAnotherProgram()
    {
        const QString path = freshDatabase();
        // Only the procedure is removed and the tables stay, so its absence alone decides the
        // matter. The user gets a box here, not the exception of an unreadable version.
        execSql(path, {QStringLiteral("DROP PROCEDURE P_VERSION")});
        TDM dm;
        TfrmConnectDB frm;
        useLocal(path);
        frm.ConnDB();
        QCOMPARE(m_rec.boxes.size(), 1);
        QVERIFY2(
            m_rec.boxes[0].text.startsWith(
                QStringLiteral("База данных \"%1\" не является базой данных программы").arg(path)),
            qPrintable(m_rec.boxes[0].text));
        QVERIFY(!GL.Connected);
        QVERIFY(!dm.xConnection.isOpen());
    }

    // In each row '*' marks an open period and '#' a closed one. The period with the highest ID
    // counts, not the one inserted last: "5 *", "1 #", "2 #" gives 5. With no period at all the
    // result is -1 and closed.
    void takesTheLastPeriod_data()
    {
        QTest::addColumn<QStringList>("periods"); // "id act" rows
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("open");
        QTest::newRow("last open") << QStringList{"1 #", "2 #", "5 *"} << 5 << true;
        QTest::newRow("last closed") << QStringList{"1 *", "2 *", "5 #"} << 5 << false;
        QTest::newRow("inserted out of order") << QStringList{"5 *", "1 #", "2 #"} << 5 << true;
        QTest::newRow("no period") << QStringList{} << -1 << false;
    }
    void takesTheLastPeriod()
    {
        QFETCH(QStringList, periods);
        QFETCH(int, id);
        QFETCH(bool, open);
        const QString path = freshDatabase();
        // Empties the table first, so that no period of the template can be taken for the last
        // one.
        QStringList sql{QStringLiteral("DELETE FROM RPERIOD")};
        for (const QString &p : periods) {
            const QStringList parts = p.split(QLatin1Char(' '));
            const int pid = parts[0].toInt();
            // The ID also serves as the month, so it must lie between 1 and 12. For "5 *" the
            // dates become 2017-05-01 and 2017-05-28, the second arg() padding the month to two
            // digits in both places; every month has a 28th.
            sql << QStringLiteral("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) VALUES "
                                  "(%1, '2017-%2-01', '2017-%2-28', '%3')")
                       .arg(pid)
                       .arg(pid, 2, 10, QLatin1Char('0'))
                       .arg(parts[1]);
        }
        execSql(path, sql);

        // Without a period the dates stay as they were.
        const QDate before(2000, 1, 2);
        GL.PeriodDate1 = before;
        GL.PeriodDate2 = before;
        TDM dm;
        TfrmConnectDB frm;
        useLocal(path);
        frm.ConnDB();
        QVERIFY(GL.Connected);
        LoadSessionData();
        QCOMPARE(GL.PeriodId, id);
        QCOMPARE(GL.PeriodOpen, open);
        if (id > 0) {
            QCOMPARE(GL.PeriodDate1, QDate(2017, id, 1));
            QCOMPARE(GL.PeriodDate2, QDate(2017, id, 28));
        } else {
            QCOMPARE(GL.PeriodDate1, before);
            QCOMPARE(GL.PeriodDate2, before);
        }
        // The period's data set is needed just for the reading and is closed again, while the
        // session stays connected.
        QVERIFY(!dm.cdsRPeriod->isOpen());
        QVERIFY(GL.Connected);
    }

    // The flag is a letter in the database, and both spellings are covered: y and T mean yes, N
    // and F mean no. The small y shows that the yes need not be a capital.
    void opensTheLookupsAndReadsTheOrganisation_data()
    {
        QTest::addColumn<QString>("autosklad");
        QTest::addColumn<bool>("expected");
        QTest::newRow("y") << "y" << true;
        QTest::newRow("T") << "T" << true;
        QTest::newRow("F") << "F" << false;
        QTest::newRow("N") << "N" << false;
    }
    void opensTheLookupsAndReadsTheOrganisation()
    {
        QFETCH(QString, autosklad);
        QFETCH(bool, expected);
        const QString path = freshDatabase();
        execSql(path, {QStringLiteral("UPDATE UCHINFO SET NAMEORG = 'ООО \"Ромашка\"', "
                                      "RUKOVOD = 'Петров', SERDEF = 'АБ', VREMDEF = '18:00', "
                                      "DENED = 'руб.', INN = '7701234567', DVDELTA = 7, "
                                      "AUTOSKLAD = '%1'")
                           .arg(autosklad)});
        TDM dm;
        TfrmConnectDB frm;
        useLocal(path);
        frm.ConnDB();
        LoadSessionData();
        for (auto *l :
             {dm.cdsTovarLU, dm.cdsTovarGrLU, dm.cdsUslugaLU, dm.cdsProductLU, dm.cdsColorLU,
              dm.cdsMaterialLU, dm.cdsPparaLU, dm.cdsGarantLU, dm.cdsCommentLU, dm.cdsZakazchLU,
              dm.cdsPriemschikLU, dm.cdsKindDoc, dm.cdsUchInfo})
            QVERIFY2(l->isOpen(), qPrintable(l->objectName()));
        // The one lookup checked here that LoadSessionData() must leave closed.
        QVERIFY(!dm.cdsDocuLU->isOpen());
        QCOMPARE(GL.NameOrg, QStringLiteral("ООО \"Ромашка\""));
        // The organisation's name is kept in two globals, and both must receive it.
        QCOMPARE(MyUchetOptions.NameOrg, GL.NameOrg);
        QCOMPARE(MyUchetOptions.Rukovod, QStringLiteral("Петров"));
        QCOMPARE(MyUchetOptions.SerDef, QStringLiteral("АБ"));
        QCOMPARE(MyUchetOptions.VremDef, QStringLiteral("18:00"));
        QCOMPARE(MyUchetOptions.Dened, QStringLiteral("руб."));
        QCOMPARE(MyUchetOptions.INN, QStringLiteral("7701234567"));
        QCOMPARE(MyUchetOptions.DVDelta, 7);
        QCOMPARE(MyUchetOptions.AutoSklad, expected);
    }

    void emptyOrganisationTableGivesEmptyValues()
    {
        const QString path = freshDatabase();
        execSql(path, {QStringLiteral("DELETE FROM UCHINFO")});
        // Old values are planted first, so that a loader which skipped the empty table would be
        // noticed by what it left behind.
        MyUchetOptions.NameOrg = QStringLiteral("старое");
        MyUchetOptions.AutoSklad = true;
        MyUchetOptions.DVDelta = 5;
        GL.NameOrg = QStringLiteral("старое");
        TDM dm;
        TfrmConnectDB frm;
        useLocal(path);
        frm.ConnDB();
        LoadSessionData();
        // A missing organisation row is not an error: the session stays connected and the values
        // fall back to empty, false and 0.
        QVERIFY(GL.Connected);
        QCOMPARE(GL.NameOrg, QString());
        QCOMPARE(MyUchetOptions.NameOrg, QString());
        QCOMPARE(MyUchetOptions.AutoSklad, false);
        QCOMPARE(MyUchetOptions.DVDelta, 0);
    }
};

CORV_TEST_MAIN(TestConnectDB)
#include "tst_connectdb.moc"
