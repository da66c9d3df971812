/*
 * Runs the order and stock editors against a Firebird server while a second workstation works on
 * the same database. That workstation is this same executable, started with a mode argument that
 * main() recognises; it reads the settings file named in m_ini, so both programs meet on one
 * database copy. In the tests with two workstations the other process must finish before this one
 * saves or reloads, which leaves this program with outdated knowledge at that moment. Results are
 * read from the recorded message boxes, the editor's state and the database itself.
 */
#include "basemover2/FirebirdServer.h"
#include "corvimend/AppHarness.h"
#include "corvimend/session/SessionTestDb.h"
#include "corvimend/stock/StockTestDb.h"
#include "data/CachedList.h"
#include "directories/BookZakazch.h"
#include "directories/NewZakazch.h"
#include "errors/ErrorTexts.h"
#include "journal/Main.h"
#include "journal/NewDoc.h"
#include "orders/Docu.h"
#include "orders/DocuSave.h"
#include "orders/Product.h"
#include "orders/Usluga.h"
#include "orders/ZakazchInfo.h"
#include "periods/PeriodRules.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "stock/Docs.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>
#include <cstdio>
#include <memory>

using corv::data::CachedList;
namespace MB = corv::ui::MB;

namespace {

/** The windows of one run of the program, built as the program builds them. */
struct Run : AppHarness
{
    using AppHarness::AppHarness;
};

/** One run of the program on the settings file ini, started as main() starts it. */
std::unique_ptr<Run> startProgram(const QString &ini)
{
    auto run = std::make_unique<Run>(ini);
    // Replaced by a function that does nothing, so a save from the editor does not depend on what
    // this hook would do.
    run->docu->SaveSoputTovar = [](corv::db::Connection &, corv::db::Transaction &, int,
                                   const QDate &, int, const QList<int> &) {};
    run->main->show();
    TfrmMain *w = run->main;
    // The start-up runs from the event loop once the window is shown. Waiting ends when the
    // connection is made or the window has closed; a timeout only prints a warning, so callers
    // have to check GL.Connected themselves.
    if (!QTest::qWaitFor([w] { return GL.Connected || !w->isVisible(); }))
        qWarning("the start-up sequence did not run");
    // The operator and the order rights are set by hand after the start-up, without a login. The
    // actions are updated after the flags so that they are worked out from the rights just given.
    GL.OperatorId = 1;
    GL.ZakView = GL.ZakDelete = GL.DostupBook = GL.ZakInsert = GL.ZakEdit = true;
    w->UpdateActionsWorkingWithDB();
    MyUchetOptions.AutoSklad = false;
    return run;
}

/** Opens the editor on order 1 and changes its comment, unsaved. */
bool openAndChange(Run &run, const QString &comment)
{
    // Open() is given no order ID, so the main window's list has to stand on the order before the
    // call. Without order 1 the function returns false and opens nothing.
    if (!run.main->cdsDocu->locate(QStringLiteral("ID"), 1))
        return false;
    run.docu->Open(false);
    run.docu->show();
    CachedList *docu = run.docu->cdsDocu;
    // The post ends the edit in the editor's own list; the database still holds the old comment
    // until btnOk is clicked.
    docu->edit();
    docu->fieldByName(QStringLiteral("COMMENT")).setValue(comment);
    docu->post();
    return true;
}

/**
 * The other workstation, a process of its own: starts the program on the settings file,
 * opens order 1, gives it the comment and stores it. Exit code 0 when stored.
 */
int otherWorkstation(const QString &ini, const QString &comment)
{
    // Installed before the program starts, so a message box shown during the start-up already
    // reaches the recorder instead of waiting for a person.
    MessageBoxRecorder rec(MB::ResultNo);
    rec.install();
    auto run = startProgram(ini);
    // Exit code 2 means the save was not even tried: no connection, or order 1 was not found. Code
    // 1 below means it was tried and did not go through.
    if (!GL.Connected || !openAndChange(*run, comment))
        return 2;
    QTest::mouseClick(run->docu->btnOk, Qt::LeftButton);
    // A stored order closes the editor, so an editor still visible counts as a failure even when
    // no error was recorded. The texts go to stderr, which the parent test prints when it fails.
    if (!rec.errors.isEmpty() || run->docu->isVisible()) {
        std::fprintf(stderr, "%s\n", qPrintable(rec.errors.join(u'\n')));
        return 1;
    }
    return 0;
}

/**
 * The other workstation closes the current period with the manager's rule. Exit code 0 when
 * closed.
 */
int otherWorkstationClosesPeriod(const QString &ini)
{
    MessageBoxRecorder rec(MB::ResultNo);
    rec.recordErrors = false;
    rec.install();
    auto run = startProgram(ini);
    if (!GL.Connected || GL.PeriodId < 0)
        return 2;
    // ClosePeriod answers with the reason for a refusal, and an empty text means the period is
    // closed. The end date comes from CloseEndDate, applied to the last day of the current period.
    const QString refusal = ClosePeriod(DM->xConnection, GL.PeriodId, CloseEndDate(GL.PeriodDate2));
    if (!refusal.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(refusal));
        return 1;
    }
    return 0;
}

} // namespace

/**
 * The repair order editor on a database of a real Firebird server on the loopback interface,
 * with another workstation on the same database.
 */
class TestDocuServer : public QObject
{
    Q_OBJECT

    const QString m_password = QStringLiteral("Srv-docu-3");
    // The template is made once in initTestCase; each test works on its own named copy, so a
    // change made by one test does not reach the next.
    TemplateDatabase m_demo;
    QTemporaryDir m_dir;
    // One recorder serves the whole class and keeps adding to its lists, which is why each test
    // clears errors before it starts.
    MessageBoxRecorder m_rec{MB::ResultNo};
    // Settings file of the latest start(), handed to the second process so that it opens the same
    // database.
    QString m_ini;
    std::unique_ptr<FirebirdServer> m_server;

    /** This workstation: the program started on a server database (a copy of the demo). */
    std::unique_ptr<Run> start(const QString &name, QString *file)
    {
        *file = m_server->filePath(name + QStringLiteral(".fdb"));
        // QFile::copy does not overwrite an existing file, so an old copy has to go first.
        QFile::remove(*file);
        if (!QFile::copy(m_demo.copy(name + QStringLiteral(".fdb")), *file))
            qFatal("cannot copy the demo database");
        const QString ini = m_dir.filePath(name + QStringLiteral(".ini"));
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(ini));
        // host() has the form name/port: from "srv/3051" the first section gives "srv" for
        // DB_Server and the rest gives "3051" for DB_Port.
        const QString host = m_server->host();
        f.write(QStringLiteral("[Database]\r\nDB_ConnectKind=2\r\nDB_Server=%1\r\nDB_Port=%2\r\n"
                               "DB_ServerDBName=%3\r\n")
                    .arg(host.section(u'/', 0, 0), host.section(u'/', 1), *file)
                    .toLocal8Bit());
        f.close();
        m_ini = ini;
        return startProgram(ini);
    }

private slots:
    void initTestCase()
    {
        // Checked before anything is created: without the server package the class is skipped, not
        // failed.
        if (!FirebirdServer::available())
            QSKIP("The Firebird server (package firebird3.0-server) is not installed.");
        QVERIFY(m_demo.create(true));
        m_server = std::make_unique<FirebirdServer>();
        QVERIFY2(m_server->start(m_password), qPrintable(m_server->why()));
        // The settings file written by start() holds no password. The environment is inherited by
        // child processes, so the second workstation gets it as well.
        qputenv("CORVIMEND_DB_PASSWORD", m_password.toUtf8());
        m_rec.install();
    }

    void cleanupTestCase() { qunsetenv("CORVIMEND_DB_PASSWORD"); }

    void secondSaveIsRefusedAndKeepsItsChanges()
    {
        m_rec.errors.clear();
        QString file;
        auto run = start(QStringLiteral("two"), &file);
        QVERIFY(GL.Connected);
        TfrmDocu &d = *run->docu;
        QVERIFY(openAndChange(*run, QStringLiteral("моё")));

        // The other workstation, a program of its own, opened the same order and stores first.
        QProcess other;
        // This editor already holds its unsaved change while the other process starts, stores its
        // own and exits. Starting it earlier would let this editor read the new comment, and there
        // would be no conflict.
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--other-workstation"), m_ini, QStringLiteral("другое")});
        QVERIFY(other.waitForFinished(120000));
        QVERIFY2(other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0,
                 other.readAllStandardError().constData());
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        // Exactly one error window, with the refusal text. The editor stays open and still
        // modified, so the operator's text is not lost.
        QCOMPARE(m_rec.errors, QStringList{RefusedOrderMessage()});
        QVERIFY(d.isVisible());
        QVERIFY(d.IsModified());
        QCOMPARE(d.cdsDocu->fieldByName(QStringLiteral("COMMENT")).asString(),
                 QStringLiteral("моё"));
        // Read from the database, not from the editor: the first save is still there and the
        // refused one has not overwritten it.
        QCOMPARE(DM->xConnection.select(QStringLiteral("SELECT COMMENT FROM DOCU WHERE ID = 1"))
                     .rows.value(0)
                     .value(0)
                     .toString(),
                 QStringLiteral("другое"));
        d.reject();
    }

    void periodClosedElsewhereIsReadOnlyAfterReload()
    {
        m_rec.errors.clear();
        QString file;
        auto run = start(QStringLiteral("period"), &file);
        QVERIFY(GL.Connected);
        QVERIFY(GL.PeriodOpen);
        const int period = GL.PeriodId;
        TfrmMain &w = *run->main;
        const auto countDocu = [period] {
            return DM->xConnection
                .select(QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE RPERIOD_ID = :ID"),
                        {{"ID", period}})
                .rows.value(0)
                .value(0)
                .toInt();
        };
        // Counted before the close, to show at the end that the refused new document left no row
        // behind.
        const int documents = countDocu();

        QProcess other;
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--close-period"), m_ini});
        QVERIFY(other.waitForFinished(120000));
        QVERIFY2(other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0,
                 other.readAllStandardError().constData());

        // Until this reload the program still takes the period for open. The reload keeps the same
        // period current and changes only its state, which the status panel then shows.
        w.acDocsReload->trigger();
        QCOMPARE(GL.PeriodId, period);
        QVERIFY(!GL.PeriodOpen);
        QVERIFY2(w.SBPanels[2]->text().endsWith(QStringLiteral("(Закрыт)")),
                 qPrintable(w.SBPanels[2]->text()));

        // Its orders open for viewing only.
        QVERIFY(w.cdsDocu->locate(QStringLiteral("ID"), 1));
        TfrmDocu &d = *run->docu;
        d.Open(false);
        d.show();
        QVERIFY(!d.MayChange());
        QCOMPARE(d.windowTitle(), QStringLiteral("Просмотр"));
        QVERIFY(!d.btnOk->isEnabled());
        d.reject();

        // No new document goes into it; the kind dialog would block if it were asked.
        m_rec.boxes.clear();
        // A zero timer fires only in an event loop, so it would reject the kind dialog if that
        // opened. With newDoc as its context, it is dropped if the window is destroyed first.
        QTimer::singleShot(0, run->newDoc, [&run] { run->newDoc->reject(); });
        w.acDocsNew->trigger();
        const QStringList told = m_rec.texts();
        QCOMPARE(told, QStringList{NewDocumentRefusal(GL)});
        QVERIFY(told.first().contains(QStringLiteral("закрыт")));
        QCOMPARE(countDocu(), documents);
        QCOMPARE(m_rec.errors, QStringList());
    }

    /**
     * Another workstation closes the period while this one edits an order and a stock
     * document of it. The server refuses both saves, the error window names the period, and
     * each editor keeps its changes for copying.
     */
    void saveIntoPeriodClosedElsewhereIsRefused()
    {
        m_rec.errors.clear();
        QString file;
        auto run = start(QStringLiteral("closedsave"), &file);
        QVERIFY(GL.Connected);
        TfrmMain &w = *run->main;
        const auto scalar = [](const QString &sql, const QVariant &id) {
            return DM->xConnection.select(sql, {{QStringLiteral("ID"), id}})
                .rows.value(0)
                .value(0)
                .toInt();
        };
        // With no stock document in the period MIN gives null, docsId becomes 0 and the line count
        // 0, so the check on lines stops the test here. At least one line is needed for the later
        // removal.
        const int docsId =
            scalar(QStringLiteral("SELECT MIN(ID) FROM DOCS WHERE RPERIOD_ID = :ID"), GL.PeriodId);
        const int lines =
            scalar(QStringLiteral("SELECT COUNT(*) FROM MOVES WHERE DOC_ID = :ID"), docsId);
        QVERIFY(lines > 0);
        TfrmDocu &d = *run->docu;
        QVERIFY(openAndChange(*run, QStringLiteral("моё")));

        QProcess other;
        other.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--close-period"), m_ini});
        QVERIFY(other.waitForFinished(120000));
        QVERIFY2(other.exitStatus() == QProcess::NormalExit && other.exitCode() == 0,
                 other.readAllStandardError().constData());

        // Turns the last recorded error into the explanation shown to the operator and checks its
        // kind and wording. It serves both refusals, so the order and the stock document must be
        // explained alike.
        const auto toldClosed = [this] {
            const auto told = ExplainOwnError(m_rec.lastError, DM->xConnection.params().database);
            return told.has_value() && told->Kind == QLatin1String("C6") &&
                   told->Explanation.startsWith(QStringLiteral("Рабочий период ")) &&
                   told->Explanation.contains(QStringLiteral(" закрыт другим рабочим местом"));
        };
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY2(toldClosed(), qPrintable(m_rec.errors.first()));
        QVERIFY(d.isVisible());
        QCOMPARE(d.cdsDocu->fieldByName(QStringLiteral("COMMENT")).asString(),
                 QStringLiteral("моё"));
        d.reject();

        // The stock editor opened before the close: a line removed, the save refused.
        m_rec.errors.clear();
        // startProgram() grants only order rights; the stock part of the test needs these two as
        // well.
        GL.SklView = GL.SklEdit = true;
        w.tcDocs->setCurrentIndex(1);
        QVERIFY(w.cdsDocs->locate(QStringLiteral("ID"), docsId));
        int linesKept = -1;
        bool stayed = false;
        // Registered before the editor opens, because acDocsEditExecute() does not return while
        // the modal window is up. A failed QVERIFY in here would leave only the callback, so the
        // results are carried out in variables and checked afterwards.
        whenModal(QStringLiteral("frmDocs"), [&](QWidget *window) {
            auto &e = *static_cast<TfrmDocs *>(window);
            e.DeleteMove();
            QTest::mouseClick(e.btnOk, Qt::LeftButton);
            stayed = e.isVisible() && e.Modified();
            linesKept = e.cdsMoves->recordCount();
        });
        w.acDocsEditExecute();
        QVERIFY(stayed);
        // The editor keeps the removal while the table keeps the line: with 3 lines at the start,
        // 2 remain in the editor and MOVES still counts 3.
        QCOMPARE(linesKept, lines - 1);
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY2(toldClosed(), qPrintable(m_rec.errors.first()));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM MOVES WHERE DOC_ID = :ID"), docsId),
                 lines);
    }

    // Has to stay the last test: Qt Test runs the slots in the order they are declared, and the
    // server is not started again after this one.
    void serverStoppedDuringASave()
    {
        m_rec.errors.clear();
        QString file;
        auto run = start(QStringLiteral("stopped"), &file);
        QVERIFY(GL.Connected);
        TfrmDocu &d = *run->docu;
        const QString before =
            DM->xConnection.select(QStringLiteral("SELECT COMMENT FROM DOCU WHERE ID = 1"))
                .rows.value(0)
                .value(0)
                .toString();
        QVERIFY(openAndChange(*run, QStringLiteral("моё")));
        // Stopped after the change and before the click, so the save is the first step to meet the
        // broken connection.
        m_server->stop();

        QElapsedTimer clock;
        clock.start();
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        // A save that hung on the dead connection would exceed the 30 seconds instead of reporting
        // an error.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
        // Told, not hung; the editor keeps the operator's changes.
        QCOMPARE(m_rec.errors.size(), 1);
        // The error window says in Russian that the connection is lost.
        const auto told = ExplainOwnError(m_rec.lastError, DM->xConnection.params().database);
        QVERIFY2(told.has_value(), qPrintable(m_rec.errors.first()));
        QVERIFY2(told->Explanation.startsWith(QStringLiteral("Соединение с базой данных")),
                 qPrintable(told->Explanation));
        QVERIFY(d.isVisible());
        QCOMPARE(d.cdsDocu->fieldByName(QStringLiteral("COMMENT")).asString(),
                 QStringLiteral("моё"));
        d.reject();
        // The program is ended before the file is opened a second time. The server no longer runs,
        // so the file is read directly through localParams.
        run.reset();

        // The order in the file is whole: as it was before the save.
        corv::db::Connection local;
        local.open(localParams(file));
        QCOMPARE(local.select(QStringLiteral("SELECT COMMENT FROM DOCU WHERE ID = 1"))
                     .rows.value(0)
                     .value(0)
                     .toString(),
                 before);
    }
};

int main(int argc, char **argv)
{
    corv::ui::Application app(argc, argv);
    // The modes of the second workstation are handled before the test set-up, so a child process
    // does its one job and never runs the tests, which would start further children. The argument
    // count includes the program name: two values after the mode make 4.
    if (argc == 4 && qstrcmp(argv[1], "--other-workstation") == 0)
        return otherWorkstation(QString::fromLocal8Bit(argv[2]), QString::fromUtf8(argv[3]));
    if (argc == 3 && qstrcmp(argv[1], "--close-period") == 0)
        return otherWorkstationClosesPeriod(QString::fromLocal8Bit(argv[2]));
    testsupport::setUpWindowTests();
    TestDocuServer test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_docuserver.moc"
