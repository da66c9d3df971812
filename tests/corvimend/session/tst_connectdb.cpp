#include "SessionTestDb.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "ui/MessageBox.h"

#include <QtTest>

namespace {

struct Box
{
    QString title;
    QString text;
    int flags;
};

const QString LowerText = QStringLiteral(
    "Ошибка при подключении к базе данных.\rВерсия базы данных ниже версии программы.\r\r"
    "Версия базы данных: %1\rВерсия программы: 1.1.6\r\r"
    "Для преобразования базы данных воспользуйтесь программой \"Конвертор базы данных\".\r"
    "Запустить ее можно через Пуск->Все программы->Корвименд->Конвертор базы данных.");
const QString HigherText = QStringLiteral(
    "Ошибка при подключении к базе данных.\rВерсия программы ниже версии базы данных.\r\r"
    "Версия базы данных: %1\rВерсия программы: 1.1.6\r\r"
    "Необходимо обновить программу.\rВоспользуйтесь инсталлятором программы нужной версии.\r");

} // namespace

class TestConnectDB : public QObject
{
    Q_OBJECT
private:
    TemplateDatabase m_db;
    QList<Box> m_boxes;
    int m_case = 0;

    QString freshDatabase() { return m_db.copy(QStringLiteral("case%1.fdb").arg(++m_case)); }

    void useLocal(const QString &path)
    {
        MyApplicationOptions.ConnectKind = 1;
        MyApplicationOptions.LocalDBName = path;
    }

    static void setVersion(const QString &path, const QString &name)
    {
        execSql(path, {QStringLiteral("CREATE OR ALTER PROCEDURE P_VERSION RETURNS "
                                      "(VER_NAME VARCHAR(20)) AS BEGIN VER_NAME = '%1'; "
                                      "SUSPEND; END")
                           .arg(name)});
    }

private slots:
    void initTestCase() { QVERIFY(m_db.create()); }

    void init()
    {
        GL = TGL();
        MyApplicationOptions = TMyApplicationOptions();
        MyUchetOptions = TMyUchetOptions();
        m_boxes.clear();
        corv::ui::setMessageBoxHook([this](const QString &title, const QString &text, int flags) {
            m_boxes.append({title, text, flags});
            return corv::ui::MB::ResultOk;
        });
    }
    void cleanup() { corv::ui::setMessageBoxHook(nullptr); }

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
        qunsetenv("CORVIMEND_DB_PASSWORD");
        QCOMPARE(dm.xConnection.params().password, QStringLiteral("probe"));
        QVERIFY(m_boxes.isEmpty());
        QVERIFY(GL.Connected);
        QVERIFY(dm.xConnection.isOpen());
        QCOMPARE(dm.xConnection.params().user, QStringLiteral("SYSDBA"));
        QCOMPARE(dm.xConnection.params().charset, QStringLiteral("WIN1251"));
        QCOMPARE(dm.xConnection.params().dialect, 3);
    }

    void refusesOtherVersions_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flags");
        QTest::newRow("older") << "CM_1.1.5" << LowerText.arg(QStringLiteral("CM_1.1.5")) << 48;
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
        setVersion(path, version);
        TDM dm;
        TfrmConnectDB frm;
        useLocal(path);
        frm.ConnDB();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("TL-MARVO"));
        QCOMPARE(m_boxes[0].text, text);
        QCOMPARE(m_boxes[0].flags, flags);
        QVERIFY(!GL.Connected);
        QVERIFY(!dm.xConnection.isOpen());
    }

    void reportsAFailedOpen_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("missing file") << 1 << m_db.dirPath(QStringLiteral("нет такой.fdb"));
        QTest::newRow("no database section: empty local name") << 1 << "";
        QTest::newRow("neither kind") << 0 << "";
    }
    void reportsAFailedOpen()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        TDM dm;
        TfrmConnectDB frm;
        MyApplicationOptions.ConnectKind = kind;
        MyApplicationOptions.LocalDBName = name;
        frm.ConnDB();
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("TL-MARVO"));
        QCOMPARE(m_boxes[0].flags, 16);
        const QString head = QStringLiteral("При подключении к базе данных ") + name +
                             QStringLiteral(" произошла ошибка.\r\n\r\nОшибка: DatabaseError\r\n"
                                            "Сообщение: ");
        QVERIFY2(m_boxes[0].text.startsWith(head), qPrintable(m_boxes[0].text));
        QVERIFY(m_boxes[0].text.size() > head.size());
        QVERIFY(!GL.Connected);
        QVERIFY(!dm.xConnection.isOpen());
        if (!name.isEmpty())
            QVERIFY(!QFile::exists(name));
    }

    void unreadableVersionClosesTheConnection()
    {
        const QString path = freshDatabase();
        execSql(path, {QStringLiteral("DROP PROCEDURE P_VERSION")});
        TDM dm;
        TfrmConnectDB frm;
        useLocal(path);
        QVERIFY_THROWS_EXCEPTION(corv::AppError, frm.ConnDB());
        QVERIFY(!GL.Connected);
        QVERIFY(!dm.xConnection.isOpen());
    }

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
        QStringList sql{QStringLiteral("DELETE FROM RPERIOD")};
        for (const QString &p : periods) {
            const QStringList parts = p.split(QLatin1Char(' '));
            const int pid = parts[0].toInt();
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
        QVERIFY(!dm.cdsRPeriod->isOpen());
        QVERIFY(GL.Connected);
    }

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
        QVERIFY(!dm.cdsDocuLU->isOpen());
        QCOMPARE(GL.NameOrg, QStringLiteral("ООО \"Ромашка\""));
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
        MyUchetOptions.NameOrg = QStringLiteral("старое");
        MyUchetOptions.AutoSklad = true;
        MyUchetOptions.DVDelta = 5;
        GL.NameOrg = QStringLiteral("старое");
        TDM dm;
        TfrmConnectDB frm;
        useLocal(path);
        frm.ConnDB();
        LoadSessionData();
        QVERIFY(GL.Connected);
        QCOMPARE(GL.NameOrg, QString());
        QCOMPARE(MyUchetOptions.NameOrg, QString());
        QCOMPARE(MyUchetOptions.AutoSklad, false);
        QCOMPARE(MyUchetOptions.DVDelta, 0);
    }
};

QTEST_MAIN(TestConnectDB)
#include "tst_connectdb.moc"
