// A database brought up to date by the converter is one the workshop program accepts and reads.
#include "Conversion.h"
#include "ConvertFixture.h"
#include "Error.h"
#include "Main.h"
#include "RoutsLog.h"
#include "Steps.h"
#include "core/Decimal.h"
#include "corvimend/AppHarness.h"
#include "data/CachedList.h"
#include "db/SchemaCompleteness.h"
#include "directories/BookOperator.h"
#include "directories/DirectoryExchange.h"
#include "directories/NewOperator.h"
#include "errors/ErrorDB.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "session/PasswordHash.h"
#include "session/SignIn.h"
#include "support/TestSupport.h"
#include "ui/MessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

/** A CM_1.1.6 workshop database whose operator's password column is as old converters left
 *  it, 16 characters wide. */
void createWithNarrowPassword(const QString &path)
{
    // The initial data is loaded too, because the test needs an operator with ID 1 to edit.
    fixture::create(path, QStringLiteral("cm_1.1.6.sql"),
                    fixture::readText(fixture::schemaPath(QStringLiteral("initial_data.sql"))));
    corv::db::Connection db;
    db.open(fixture::local(path));
    // A column cannot be narrowed in place.
    db.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK DROP PASSWD"));
    // The column comes back empty, so whatever passwords the initial data held are gone.
    db.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK ADD PASSWD VARCHAR(16)"));
    // A new column is added at the end; this returns it to third place for readers that depend on
    // column order.
    db.execute(QStringLiteral("ALTER TABLE PRIEMSCHIK ALTER PASSWD POSITION 3"));
    // Makes sure the starting state is really narrow, or a later check of the widened column would
    // prove nothing. A failure here leaves only this function, not the calling test.
    QCOMPARE(corv::db::schema::passwordColumnWidth(db), 16);
}

} // namespace

// Each test builds its databases in a temporary folder. The workshop side is driven through the
// program's globals: MyApplicationOptions says what to open and GL tells the outcome, so a test
// sets the options anew before it connects.
class TestConvertedOpens : public QObject
{
    Q_OBJECT
private slots:
    void corvimendOpensConvertedDatabase()
    {
        // Declared first and so destroyed last, after the objects that use files in it.
        QTemporaryDir dir;
        basemover::SetLogFile(dir.filePath(QStringLiteral("Basemover.log")), 1);
        const QString path = dir.filePath(QStringLiteral("old.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        {
            // The converter's connection ends with this block, before the workshop program opens
            // the same file.
            corv::db::Connection db;
            db.open(fixture::local(path));
            basemover::conversion::Hooks hooks;
            // The chain is run in order, each step starting from the version the previous one
            // left. The last call includes the completion, so nothing more has to be run.
            for (const basemover::tVerInfo &step : basemover::Chain())
                QVERIFY(basemover::conversion::RunStepAndComplete(db, step, hooks).completed);
        }

        // Boxes are recorded instead of waiting for a click, and an empty list afterwards means
        // that the database was accepted without a word.
        MessageBoxRecorder boxes;
        boxes.recordErrors = false;
        boxes.install();
        TDM dm;
        TfrmConnectDB frm;
        // ConnDB takes no arguments: kind 1 with LocalDBName makes it open this local file, and
        // the open connection is then found in dm.xConnection.
        MyApplicationOptions.ConnectKind = 1;
        MyApplicationOptions.LocalDBName = path;
        frm.ConnDB();
        boxes.uninstall();
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(QLatin1Char('\n'))));
        QVERIFY(GL.Connected);

        // From here the converted data itself is read. The period, organisation name, options and
        // operators must arrive in the session with the values expected of the old base data.
        LoadSessionData();
        QCOMPARE(GL.PeriodId, 1);
        QVERIFY(GL.PeriodOpen);
        QCOMPARE(GL.NameOrg, QStringLiteral("Мастерская"));
        QCOMPARE(MyUchetOptions.DVDelta, 5);
        QCOMPARE(dm.cdsPriemschikLU->recordCount(), 2);
        QCOMPARE(dm.cdsPriemschikLU->fieldByName(QStringLiteral("ROLE_NAME")).asString(),
                 QStringLiteral("Администратор"));
        // Closed while the folder with its file still exists.
        dm.xConnection.close();
    }

    /**
     * The goods directory of a database converted from CM_1.0.0 goes through the exchange
     * files into a fresh database unchanged, and so do its customers: the fresh database's own
     * "Частное лицо" is skipped, not refused.
     */
    void directoriesOfConvertedDatabaseRoundTrip()
    {
        QTemporaryDir dir;
        basemover::SetLogFile(dir.filePath(QStringLiteral("Basemover.log")), 1);
        const QString from = dir.filePath(QStringLiteral("old.fdb"));
        fixture::create(from, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        // Stays open through the test: it is the source of the export and later the side to
        // compare with.
        corv::db::Connection old;
        old.open(fixture::local(from));
        basemover::conversion::Hooks hooks;
        for (const basemover::tVerInfo &step : basemover::Chain())
            QVERIFY(basemover::conversion::RunStepAndComplete(old, step, hooks).completed);
        // The name contains the semicolon that also separates the fields of the exchange file, so
        // it survives only if the export quotes it and the import reads the quotes.
        old.execute(QStringLiteral(
            "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (3, 0, 'Клей; разный', 1)"));
        // Quotes inside a name and a price with decimals are the other values a text file could
        // spoil.
        old.execute(QStringLiteral("INSERT INTO TOVAR (ID, GR_ID, NAME, CENA) VALUES "
                                   "(2, 3, 'Клей \"Момент\"', 120.50)"));
        // ADRES and DTR are not given, so the round trip also covers fields left without a value.
        old.execute(
            QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, PHONE) VALUES (2, 'Иванов', '5')"));
        const QString to = dir.filePath(QStringLiteral("fresh.fdb"));
        fixture::create(to, QStringLiteral("cm_1.1.6.sql"),
                        fixture::readText(fixture::schemaPath(QStringLiteral("initial_data.sql"))));
        corv::db::Connection fresh;
        fresh.open(fixture::local(to));
        // The order matters twice: goods come after the groups they refer to, and makeParts sets
        // up parts 0, 1 and 2 by these positions. Groups whose PARENT_ID is -1 stay out of the
        // exchange and of the comparison.
        const QList<std::pair<QString, QString>> lists{
            {QStringLiteral("SELECT * FROM TOVARGR WHERE PARENT_ID<>-1 ORDER BY ID"),
             QStringLiteral("TOVARGR")},
            {QStringLiteral("SELECT * FROM TOVAR ORDER BY ID"), QStringLiteral("TOVAR")},
            {QStringLiteral("SELECT ID, NAME, ADRES, PHONE, DTR FROM ZAKAZCH ORDER BY ID"),
             QStringLiteral("ZAKAZCH")}};
        // Turns each row into one line of text for comparing. NULL is written out to differ from
        // an empty string. Decimals use their own toString, since QVariant gives no text for a
        // custom type without a registered converter, and two different prices would then look
        // equal.
        const auto rows = [](corv::db::Connection &c, const QString &sql) {
            QStringList out;
            for (const QVariantList &row : c.select(sql).rows) {
                QStringList cells;
                for (const QVariant &v : row)
                    cells << (!v.isValid() ? QStringLiteral("NULL")
                              : v.typeId() == qMetaTypeId<corv::Decimal>()
                                  ? v.value<corv::Decimal>().toString()
                                  : v.toString());
                out << cells.join(QLatin1Char('|'));
            }
            return out;
        };
        // The parts hold bare pointers to the lists, and `keep` owns them, so it must outlive the
        // parts. The lists sit behind unique_ptr, so they stay in place when the vector grows.
        const auto makeParts = [&](corv::db::Connection &c,
                                   std::vector<std::unique_ptr<corv::data::CachedList>> &keep) {
            QList<ExchangePart> parts;
            for (const auto &[sql, table] : lists) {
                keep.push_back(std::make_unique<corv::data::CachedList>());
                corv::data::CachedList &l = *keep.back();
                l.setConnection(&c);
                l.setSql(sql);
                l.setUpdateTable(table);
                l.open();
                ExchangePart p;
                p.list = &l;
                // Taken after open(), from the list with its query already run, and all of them
                // are selected.
                p.fieldNames = ExchangeFieldNames(l);
                p.selected = AllFields(p.fieldNames);
                // The name depends on the table alone, so the import finds the files that the
                // export wrote.
                p.fileName = dir.filePath(table + QStringLiteral(".csv"));
                parts << p;
            }
            // Groups refer to other groups of the same list through PARENT_ID, while goods refer
            // through GR_ID to the groups, which stand at index 0.
            parts[0].parentColumn = QStringLiteral("PARENT_ID");
            parts[1].references = {
                {QStringLiteral("GR_ID"), 0, QString(), QStringLiteral("Группы")}};
            // Customer 1 exists in every database from the start; marking its code lets the import
            // skip it, which gives the count of one checked below.
            parts[2].builtInCodes = {1};
            return parts;
        };
        {
            // The export's lists are gone at the end of this block, and the import builds its own
            // on the other connection.
            std::vector<std::unique_ptr<corv::data::CachedList>> keep;
            QList<ExchangePart> parts = makeParts(old, keep);
            QVERIFY(ExportParts(parts, QLatin1Char(';')));
        }
        {
            std::vector<std::unique_ptr<corv::data::CachedList>> keep;
            QList<ExchangePart> parts = makeParts(fresh, keep);
            QCOMPARE(ImportParts(fresh, parts, QLatin1Char(';')).outcome, ImportOutcome::Done);
            QCOMPARE(parts[2].skipped, 1);
        }
        // The same queries on both sides, ordered by ID, so the keys must have been kept along
        // with the names and prices.
        for (const auto &[sql, table] : lists)
            QCOMPARE(rows(fresh, sql), rows(old, sql));
        old.close();
        fresh.close();
    }

    /** Objects that only the converter's completion adds: the program names what is missing
     *  and stays unconnected, instead of failing later inside a window. */
    void incompleteDatabaseIsRefused()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("partial.fdb"));
        fixture::create(path, QStringLiteral("cm_1.1.6.sql"),
                        fixture::readText(fixture::schemaPath(QStringLiteral("initial_data.sql"))));
        {
            // The objects are dropped over a separate connection that ends before the program
            // connects.
            corv::db::Connection db;
            db.open(fixture::local(path));
            db.execute(QStringLiteral("DROP TRIGGER DOCU_AIUD"));
            db.execute(QStringLiteral("DROP PROCEDURE P_PERIOD_CLOSE"));
            db.execute(QStringLiteral("DROP INDEX IDX_DOCU_DATEP")); // speed only: not named
        }
        MessageBoxRecorder boxes;
        boxes.recordErrors = false;
        boxes.install();
        TDM dm;
        TfrmConnectDB frm;
        MyApplicationOptions.ConnectKind = 1;
        MyApplicationOptions.LocalDBName = path;
        frm.ConnDB();
        boxes.uninstall();
        // Both are checked, the session's flag and the connection itself, so a database left open
        // behind a refused connection would be noticed.
        QVERIFY(!GL.Connected);
        QVERIFY(!dm.xConnection.isOpen());
        // One box for all missing objects, not one for each.
        QCOMPARE(boxes.texts().size(), 1);
        // The leading and trailing \r\r fix the list's limits: exactly these two lines, the
        // trigger first, and nothing between or after them.
        QVERIFY2(boxes.texts()[0].contains(
                     QStringLiteral("\r\rтриггер DOCU_AIUD\rпроцедура P_PERIOD_CLOSE\r\r")),
                 qPrintable(boxes.texts()[0]));
        QVERIFY(!boxes.texts()[0].contains(QLatin1String("IDX_DOCU_DATEP")));
        // The message also tells the user which program mends the database.
        QVERIFY(boxes.texts()[0].contains(QStringLiteral("\"Конвертор базы данных\"")));
    }

    /** A password column of the old width is widened at connection, so an operator's
     *  password set in the operator dialog is stored in the protected form and signs in. */
    void oldPasswordWidthTakesTheProtectedForm()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("narrow.fdb"));
        createWithNarrowPassword(path);

        MessageBoxRecorder boxes;
        boxes.recordErrors = false;
        boxes.install();
        TDM dm;
        TfrmErrorDB errorDB;
        TfrmConnectDB frm;
        MyApplicationOptions.ConnectKind = 1;
        MyApplicationOptions.LocalDBName = path;
        frm.ConnDB();
        QVERIFY2(GL.Connected, qPrintable(boxes.texts().join(u'\n')));
        // The column was 16 wide before ConnDB, so the new width can come only from connecting.
        QCOMPARE(corv::db::schema::passwordColumnWidth(dm.xConnection),
                 corv::db::schema::PasswordWidth);
        dm.OpenLookups();

        TfrmNewOperator dialog;
        TfrmBookOperator book;
        book.show();
        const QString password = QStringLiteral("Длинный-пароль-мастера");
        // Queued before the dialog opens: trigger() below returns only when the dialog has closed,
        // so the typing and the click on OK have to run from the dialog's own event loop.
        QTimer::singleShot(0, &dialog, [&] {
            // As typing does: the dialog takes an edited password only.
            dialog.edPassword->selectAll();
            dialog.edPassword->insert(password);
            dialog.btnOk->click();
        });
        book.acEdit->trigger();
        book.close();
        boxes.uninstall();
        QVERIFY2(boxes.texts().isEmpty(), qPrintable(boxes.texts().join(u'\n')));
        // Read straight from the table, to see what was stored and not what a list in memory
        // holds.
        const QVariant stored =
            dm.xConnection.select(QStringLiteral("SELECT PASSWD FROM PRIEMSCHIK WHERE ID = 1"))
                .rows.first()
                .first();
        QVERIFY(IsProtectedPassword(stored));
        // The password has 22 characters, so even its plain text would pass this; the check above
        // tells the forms apart. This one shows that the value would not have fitted the old
        // column.
        QVERIFY(stored.toString().size() > 16);
        // Signing in with the typed password proves that the stored form still matches it.
        QCOMPARE(SignInOperator(*dm.cdsPriemschikLU, 1, QStringLiteral("Администратор"), password),
                 SignInResult::Ok);
        dm.xConnection.close();
    }

    /**
     * Both programs' main windows in one process, as a workshop upgrades: the converter's
     * window takes the database from the workshop's settings file and brings it up to date;
     * the workshop program started on the same file shows the old orders.
     */
    void converterWindowThenWorkshopWindow()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.fdb"));
        fixture::create(path, QStringLiteral("cm_1.0.0.sql"), QString::fromUtf8(fixture::BaseData));
        // One file serves both programs: the converter looks for it by name in the folder it is
        // given, and the workshop program gets its path.
        const QString ini = dir.filePath(QStringLiteral("Corvimend.ini"));
        {
            QFile f(ini);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=" + path.toLocal8Bit() +
                    "\r\n");
        }
        QStringList boxes;
        // Every box is answered with OK at once. The hook keeps a reference to `boxes`, so it must
        // be removed before that list goes.
        corv::ui::setMessageBoxHook([&](const QString &, const QString &text, int) {
            boxes << text;
            return corv::ui::MB::ResultOk;
        });
        // A scope guard, because a failed QVERIFY returns from the middle of the test and the next
        // test must not meet this hook.
        const auto unhook = qScopeGuard([] {
            corv::ui::setMessageBoxHook(nullptr);
            basemover::frmError = nullptr;
        });

        basemover::TfrmError error;
        // The error window is reached through this global, so it is set before the converter can
        // run.
        basemover::frmError = &error;
        basemover::TfrmMain converter(dir.path());
        converter.show();
        QCOMPARE(converter.edLocalFilename->text(), path);
        converter.btnConnect->click();
        QVERIFY(converter.connected());
        int runs = 0;
        // The button goes off when no step is left; ten bounds the loop should that not happen.
        while (converter.btnGo->isEnabled() && runs < 10) {
            converter.btnGo->click();
            ++runs;
        }
        // As many runs as steps: the completion goes with the last step and takes no click of its
        // own.
        QCOMPARE(runs, int(basemover::Chain().size()));
        QCOMPARE(converter.ReadVersion(), QStringLiteral("CM_1.1.6"));
        // The converter lets go of the database before the workshop program opens it.
        converter.btnDisconnect->click();
        QCOMPARE(boxes.size(), runs);
        // Every box of the runs is a report without errors; any other message would make the two
        // counts differ.
        QCOMPARE(boxes.filter(QStringLiteral("Ошибок нет.")).size(), runs);
        // Emptied so that the check below concerns the workshop program alone.
        boxes.clear();

        AppHarness app(ini);
        app.main->show();
        // A box ends the wait as well, so a refused connection is reported at once with its text
        // instead of as a timeout.
        QVERIFY(QTest::qWaitFor([&] { return GL.Connected || !boxes.isEmpty(); }));
        // Lists may still be loading after the connection, and the count of orders is right only
        // when they have finished.
        QVERIFY(QTest::qWaitFor([] { return !corv::data::CachedList::fetchesPending(); }));
        QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(u'\n')));
        QCOMPARE(app.main->cdsDocu->recordCount(), 2); // both orders of the old database

        // One name, two classes: neither window passes for the other's.
        QObject *workshop = app.main;
        QObject *upgrader = &converter;
        // The pointers are plain QObject, so the cast is decided at run time. It compares
        // meta-objects and not class names, which keeps the two TfrmMain apart.
        QVERIFY(!qobject_cast<basemover::TfrmMain *>(workshop));
        QVERIFY(!qobject_cast<TfrmMain *>(upgrader));
        // Each window does pass as its own class, so the refusals above are not just casts that
        // fail for everything.
        QVERIFY(qobject_cast<TfrmMain *>(workshop) &&
                qobject_cast<basemover::TfrmMain *>(upgrader));
        app.main->close();
    }
};

CORV_TEST_MAIN(TestConvertedOpens)
#include "tst_convertedopens.moc"
