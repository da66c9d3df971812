#include <QAbstractItemModel>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QtTest>

#include "core/IniFile.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "data/CachedListModel.h"
#include "journal/Main.h"
#include "session/ChooseOperator.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/RoutsFormat.h"
#include "session/RoutsString.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <csignal>
#include <memory>

#include <unistd.h>

namespace {

struct Box
{
    QString title, text;
    int flags;
};

/** The windows of one run of the program, built in the program's order. */
struct Run
{
    std::unique_ptr<TfrmMain> main;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TfrmConnectDB> connectDB;

    ~Run()
    {
        // The main window's lists look up into DM's lists: it goes first.
        main.reset();
        connectDB.reset();
        dm.reset();
    }
};

QString label(TfrmMain &w, int panel)
{
    return w.findChild<QLabel *>(QStringLiteral("SB%1").arg(panel))->text();
}

QStringList headers(const QTableView *grid)
{
    QStringList titles;
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    return titles;
}

QString cell(const QTableView *grid, int row, const QString &title)
{
    const int column = headers(grid).indexOf(title);
    if (column < 0)
        return QStringLiteral("<no column %1>").arg(title);
    return grid->model()->index(row, column).data().toString();
}

corv::data::CachedList *boundList(TfrmMain &w)
{
    auto *model = qobject_cast<corv::data::CachedListModel *>(w.DBG->model());
    return model ? model->list() : nullptr;
}

QString shortDate(const QVariant &v)
{
    return QLocale().toString(v.toDate(), QLocale::ShortFormat);
}

} // namespace

class TestMain : public QObject
{
    Q_OBJECT

    TemplateDatabase m_fresh;
    TemplateDatabase m_demo;
    QTemporaryDir m_dir;
    QList<Box> m_boxes;
    QStringList m_errors;

    QString writeIni(const QString &name, const QString &dbPath, const QString &extra = {})
    {
        const QString path = m_dir.filePath(name + QStringLiteral(".ini"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        f.write(QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n%2")
                    .arg(dbPath, extra)
                    .toLocal8Bit());
        return path;
    }

    /** Starts the program on the settings file and waits until the start-up has run. */
    std::unique_ptr<Run> start(const QString &iniPath, TfrmMain::StartupStep afterConnect = {})
    {
        GL = TGL();
        ReadApplicationOptions(iniPath);
        auto run = std::make_unique<Run>();
        run->main = std::make_unique<TfrmMain>(iniPath);
        run->dm = std::make_unique<TDM>();
        run->main->CreateFields();
        run->connectDB = std::make_unique<TfrmConnectDB>();
        if (afterConnect)
            run->main->setAfterConnect(std::move(afterConnect));
        run->main->show();
        // The start-up runs from the event loop once the window is shown.
        TfrmMain *w = run->main.get();
        if (!QTest::qWaitFor([w] { return !label(*w, 0).isEmpty() || !w->isVisible(); }))
            qWarning("the start-up sequence did not run");
        return run;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_fresh.create(false));
        QVERIFY(m_demo.create(true));
        corv::ui::setMessageBoxHook([this](const QString &t, const QString &x, int f) {
            m_boxes.append({t, x, f});
            return corv::ui::MB::ResultOk;
        });
        corv::ui::Application::instance()->setErrorHandler([this](const std::exception_ptr &e) {
            m_errors << corv::ui::Application::errorText(e);
        });
    }

    void init()
    {
        m_boxes.clear();
        m_errors.clear();
    }

    void cleanup()
    {
        QVERIFY2(m_errors.isEmpty(), qPrintable(m_errors.join('\n')));
    }

    void freshDatabase()
    {
        const QString db = m_fresh.copy(QStringLiteral("fresh.fdb"));
        const QVariant d1 = selectValue(db, "SELECT FIRST 1 DATE_1 FROM RPERIOD ORDER BY ID DESC");
        const QVariant d2 = selectValue(db, "SELECT FIRST 1 DATE_2 FROM RPERIOD ORDER BY ID DESC");
        auto run = start(writeIni(QStringLiteral("fresh"), db));
        TfrmMain &w = *run->main;

        QCOMPARE(w.objectName(), QStringLiteral("frmMain"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Корвименд"));
        QVERIFY(GL.Connected);
        QVERIFY(m_boxes.isEmpty());
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: 0"));
        QCOMPARE(label(w, 1), QStringLiteral("Роль: "));
        QCOMPARE(label(w, 2), QStringLiteral("РП: %1 - %2 (Открыт)").arg(shortDate(d1),
                                                                        shortDate(d2)));
        // The period's state is never cut off, whatever the font.
        QLabel *period = w.SBPanels[2];
        QVERIFY(period->width() >= 210);
        QVERIFY(period->contentsRect().width()
                >= period->fontMetrics().horizontalAdvance(period->text()));
        QVERIFY(w.cdsDocu->isOpen());
        QVERIFY(w.cdsDocs->isOpen());
        QCOMPARE(w.cdsDocu->param(QStringLiteral("RPERIOD_ID")).toInt(), GL.PeriodId);
        QVERIFY(!w.acDBConnect->isEnabled());
        QVERIFY(w.acDocsReload->isEnabled());
        QVERIFY(!w.DBG->verticalHeader()->isVisible());

        // Closing the main window ends the connection.
        w.close();
        QVERIFY(!DM->xConnection.isOpen());
    }

    void periodStates_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("expected");
        QTest::newRow("closed") << "UPDATE RPERIOD SET ACT='#'"
                                << "РП: %1 - %2 (Закрыт)";
        QTest::newRow("none") << "DELETE FROM RPERIOD" << "РП: < не выбран >";
    }

    void periodStates()
    {
        QFETCH(QString, sql);
        QFETCH(QString, expected);
        const QString db = m_fresh.copy(QStringLiteral("period.fdb"));
        const QVariant d1 = selectValue(db, "SELECT FIRST 1 DATE_1 FROM RPERIOD ORDER BY ID DESC");
        const QVariant d2 = selectValue(db, "SELECT FIRST 1 DATE_2 FROM RPERIOD ORDER BY ID DESC");
        execSql(db, {sql});
        auto run = start(writeIni(QStringLiteral("period"), db));
        if (expected.contains(QLatin1String("%1")))
            expected = expected.arg(shortDate(d1), shortDate(d2));
        QCOMPARE(label(*run->main, 2), expected);
        QCOMPARE(label(*run->main, 0), QStringLiteral("Документов в списке: 0"));
    }

    void noDatabase()
    {
        const QString missing = m_dir.filePath(QStringLiteral("nowhere/absent.fdb"));
        auto run = start(writeIni(QStringLiteral("missing"), missing));
        TfrmMain &w = *run->main;

        QVERIFY(!GL.Connected);
        QCOMPARE(label(w, 0), QStringLiteral("<Соединения нет>"));
        QCOMPARE(w.windowTitle(), QStringLiteral("Корвименд"));
        QCOMPARE(m_boxes.size(), 1);
        QCOMPARE(m_boxes[0].title, QStringLiteral("TL-MARVO"));
        QVERIFY2(m_boxes[0].text.startsWith(QStringLiteral("При подключении к базе данных ")
                                            + missing + QStringLiteral(" произошла ошибка.")),
                 qPrintable(m_boxes[0].text));
        QCOMPARE(m_boxes[0].flags & 0x70, corv::ui::MB::IconError);
        QVERIFY(w.acDBConnect->isEnabled());
        QVERIFY(!w.acDocsReload->isEnabled());
        QVERIFY(!w.cdsDocu->isOpen());

        // Tabs still switch without a connection, and nothing tries to read.
        w.tcDocs->setCurrentIndex(1);
        QCOMPARE(w.DBG->model()->rowCount(), 0);
        QCOMPARE(label(w, 0), QStringLiteral("<Соединения нет>"));
        w.close();
    }

    void afterConnectStep()
    {
        const QString db = m_fresh.copy(QStringLiteral("signin.fdb"));
        int calls = 0;
        auto run = start(writeIni(QStringLiteral("signin"), db), [&calls] {
            ++calls;
            return false; // a cancelled sign-in ends the program
        });
        QCOMPARE(calls, 1);
        QTRY_VERIFY(!run->main->isVisible());
        QVERIFY(!DM->xConnection.isOpen());

        // Without a connection there is nobody to sign in.
        calls = 0;
        auto noDb = start(writeIni(QStringLiteral("nosignin"), m_dir.filePath("none.fdb")),
                          [&calls] { return ++calls, true; });
        QCOMPARE(calls, 0);
        QVERIFY(noDb->main->isVisible());
    }

    /** Runs `act` on the next modal window once it is shown. */
    void whenModal(std::function<void(QWidget *)> act)
    {
        auto *timer = new QTimer(this);
        timer->setInterval(20);
        connect(timer, &QTimer::timeout, this, [timer, act] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            timer->stop();
            timer->deleteLater();
            act(modal);
        });
        timer->start();
    }

    void signInAtStartup_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("Escape ends the program") << true;
        QTest::newRow("Ok signs in") << false;
    }
    void signInAtStartup()
    {
        QFETCH(bool, cancel);
        const QString db = m_demo.copy(QStringLiteral("operator.fdb"));
        const QString ini = writeIni(QStringLiteral("operator"), db);
        TfrmChooseOperator dialog;
        QString title;
        QStringList operators;
        whenModal([&](QWidget *modal) {
            title = modal->windowTitle();
            if (auto *list = modal->findChild<QListWidget *>(QStringLiteral("ListBox")))
                for (int i = 0; i < list->count(); ++i)
                    operators << list->item(i)->text();
            // The demo administrator has no password.
            QTest::keyClick(modal, cancel ? Qt::Key_Escape : Qt::Key_Return);
        });
        auto run = start(ini, ShowChooseOperator);
        QCOMPARE(title, QStringLiteral("Оператор"));
        QCOMPARE(operators.size(), 2);
        QCOMPARE(operators.first(), QStringLiteral("Администратор"));
        const corv::IniFile settings(ini);
        if (!cancel) {
            QVERIFY(run->main->isVisible());
            QCOMPARE(GL.OperatorId, 1);
            QCOMPARE(label(*run->main, 1), QStringLiteral("Роль: Администратор"));
            QVERIFY(!settings.hasSection(QStringLiteral("MainForm")));
            run->main->close();
            return;
        }
        QTRY_VERIFY(!run->main->isVisible());
        QVERIFY(!DM->xConnection.isOpen());
        QCOMPARE(GL.OperatorId, 0);
        // The placement was stored on the way out, beside the connection settings.
        const QString section = QStringLiteral("MainForm");
        QCOMPARE(settings.readString(section, QStringLiteral("Left")), QStringLiteral("100"));
        QCOMPARE(settings.readString(section, QStringLiteral("Top")), QStringLiteral("100"));
        QCOMPARE(settings.readString(section, QStringLiteral("Width")), QStringLiteral("600"));
        QCOMPARE(settings.readString(section, QStringLiteral("Height")), QStringLiteral("400"));
        QCOMPARE(settings.readString(section, QStringLiteral("WindowState")),
                 QStringLiteral("wsNormal"));
        QCOMPARE(settings.readString(QStringLiteral("Database"), QStringLiteral("DB_LocalDBName")),
                 db);
    }

    void closingStoresThePlacement()
    {
        const QString ini = writeIni(QStringLiteral("closing"), m_dir.filePath("none.fdb"),
                                     QStringLiteral("[MainForm]\r\nWindowState=wsMaximized\r\n"
                                                    "Left=30\r\nTop=40\r\n"));
        auto run = start(ini);
        QVERIFY(run->main->isMaximized());
        run->main->close();
        const corv::IniFile settings(ini);
        const QString section = QStringLiteral("MainForm");
        // The restored bounds of the maximized window, not the screen's.
        QCOMPARE(settings.readString(section, QStringLiteral("Left")), QStringLiteral("30"));
        QCOMPARE(settings.readString(section, QStringLiteral("Top")), QStringLiteral("40"));
        QCOMPARE(settings.readString(section, QStringLiteral("Width")), QStringLiteral("600"));
        QCOMPARE(settings.readString(section, QStringLiteral("Height")), QStringLiteral("400"));
        QCOMPARE(settings.readString(section, QStringLiteral("WindowState")),
                 QStringLiteral("wsMaximized"));
    }

    void demoRepairOrders()
    {
        const QString db = m_demo.copy(QStringLiteral("demo.fdb"));
        auto run = start(writeIni(QStringLiteral("demo"), db));
        TfrmMain &w = *run->main;
        QVERIFY(GL.Connected);

        const int count = selectValue(db, QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE "
                                                         "RPERIOD_ID=%1").arg(GL.PeriodId))
                              .toInt();
        QVERIFY2(count > 0, "the demo holds repair orders in its last period");
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: %1").arg(count));
        QVERIFY(boundList(w) == w.cdsDocu);
        QCOMPARE(w.DBG->model()->rowCount(), count);
        QCOMPARE(headers(w.DBG),
                 QStringList({"Документ", "№", "Д/приема", "Д/выполн", "Заказчик", "Приемщик",
                              "Особые отметки", "Итого", "Итого с откл."}));

        // The first row in the list's order, read straight from the database.
        const auto first = DM->xConnection.select(
            QStringLiteral("SELECT FIRST 1 D.SERIES, D.NUMBER, D.TOTAL, K.NAME, P.FIO "
                           "FROM DOCU D JOIN KINDDOC K ON K.ID=D.KINDDOC_ID "
                           "JOIN PRIEMSCHIK P ON P.ID=D.PRIEMSCHIK_ID "
                           "WHERE D.RPERIOD_ID=:P ORDER BY D.DATEP, D.NUMBER"),
            {{QStringLiteral("P"), GL.PeriodId}});
        const QString series = first.value(0, "SERIES").toString();
        const int number = first.value(0, "NUMBER").toInt();
        QCOMPARE(cell(w.DBG, 0, "№"), series + ' ' + IntToStrZ(number, 6));
        QVERIFY(QRegularExpression("^\\S+ \\d{6}$").match(cell(w.DBG, 0, "№")).hasMatch());
        QCOMPARE(cell(w.DBG, 0, "Документ"), first.value(0, "NAME").toString());
        QCOMPARE(cell(w.DBG, 0, "Приемщик"), first.value(0, "FIO").toString());
        QCOMPARE(cell(w.DBG, 0, "Итого"),
                 FormatMoney(first.value(0, "TOTAL").value<corv::Decimal>()));
        w.close();
    }

    void tabsAndReload()
    {
        const QString db = m_demo.copy(QStringLiteral("tabs.fdb"));
        // One stock document based on the first repair order, to show its title.
        execSql(db, {QStringLiteral("UPDATE DOCS SET DOCU_ID=(SELECT MIN(ID) FROM DOCU) "
                                    "WHERE ID=(SELECT MIN(ID) FROM DOCS)")});
        auto run = start(writeIni(QStringLiteral("tabs"), db));
        TfrmMain &w = *run->main;
        QVERIFY(GL.Connected);
        QVERIFY(w.cdsDocu->recordCount() >= 3);

        // Stay on the second repair order across the tab switches.
        w.cdsDocu->setCurrentRow(1);
        const int docuId = w.cdsDocu->fieldByName("ID").asInt();

        w.tcDocs->setCurrentIndex(1);
        QCOMPARE(w.ActiveList(), w.cdsDocs);
        QVERIFY(boundList(w) == w.cdsDocs);
        const int stock = DM->xConnection.select(
            "SELECT COUNT(*) FROM DOCS WHERE RPERIOD_ID=:P", {{"P", GL.PeriodId}})
                              .rows.first().value(0).toInt();
        QCOMPARE(w.DBG->model()->rowCount(), stock);
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: %1").arg(stock));
        QCOMPARE(headers(w.DBG), QStringList({"Документ", "Дата", "№", "Сумма", "Сумма реализ.",
                                              "Комментарий", "Основание (документ-услуга)"}));
        QVERIFY(DM->cdsDocuLU->isOpen());
        const auto based = DM->xConnection.select(QStringLiteral(
            "SELECT S.ID, S.SUMMA, K.NAME, D.DATEP, D.SERIES, D.NUMBER FROM DOCS S "
            "JOIN DOCU D ON D.ID=S.DOCU_ID JOIN KINDDOC K ON K.ID=D.KINDDOC_ID"));
        QCOMPARE(based.rows.size(), 1);
        const int row = w.cdsDocs->findRow("ID", based.value(0, "ID"));
        QVERIFY(row >= 0);
        QCOMPARE(cell(w.DBG, row, "Основание (документ-услуга)"),
                 DocuTitle(based.value(0, "NAME").toString(), based.value(0, "DATEP").toDate(),
                           based.value(0, "SERIES").toString(),
                           based.value(0, "NUMBER").toInt()));
        QCOMPARE(cell(w.DBG, row, "Сумма"),
                 FormatMoney(based.value(0, "SUMMA").value<corv::Decimal>()));

        w.tcDocs->setCurrentIndex(0);
        QCOMPARE(w.ActiveList(), w.cdsDocu);
        QCOMPARE(w.cdsDocu->fieldByName("ID").asInt(), docuId);

        // F5 reads the list again: a document deleted elsewhere disappears, the row stays.
        const int other = w.cdsDocu->valueAt(w.cdsDocu->recordCount() - 1, "ID").toInt();
        QVERIFY(other != docuId);
        DM->xConnection.execute("DELETE FROM DOCU WHERE ID=:ID", {{"ID", other}});
        const int before = w.cdsDocu->recordCount();
        w.acDocsReload->trigger();
        QCOMPARE(w.cdsDocu->recordCount(), before - 1);
        QCOMPARE(w.cdsDocu->fieldByName("ID").asInt(), docuId);
        QCOMPARE(label(w, 0), QStringLiteral("Документов в списке: %1").arg(before - 1));
        w.close();
    }

    void placement_data()
    {
        QTest::addColumn<QString>("mainForm");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("maximized");
        QTest::newRow("defaults") << QString() << QSize(600, 400) << false;
        QTest::newRow("stored") << "Left=30\r\nTop=40\r\nWidth=700\r\nHeight=500\r\n"
                                   "WindowState=wsNormal\r\n"
                                << QSize(700, 500) << false;
        QTest::newRow("maximized") << "WindowState=wsMaximized\r\n" << QSize() << true;
        QTest::newRow("case matters") << "WindowState=wsmaximized\r\n" << QSize(600, 400)
                                      << false;
        QTest::newRow("not a number") << "Width=wide\r\n" << QSize(600, 400) << false;
    }

    void placement()
    {
        QFETCH(QString, mainForm);
        QFETCH(QSize, size);
        QFETCH(bool, maximized);
        const QString extra = mainForm.isEmpty() ? QString() : "[MainForm]\r\n" + mainForm;
        auto run = start(writeIni(QStringLiteral("placement"), m_dir.filePath("none.fdb"), extra));
        QCOMPARE(run->main->isMaximized(), maximized);
        if (size.isValid())
            QCOMPARE(run->main->size(), size);
        run->main->close();
    }

    void statusBarWidths()
    {
        auto run = start(writeIni(QStringLiteral("widths"), m_dir.filePath("none.fdb")));
        TfrmMain &w = *run->main;
        w.resize(900, 400);
        QTRY_COMPARE(w.statusBar()->width(), 900);
        QCOMPARE(w.SBPanels[1]->width(), 170);
        QCOMPARE(w.SBPanels[2]->width(), 210);
        QCOMPARE(w.SBPanels[3]->width(), 34);
        QCOMPARE(w.SBPanels[4]->width(), 34);
        QCOMPARE(w.SBPanels[5]->width(), 50);
        // The first panel takes what the others leave, at most the bar's width less 490
        // (the bar's spacing and size grip take a few pixels of that).
        QTRY_VERIFY(w.SBPanels[0]->width() > 900 - 490 - 80);
        QVERIFY(w.SBPanels[0]->width() <= 900 - 490);
        QVERIFY(w.SBPanels[5]->geometry().right() < w.statusBar()->width());
        // Narrow again: the first panel must not keep the window wide.
        w.resize(560, 300);
        QTRY_COMPARE(w.width(), 560);
        QTRY_VERIFY(w.SBPanels[0]->width() <= 560 - 490);
        w.close();
    }

    void terminationSignalClosesConnection()
    {
        const QString db = m_fresh.copy(QStringLiteral("signal.fdb"));
        auto run = start(writeIni(QStringLiteral("signal"), db));
        QVERIFY(GL.Connected);
        // To the process, as `kill` sends it: any thread may be the one to get it.
        ::kill(::getpid(), SIGTERM);
        QTRY_VERIFY(!run->main->isVisible());
        QVERIFY(!DM->xConnection.isOpen());
        // The engine is still there for the next start.
        auto again = start(writeIni(QStringLiteral("again"), db));
        QVERIFY(GL.Connected);
    }
};

int main(int argc, char **argv)
{
    corv::ui::Application::handleTerminationSignals();
    corv::ui::Application app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TestMain test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_main.moc"
