/*
 * Drives the order editor and the journal window through Qt Test, with a private copy of a
 * template database for every start of the program. A test calls start(), puts the editor on an
 * order with open() or openNew(), replaces the line dialogs with lambdas, triggers actions or
 * keys, and compares the lists in memory with what SQL reads back. Message boxes and errors land
 * in m_rec, so its answer has to be set before the step that asks. The rights, the period and the
 * options are program globals: start() and init() put most of them back, and tests change them
 * only after start().
 */
#include "core/Settings.h"
#include "corvimend/AppHarness.h"
#include "corvimend/session/SessionTestDb.h"
#include "data/CachedList.h"
#include "directories/BookZakazch.h"
#include "directories/NewZakazch.h"
#include "journal/EditorActions.h"
#include "journal/Main.h"
#include "journal/NewDoc.h"
#include "orders/Docu.h"
#include "orders/DocuSave.h"
#include "orders/Product.h"
#include "orders/SoputTovar.h"
#include "orders/Usluga.h"
#include "orders/ZakazchInfo.h"
#include "report/ReportPages.h"
#include "reports/ReportObjects.h"
#include "session/ConnectDB.h"
#include "session/DataModule.h"
#include "session/Global.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QtTest>
#include <memory>

using corv::data::CachedList;
namespace MB = corv::ui::MB;

namespace {

/** The windows of one run of the program that the editor needs, in the program's order. */
struct Run : AppHarness
{
    using AppHarness::AppHarness;
};

// Viewing, deleting and directory access are switched on here on every call, so only the insert
// and edit rights vary. A test that needs GL.DostupBook off has to clear it after start(), because
// start() calls this function.
void setRights(bool insert, bool edit)
{
    GL.ZakView = GL.ZakDelete = GL.DostupBook = true;
    GL.ZakInsert = insert;
    GL.ZakEdit = edit;
}

// Reads the first cell of the first row without a check, so the query has to return at least one
// row, as SELECT COUNT(*) does. Use value() where the row may be absent.
int count(const QString &sql)
{
    return DM->xConnection.select(sql).rows.first().value(0).toInt();
}

// A query without rows gives an invalid QVariant, which money() turns into the text "null".
QVariant value(const QString &sql)
{
    const corv::db::ResultSet r = DM->xConnection.select(sql);
    return r.isEmpty() ? QVariant() : r.rows.first().value(0);
}

// Amounts are compared as text, so the scale is checked with the number: "300.00" matches but
// "300" does not. An invalid variant becomes "null", which makes a missing amount fail visibly
// instead of passing for zero.
QString money(const QVariant &v)
{
    return v.isValid() ? v.value<corv::Decimal>().toString() : QStringLiteral("null");
}

/** Column values of a list, first to last row ("1,3" for NUM). */
QString column(const CachedList &list, const char *field)
{
    QStringList values;
    for (int row = 0; row < list.recordCount(); ++row)
        values << list.valueAt(row, QLatin1String(field)).toString();
    return values.join(QLatin1Char(','));
}

} // namespace

// Qt Test runs all the slots on one object, so the members outlive a single test. The template
// database and the recorder are set up once in initTestCase(), and init() clears what the previous
// test or data row recorded.
class TestDocu : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

    // Created once, then only copied by start(), so what one test stores does not show up in the
    // next.
    TemplateDatabase m_demo;
    // Holds the ini files written by start() for as long as the test object lives; QTemporaryDir
    // removes the directory at the end.
    QTemporaryDir m_dir;
    /** Line values the stand-in dialogs saw when they opened, with GL.AddingLine. */
    QList<QVariantMap> m_dialogSaw;
    // Calls of the write-off stub that start() installs; the list below it keeps the service ids
    // of the latest call. The stub writes nothing to the database, so a test sees whether a save
    // asked for a write-off and in which order the services came.
    int m_writeOffs = 0;
    QList<int> m_writeOffServices;

    // Starts the program on its own database copy and returns it connected, with full rights. The
    // ini must be complete before Run is built, since Run gets its path, and the caller must keep
    // the returned pointer as long as it uses a reference such as *run->docu.
    std::unique_ptr<Run> start(const QString &name)
    {
        const QString db = m_demo.copy(name + QStringLiteral(".fdb"));
        const QString ini = m_dir.filePath(name + QStringLiteral(".ini"));
        QFile f(ini);
        // Truncate matters for data-driven tests: each row uses the same name, and the ini of the
        // previous row is still in m_dir.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(ini));
        f.write(QStringLiteral("[Database]\r\nDB_ConnectKind=1\r\nDB_LocalDBName=%1\r\n")
                    .arg(db)
                    .toLocal8Bit());
        f.close();
        auto run = std::make_unique<Run>(ini);
        // The stub captures only this, which outlives the Run held in each test's local pointer.
        // Tests that need real goods documents call WireDocuEditor() after start().
        run->docu->SaveSoputTovar = [this](corv::db::Connection &, corv::db::Transaction &, int,
                                           const QDate &, int, const QList<int> &ids) {
            ++m_writeOffs;
            m_writeOffServices = ids;
        };
        run->main->show();
        TfrmMain *w = run->main;
        // The connection is made while events are processed, so the code waits for it. The second
        // condition ends the wait early if start-up closes the window, and a timeout only prints a
        // warning.
        if (!QTest::qWaitFor([w] { return GL.Connected || !w->isVisible(); }))
            qWarning("the start-up sequence did not run");
        // The operator and the rights are set after the start-up sequence and before
        // UpdateActionsWorkingWithDB(), so that the update already finds them in place.
        GL.OperatorId = 1;
        setRights(true, true);
        w->UpdateActionsWorkingWithDB();
        // Write-offs are off by default. The tests that look at them set this option to true after
        // start(); setting it earlier would be undone here.
        MyUchetOptions.AutoSklad = false;
        return run;
    }

    /** A dialog standing in for the item or service dialog: fills the line and confirms. */
    /** Values a stand-in dialog assigns, in this order (a service sets its price itself). */
    using Values = QList<std::pair<QString, QVariant>>;
    // Builds a dialog function that first records what the line held, then assigns the values,
    // posts the line, calls mark(true) and returns Accepted. With confirm false it cancels the
    // line, skips mark and returns Rejected. The values are a list and not a map because order
    // counts: in {USLUGA_ID 3, SUMMA 250.50} the service brings its own price, and the amount
    // given after it replaces that price.
    TfrmDocu::LineDialog standIn(const Values &values, bool confirm = true)
    {
        // The values and the flag are captured by copy, since the editor calls this lambda after
        // standIn() has returned.
        return [this, values, confirm](CachedList *lines, int, std::function<void(bool)> mark) {
            QVariantMap saw;
            for (const char *name : {"ID", "DOC_ID", "NPP", "NUM", "PROCIZN", "SUMMA"}) {
                if (lines->findField(QLatin1String(name)))
                    saw.insert(QLatin1String(name),
                               lines->fieldByName(QLatin1String(name)).value());
            }
            // Read while the dialog would be open, so a test can tell an append (true) from an
            // edit of an existing line (false).
            saw.insert(QStringLiteral("AddingLine"), GL.AddingLine);
            m_dialogSaw << saw;
            if (!confirm) {
                lines->cancel();
                return int(QDialog::Rejected);
            }
            for (const auto &[name, v] : values)
                lines->fieldByName(name).setValue(v);
            lines->post();
            mark(true);
            return int(QDialog::Accepted);
        };
    }

    /** Opens the editor (without its modal loop) on an order of the journal. */
    void open(Run &run, int docId, bool isNew = false)
    {
        // Open() takes no order id, so the journal list has to stand on the wanted order before
        // the call.
        QVERIFY(run.main->cdsDocu->locate(QStringLiteral("ID"), docId));
        run.docu->Open(isNew);
        run.docu->show();
    }

    /** A new order as the journal creates it, stored, with the editor open on it. */
    int openNew(Run &run, int kind)
    {
        // AppendNewDocu() would go on to open the editor. The empty function leaves only the
        // creation of the order, and the editor is then opened here without a modal loop that
        // would block the test.
        run.main->SetDocuEditor([](bool) {});
        run.main->AppendNewDocu(kind);
        // After the append the journal stands on the new order, so its ID comes from the current
        // row and Open() needs no locate.
        const int id = run.main->cdsDocu->fieldByName(QStringLiteral("ID")).asInt();
        run.docu->Open(true);
        run.docu->show();
        return id;
    }

private slots:
    // Runs once before the first test: it builds the template with its demo orders and makes m_rec
    // receive the message boxes.
    void initTestCase()
    {
        QVERIFY(m_demo.create(true));
        m_rec.install();
    }

    // Runs before each test and each data row. The default answer is OK, so a test that expects a
    // Yes/No question sets its own answer. ShowHintMes is a global that hintPanel() turns off, and
    // without the reset here later tests would inherit that.
    void init()
    {
        m_rec.boxes.clear();
        m_rec.errors.clear();
        m_dialogSaw.clear();
        m_rec.answer = MB::ResultOk;
        m_writeOffs = 0;
        m_writeOffServices.clear();
        MyApplicationOptions.ShowHintMes = true;
    }

    // An error left in the recorder fails the test. A test that provokes one therefore checks it
    // and clears m_rec.errors itself before it ends.
    void cleanup() { QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n'))); }

    // For a new order the expected mayChange follows the insert right, and for an existing one the
    // edit right together with an open period. The unused right is given the opposite value where
    // that tells something: "new order" passes without the edit right, and the first "view" row
    // stays closed despite the insert right.
    void modes_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("insertRight");
        QTest::addColumn<bool>("editRight");
        QTest::addColumn<bool>("periodOpen");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("mayChange");
        QTest::newRow("new order") << true << true << false << true << "Новый документ" << true;
        QTest::newRow("new order without the right to create")
            << true << false << true << true << "Новый документ" << false;
        QTest::newRow("edit") << false << false << true << true << "Редактирование документа"
                              << true;
        QTest::newRow("view without the right to edit")
            << false << true << false << true << "Просмотр" << false;
        QTest::newRow("view in a closed period")
            << false << true << true << false << "Просмотр" << false;
    }
    // Checks that the title, the buttons, the read-only fields and the keys all agree with
    // MayChange(), then that closing an untouched order leaves the number of orders as it was.
    void modes()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, insertRight);
        QFETCH(bool, editRight);
        QFETCH(bool, periodOpen);
        QFETCH(QString, caption);
        QFETCH(bool, mayChange);
        auto run = start(QStringLiteral("modes"));
        TfrmDocu &d = *run->docu;
        int dialogs = 0;
        // One counter serves both dialogs. The line is cancelled, so a dialog that opened against
        // expectation shows up in the counter and leaves no line behind.
        d.UslugaDialog = d.ProductDialog = [&dialogs](CachedList *l, int, auto) {
            ++dialogs;
            l->cancel();
            return int(QDialog::Rejected);
        };
        setRights(insertRight, editRight);
        GL.PeriodOpen = periodOpen;
        // Taken before the new order is created, because the last check expects its row to be gone
        // again.
        const int orders = count("SELECT COUNT(*) FROM DOCU");
        if (isNew) {
            run->main->SetDocuEditor([](bool) {});
            // Creating the order needs the insert right even in the row that tests its absence.
            // The right is lent for AppendNewDocu() and the row's own rights are put back before
            // Open(), so the editor sees those.
            setRights(true, editRight);
            run->main->AppendNewDocu(1);
            setRights(insertRight, editRight);
            d.Open(true);
            d.show();
        } else {
            open(*run, 1);
        }
        QCOMPARE(d.windowTitle(), caption);
        QCOMPARE(d.MayChange(), mayChange);
        QCOMPARE(d.btnOk->isEnabled(), mayChange);
        QCOMPARE(d.acUMovesAppend->isEnabled(), mayChange);
        QCOMPARE(d.sbBookZakazch->isEnabled(), mayChange);
        QCOMPARE(d.GroupBox1->isEnabled(), mayChange);
        for (QLineEdit *e : {d.edNumber, d.edVremVyd, d.edReceived})
            QCOMPARE(e->isReadOnly(), !mayChange);
        // These two fields stay read-only even when the order may be changed, while printing and
        // the customer's information below stay available even in view mode.
        QVERIFY(d.edSeries->isReadOnly());
        QVERIFY(d.edTotal->isReadOnly());
        QVERIFY(d.acPrintKvit->isEnabled());
        QVERIFY(d.sbZakazchInfo->isEnabled());
        QVERIFY(d.lbNameDoc->text().endsWith(QString(144, QLatin1Char('.'))));
        QVERIFY(!d.IsModified());

        if (!mayChange) {
            // Nothing the operator does changes the order, and closing asks nothing.
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            d.DBGU->setFocus();
            // F2, Ctrl+Del and Ins would edit, delete and add a line. The counter, the line count
            // and the Browse state below show that none of them got through.
            QTest::keyClick(&d, Qt::Key_F2);
            QTest::keyClick(&d, Qt::Key_Delete, Qt::ControlModifier);
            QTest::keyClick(&d, Qt::Key_Insert);
            d.rbNadb->click();
            QCOMPARE(dialogs, 0);
            // Order 1 of the template has two service lines; a new order has none.
            QCOMPARE(d.cdsUMoves->recordCount(), isNew ? 0 : 2);
            QVERIFY(!d.IsModified());
            QCOMPARE(d.cdsDocu->state(), CachedList::State::Browse);
        }
        d.reject();
        QVERIFY(!d.isVisible());
        QVERIFY2(m_rec.texts().isEmpty(), qPrintable(m_rec.texts().join('|')));
        // Closing the editor closes its line lists too, so a test has to read them before it
        // closes the window.
        QVERIFY(!d.cdsUMoves->isOpen());
        // Closing a new order without saving takes it away again.
        QCOMPARE(count("SELECT COUNT(*) FROM DOCU"), orders);
    }

    // Orders 2, 3 and 4 of the template are of three different kinds. Each row gives the tabs,
    // grid columns and receipt template that belong to that kind.
    void kinds_data()
    {
        QTest::addColumn<int>("docId");
        QTest::addColumn<bool>("itemPage");
        QTest::addColumn<bool>("footwearColumns");
        QTest::addColumn<QString>("print");
        QTest::newRow("footwear") << 2 << true << true << "Reports\\Rep_Kvit_obuv";
        QTest::newRow("keys") << 3 << false << false << "Reports\\Rep_Kvit_kluchi";
        QTest::newRow("engraving") << 4 << true << false << "Reports\\Rep_Kvit_grav";
    }
    // Shows that the editor arranges itself by the kind of the order: which page is visible and in
    // front, which columns the item grid has, and which receipt is printed.
    void kinds()
    {
        QFETCH(int, docId);
        QFETCH(bool, itemPage);
        QFETCH(bool, footwearColumns);
        QFETCH(QString, print);
        auto run = start(QStringLiteral("kinds"));
        TfrmDocu &d = *run->docu;
        int itemDialogs = 0;
        d.ProductDialog = [&itemDialogs](CachedList *l, int, auto) {
            ++itemDialogs;
            l->cancel();
            return int(QDialog::Rejected);
        };
        open(*run, docId);
        savePicture(&d, QStringLiteral("frmDocu_%1.png").arg(docId));
        QCOMPARE(d.pcMoves->isTabVisible(d.pcMoves->indexOf(d.tsPMoves)), itemPage);
        QCOMPARE(d.pcMoves->currentWidget(), itemPage ? d.tsPMoves : d.tsUMoves);
        QCOMPARE(d.KvitTemplate(false), print);
        // The second template differs by one word: "Reports\\Rep_Kvit_obuv" becomes
        // "Reports\\Rep_Kvituz_obuv". replace() changes the string in place, hence the temporary
        // copy of print.
        QCOMPARE(d.KvitTemplate(true), QString(print).replace("Kvit_", "Kvituz_"));
        QStringList titles;
        for (int c = 0; c < d.DBGP->model()->columnCount(); ++c)
            titles << d.DBGP->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(titles.contains(QStringLiteral("Полупара")), footwearColumns);
        QCOMPARE(titles.contains(QStringLiteral("Цвет")), footwearColumns);
        QCOMPARE(titles.contains(QStringLiteral("Материал")), footwearColumns);
        QVERIFY(titles.contains(QStringLiteral("Изделие")));
        // Without the three footwear columns the item name is expected to be wider, 70 instead of
        // 30.
        QCOMPARE(d.cdsPMoves->fieldByName(QStringLiteral("PRODUCT_NAME")).displayWidth(),
                 footwearColumns ? 30 : 70);

        // Shift+Ins adds an item only where the order has items.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QTest::keyClick(&d, Qt::Key_Insert, Qt::ShiftModifier);
        QCOMPARE(itemDialogs, itemPage ? 1 : 0);
        d.reject();
    }

    void lines()
    {
        auto run = start(QStringLiteral("lines"));
        TfrmDocu &d = *run->docu;
        CachedList &docu = *run->main->cdsDocu;
        CachedList &items = *d.cdsPMoves;
        CachedList &services = *d.cdsUMoves;
        openNew(*run, 1);
        const QString title = d.windowTitle();

        // The first item: NUM 1 and a wear of 50 when the dialog opens.
        d.ProductDialog = standIn({{"PRODUCT_ID", 1}, {"PROCIZN", 30}});
        d.acPMovesAppend->trigger();
        QCOMPARE(m_dialogSaw.size(), 1);
        QCOMPARE(m_dialogSaw[0]["NUM"].toInt(), 1);
        QCOMPARE(m_dialogSaw[0]["PROCIZN"].toInt(), 50);
        QVERIFY(m_dialogSaw[0]["AddingLine"].toBool());
        QVERIFY(m_dialogSaw[0]["ID"].toInt() > 0);
        QVERIFY(m_dialogSaw[0]["NPP"].toInt() > 0);
        QCOMPARE(items.recordCount(), 1);
        QVERIFY(d.IsModified());
        QCOMPARE(d.windowTitle(), title + QStringLiteral(" *"));

        // Services: SUMMA 0 until the dialog sets the price; the total follows each change.
        d.SetModified(false);
        d.UslugaDialog = standIn({{"USLUGA_ID", 1}});
        d.acUMovesAppend->trigger();
        QCOMPARE(m_dialogSaw[1]["NUM"].toInt(), 1);
        QCOMPARE(money(m_dialogSaw[1]["SUMMA"]), QStringLiteral("0.00"));
        QCOMPARE(money(services.fieldByName("SUMMA").value()), QStringLiteral("300.00"));
        d.UslugaDialog = standIn({{"USLUGA_ID", 3}, {"SUMMA", "250.50"}});
        d.acUMovesAppend->trigger();
        QCOMPARE(column(services, "NUM"), QStringLiteral("1,2"));
        // 300.00 from the first service plus 250.50 from the second gives 550.50.
        QCOMPARE(money(docu.fieldByName("TOTAL").value()), QStringLiteral("550.50"));
        QCOMPARE(d.edTotal->text(), docu.fieldByName("TOTAL").displayText());
        QVERIFY(d.IsModified());

        // Cancel after an append: no line, no mark, the total stays; the ID is not reused.
        d.SetModified(false);
        const int lastId = m_dialogSaw[2]["ID"].toInt();
        d.UslugaDialog = standIn({}, false);
        d.acUMovesAppend->trigger();
        QCOMPARE(services.recordCount(), 2);
        QVERIFY(!d.IsModified());
        QCOMPARE(money(docu.fieldByName("TOTAL").value()), QStringLiteral("550.50"));
        QVERIFY(m_dialogSaw[3]["ID"].toInt() > lastId);

        // F2 on the service grid edits its current line, not a new one.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        services.setCurrentRow(0);
        // The first service goes from 300.00 to 100.00, so the total drops from 550.50 to 350.50.
        d.UslugaDialog = standIn({{"SUMMA", "100.00"}});
        d.DBGU->setFocus();
        QTest::keyClick(d.DBGU, Qt::Key_F2);
        QCOMPARE(m_dialogSaw.size(), 5);
        QVERIFY(!m_dialogSaw[4]["AddingLine"].toBool());
        QCOMPARE(m_dialogSaw[4]["NUM"].toInt(), 1);
        QCOMPARE(money(docu.fieldByName("TOTAL").value()), QStringLiteral("350.50"));
        QVERIFY(d.IsModified());

        // Moves: the line changes places on screen at once and the cursor goes with it;
        // NPP stays ascending down the list, the order stored and printed.
        const QString npp = column(services, "NPP");
        const QString ids = column(services, "USLUGA_ID");
        const QStringList u = ids.split(',');
        d.SetModified(false);
        services.setCurrentRow(0);
        d.acUMovesUp->trigger(); // the first line up: nothing but the mark
        QCOMPARE(column(services, "NPP"), npp);
        QVERIFY(d.IsModified());
        // Services 1,3 become 3,1. NUM travels with its line and now reads 2,1, but NPP read down
        // the list is unchanged, so the two lines have exchanged their NPP values. The cursor ends
        // on row 1, in the list and in the grid.
        d.acUMovesDown->trigger();
        QCOMPARE(column(services, "NPP"), npp);
        QCOMPARE(column(services, "USLUGA_ID"), u[1] + ',' + u[0]);
        QCOMPARE(column(services, "NUM"), QStringLiteral("2,1"));
        QCOMPARE(services.currentRow(), 1);
        QCOMPARE(d.DBGU->currentIndex().row(), 1);
        // One line: up and down do nothing at all.
        d.SetModified(false);
        d.acPMovesDown->trigger();
        d.acPMovesUp->trigger();
        QVERIFY(!d.IsModified());

        // Delete asks nothing; the total follows; deleting the last keeps a deviation amount.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.rbSkid->click();
        // The click alone has to write the kind of deviation into the order; the percentage below
        // relies on it.
        QCOMPARE(docu.fieldByName("OTKLTYPE").asInt(), 1);
        docu.edit();
        docu.fieldByName("OTKLPROC").setValue(10);
        docu.post();
        // 10 percent of the total 350.50 is 35.05.
        QCOMPARE(money(docu.fieldByName("OTKLSUM").value()), QStringLiteral("35.05"));
        services.setCurrentRow(0); // the line moved down above: the second service
        d.DBGU->setFocus();
        QTest::keyClick(d.DBGU, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(services.recordCount(), 1);
        // Row 0 is now service 3 with 250.50, so 350.50 falls to 100.00.
        QCOMPARE(money(docu.fieldByName("TOTAL").value()), QStringLiteral("100.00"));
        d.acUMovesDelete->trigger();
        QCOMPARE(money(docu.fieldByName("TOTAL").value()), QStringLiteral("0.00"));
        // The deviation amount is not recalculated when the total falls to zero: 0.00 less the
        // 35.05 kept from before gives -35.05.
        QCOMPARE(money(docu.fieldByName("TOTAL_WOTKL").value()), QStringLiteral("-35.05"));
        QVERIFY(m_rec.texts().isEmpty());
        d.acUMovesDelete->trigger(); // an empty list: nothing
        QCOMPARE(services.recordCount(), 0);

        // The order is modified, so closing asks a question; No lets the window close and drops
        // the new order.
        m_rec.answer = MB::ResultNo;
        d.reject();
        QVERIFY(!d.isVisible());
    }

    /** A database file gone from under its name takes no new order and no save. */
    void goneDatabaseFileStoresNothing()
    {
        auto run = start(QStringLiteral("gone"));
        TfrmDocu &d = *run->docu;
        CachedList &docu = *run->main->cdsDocu;
        const QString file = DM->xConnection.params().database;
        // Counted before openNew(). The order created there is discarded again below, so the last
        // comparison still expects this number.
        const int orders = docu.recordCount();
        openNew(*run, 1);
        d.UslugaDialog = standIn({{"USLUGA_ID", 1}});
        d.acUMovesAppend->trigger();
        // The file is renamed and not deleted, so it can be put back for the steps that need the
        // database again.
        QVERIFY(QFile::rename(file, file + QStringLiteral(".moved")));

        // Saving: refused with the reason, the editor keeps the line.
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY2(m_rec.errors[0].contains(QStringLiteral("больше не существует")),
                 qPrintable(m_rec.errors[0]));
        QVERIFY(d.isVisible());
        QCOMPARE(d.cdsUMoves->recordCount(), 1);
        m_rec.errors.clear();
        m_rec.answer = MB::ResultNo;
        // The file has to be back before reject(), because dropping a new order deletes its row
        // from the database.
        QVERIFY(QFile::rename(file + QStringLiteral(".moved"), file));
        d.reject();
        QVERIFY(!d.isVisible());

        // A new order: nothing appended.
        QVERIFY(QFile::rename(file, file + QStringLiteral(".moved")));
        // The refusal reaches the caller as an exception, and the journal must not keep a row for
        // an order that was not stored.
        QVERIFY_THROWS_EXCEPTION(corv::db::DatabaseError, run->main->AppendNewDocu(1));
        QCOMPARE(docu.recordCount(), orders);
        QVERIFY(QFile::rename(file + QStringLiteral(".moved"), file));
    }

    /** A service line the order's total cannot hold never enters the order. */
    void aLineTheTotalCannotHoldIsRefused()
    {
        // The line dialogs accept the amount here, so the refusal has to come from the editor when
        // it works out the order's total. Append and edit are both tried.
        auto run = start(QStringLiteral("overflow"));
        TfrmDocu &d = *run->docu;
        CachedList &docu = *run->main->cdsDocu;
        CachedList &services = *d.cdsUMoves;
        openNew(*run, 1);
        d.UslugaDialog = standIn({{"USLUGA_ID", 1}});
        d.acUMovesAppend->trigger();
        QCOMPARE(money(docu.fieldByName("TOTAL").value()), QStringLiteral("300.00"));

        // Each fits a line; the sum no longer fits the order's total.
        const QString huge = QStringLiteral("9999999999999999.00");
        // 300.00 plus 9999999999999999.00 makes 10000000000000299.00, one digit more than the line
        // amount. The appended line has to disappear again, leaving one line and the total 300.00.
        d.UslugaDialog = standIn({{"USLUGA_ID", 1}, {"SUMMA", huge}});
        d.acUMovesAppend->trigger();
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY2(m_rec.errors[0].startsWith(QStringLiteral("Строка не принята")),
                 qPrintable(m_rec.errors[0]));
        QCOMPARE(services.recordCount(), 1);
        QCOMPARE(money(docu.fieldByName("TOTAL").value()), QStringLiteral("300.00"));

        // An edit that would not fit keeps the line as it was.
        m_rec.errors.clear();
        // A second line of 300.00 brings the total to 600.00. Raising the first line to the huge
        // amount would again give 10000000000000299.00, so the edit is undone: the line keeps
        // 300.00 and the total 600.00.
        d.UslugaDialog = standIn({{"USLUGA_ID", 1}});
        d.acUMovesAppend->trigger();
        services.setCurrentRow(0);
        d.UslugaDialog = standIn({{"SUMMA", huge}});
        d.acUMovesEdit->trigger();
        QCOMPARE(m_rec.errors.size(), 1);
        QCOMPARE(services.recordCount(), 2);
        QCOMPARE(money(services.valueAt(0, "SUMMA")), QStringLiteral("300.00"));
        QCOMPARE(money(docu.fieldByName("TOTAL").value()), QStringLiteral("600.00"));
        m_rec.errors.clear();

        m_rec.answer = MB::ResultNo;
        d.reject();
    }

    // Follows an order from its first line through saving to a second opening. The order of the
    // lines is checked three times: in the editor before the save, in the ids handed to the
    // write-off, and after reading back.
    void saveAndReopen()
    {
        auto run = start(QStringLiteral("save"));
        TfrmDocu &d = *run->docu;
        // Without this option, which start() turns off, the save would not be expected to call the
        // write-off stub.
        MyUchetOptions.AutoSklad = true;
        const int id = openNew(*run, 1);
        d.ProductDialog = standIn({{"PRODUCT_ID", 2}});
        d.acPMovesAppend->trigger();
        d.ProductDialog = standIn({{"PRODUCT_ID", 3}});
        d.acPMovesAppend->trigger();
        for (int service : {1, 2, 5}) {
            d.UslugaDialog = standIn({{"USLUGA_ID", service}});
            d.acUMovesAppend->trigger();
        }
        // The last service moves up one place, the second item to the top.
        d.cdsUMoves->setCurrentRow(2);
        // Services 1,2,5 become 1,5,2 when row 2 moves up, and items 2,3 become 3,2 when row 1
        // does.
        d.acUMovesUp->trigger();
        d.cdsPMoves->setCurrentRow(1);
        d.acPMovesUp->trigger();
        // Before saving, the editor (and so a receipt printed now) already has the new order.
        QCOMPARE(column(*d.cdsUMoves, "USLUGA_ID"), QStringLiteral("1,5,2"));
        QCOMPARE(column(*d.cdsPMoves, "PRODUCT_ID"), QStringLiteral("3,2"));
        d.cdsDocu->edit();
        d.cdsDocu->fieldByName("COMMENT").setValue(QStringLiteral("каблук"));
        d.cdsDocu->fieldByName("RECEIVED").setValue(QStringLiteral("100"));
        d.cdsDocu->post();

        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QVERIFY(!d.IsModified());
        QCOMPARE(m_writeOffs, 1);
        // The write-off gets the services in the order shown in the editor, not in the order they
        // were added.
        QCOMPARE(m_writeOffServices, QList<int>({1, 5, 2}));
        const QString where = QStringLiteral(" WHERE ID=%1").arg(id);
        QCOMPARE(money(value("SELECT TOTAL FROM DOCU" + where)), QStringLiteral("1150.00"));
        // The total 1150.00 less the 100 received leaves a debt of 1050.00.
        QCOMPARE(money(value("SELECT DEBT FROM DOCU" + where)), QStringLiteral("1050.00"));
        QCOMPARE(value("SELECT COMMENT FROM DOCU" + where).toString(), QStringLiteral("каблук"));

        // Opened again, the lines come in their stored order.
        open(*run, id);
        QCOMPARE(column(*d.cdsUMoves, "USLUGA_ID"), QStringLiteral("1,5,2"));
        // The lines are not renumbered by a move or a save: service 5 was added third and still
        // has NUM 3, though it now stands second.
        QCOMPARE(column(*d.cdsUMoves, "NUM"), QStringLiteral("1,3,2"));
        QCOMPARE(column(*d.cdsPMoves, "PRODUCT_ID"), QStringLiteral("3,2"));
        QCOMPARE(d.DBGU->model()->rowCount(), 3);
        QCOMPARE(d.edDebt->text(), d.cdsDocu->fieldByName("DEBT").displayText());
        QCOMPARE(d.cbComment->currentText(), QStringLiteral("каблук"));

        // Storing without any change still writes off the goods.
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(m_writeOffs, 2);
    }

    // An answer of 0 stands in the rows where no question is expected. "restored" means that the
    // list and the database hold the old values, which is also the result for an order that was
    // not changed at all.
    void closing_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<QString>("outcome"); // stored, restored, deleted
        const int ok = QDialog::Accepted, cancel = QDialog::Rejected;
        QTest::newRow("OK, unchanged") << false << false << ok << 0 << false << "restored";
        QTest::newRow("OK, changed") << false << true << ok << 0 << false << "stored";
        QTest::newRow("OK, new") << true << true << ok << 0 << false << "stored";
        QTest::newRow("Cancel, changed, Yes")
            << false << true << cancel << MB::ResultYes << true << "stored";
        QTest::newRow("Cancel, changed, No, existing")
            << false << true << cancel << MB::ResultNo << true << "restored";
        QTest::newRow("Cancel, changed, No, new")
            << true << true << cancel << MB::ResultNo << true << "deleted";
        QTest::newRow("Cancel, unchanged, new")
            << true << false << cancel << 0 << false << "deleted";
        QTest::newRow("Cancel, unchanged, existing")
            << false << false << cancel << 0 << false << "restored";
    }
    // Runs every way of closing through the same checks: whether the question appears, that no
    // pending change is left in memory, and whether the order is stored, restored or deleted.
    void closing()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, change);
        QFETCH(int, result);
        QFETCH(int, answer);
        QFETCH(bool, asks);
        QFETCH(QString, outcome);
        auto run = start(QStringLiteral("closing"));
        TfrmDocu &d = *run->docu;
        // The comma expression opens order 1 and then yields its id, so both branches give the id
        // of the order in the editor.
        const int id = isNew ? openNew(*run, 1) : (open(*run, 1), 1);
        const QString where = QStringLiteral(" WHERE DOC_ID=%1").arg(id);
        const int services = count("SELECT COUNT(*) FROM UMOVES" + where);
        const QVariant comment =
            value(QStringLiteral("SELECT COMMENT FROM DOCU WHERE ID=%1").arg(id));
        // One service is added and the first line deleted, so the lines differ but their number
        // does not: 2, 3, 2 for order 1 and 0, 1, 0 for a new order. That is why the stored
        // outcome can be compared with the count taken before.
        if (change) {
            d.UslugaDialog = standIn({{"USLUGA_ID", 4}});
            d.acUMovesAppend->trigger();
            d.cdsUMoves->setCurrentRow(0);
            d.acUMovesDelete->trigger();
            d.cdsDocu->edit();
            d.cdsDocu->fieldByName("COMMENT").setValue(QStringLiteral("новое"));
            d.cdsDocu->post();
            QVERIFY(d.IsModified());
        }
        // Read before closing, since for a stored order the database must show exactly the total
        // the editor had.
        const QString total = money(d.cdsDocu->fieldByName("TOTAL").value());
        m_rec.answer = answer;
        // done() takes the result directly, so one call covers both OK and Cancel.
        d.done(result);
        QVERIFY(!d.isVisible());
        QCOMPARE(m_rec.texts().size(), asks ? 1 : 0);
        if (asks)
            QCOMPARE(m_rec.texts().first(), QStringLiteral("Документ был изменен.\rСохранить "
                                                           "внесенные в документ изменения?\r\r"));
        QVERIFY(!d.cdsDocu->hasPendingChanges());
        QVERIFY(!d.cdsUMoves->isOpen());
        const QString docu = QStringLiteral(" FROM DOCU WHERE ID=%1").arg(id);
        // A new order that was not kept has to go from the database and from the journal list.
        // There is nothing further to compare, so the test returns.
        if (outcome == QLatin1String("deleted")) {
            QCOMPARE(count("SELECT COUNT(*)" + docu), 0);
            QVERIFY(!d.cdsDocu->locate("ID", id));
            return;
        }
        QCOMPARE(count("SELECT COUNT(*)" + docu), 1);
        QVERIFY(d.cdsDocu->locate("ID", id));
        if (outcome == QLatin1String("stored")) {
            QCOMPARE(value("SELECT COMMENT" + docu).toString(), QStringLiteral("новое"));
            QCOMPARE(count("SELECT COUNT(*) FROM UMOVES" + where), services);
            QCOMPARE(money(value("SELECT TOTAL" + docu)), total);
            QCOMPARE(d.cdsDocu->fieldByName("COMMENT").asString(), QStringLiteral("новое"));
        } else {
            // The comment and the total in memory must match the database again. The order is
            // opened once more because closing also closed the line list, and only reopening shows
            // that its lines came back.
            QCOMPARE(value("SELECT COMMENT" + docu), comment);
            QCOMPARE(d.cdsDocu->fieldByName("COMMENT").value(), comment);
            QCOMPARE(money(d.cdsDocu->fieldByName("TOTAL").value()),
                     money(value("SELECT TOTAL" + docu)));
            open(*run, id);
            QCOMPARE(d.cdsUMoves->recordCount(), services);
            d.reject();
        }
    }

    void closingQuestionUnanswered()
    {
        // The question closed without Yes or No: the editor stays open with the changes.
        auto run = start(QStringLiteral("unanswered"));
        TfrmDocu &d = *run->docu;
        open(*run, 1);
        d.cdsDocu->edit();
        d.cdsDocu->fieldByName("COMMENT").setValue(QStringLiteral("новое"));
        d.cdsDocu->post();
        m_rec.answer = MB::ResultCancel;
        // The first reject() is held up by the unanswered question. The second one, with the
        // answer No, drops the changes so that the test can end.
        d.reject();
        QCOMPARE(m_rec.boxes.size(), 1);
        QVERIFY(d.isVisible());
        QVERIFY(d.IsModified());
        QCOMPARE(d.cdsDocu->fieldByName("COMMENT").asString(), QStringLiteral("новое"));
        m_rec.answer = MB::ResultNo;
        d.reject();
        QVERIFY(!d.isVisible());
        QVERIFY(!d.cdsDocu->hasPendingChanges());
    }

    // A save without a customer is refused with a message, and the operator can go on: the window
    // stays, the mark stays and the order is still being edited.
    void okWithoutCustomer()
    {
        auto run = start(QStringLiteral("nocustomer"));
        TfrmDocu &d = *run->docu;
        open(*run, 1);
        d.cdsDocu->edit();
        // No post() follows on purpose. The order is still in the Edit state when OK is clicked,
        // and the check below expects the refusal to leave it there.
        d.cdsDocu->fieldByName("ZAKAZCH_ID").clear();
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QVERIFY(d.isVisible());
        QCOMPARE(m_rec.texts(), QList<QString>({QStringLiteral(
                                    "Не заполнено обязательное поле Заказчик.\rЗаполните указанное "
                                    "поле.")}));
        QVERIFY(d.IsModified());
        QCOMPARE(d.cdsDocu->state(), CachedList::State::Edit);
        m_rec.answer = MB::ResultNo;
        d.reject();
        QVERIFY(!d.isVisible());
        // Order 1 belongs to customer 2 in the template, so the cleared field did not reach the
        // database.
        QCOMPARE(value("SELECT ZAKAZCH_ID FROM DOCU WHERE ID=1").toInt(), 2);
    }

    // Each statement changes something the test has changed in the editor as well: the header
    // through its comment, or the service line with NUM 2 through its amount. A change to a row
    // the editor leaves alone would not cause this conflict.
    void twoWorkstations_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("header changed") << "UPDATE DOCU SET COMMENT='другое' WHERE ID=1";
        QTest::newRow("header deleted") << "DELETE FROM DOCU WHERE ID=1";
        // The header is stored first: this refusal must take it back too.
        QTest::newRow("service line changed")
            << "UPDATE UMOVES SET SUMMA=1 WHERE DOC_ID=1 AND NUM=2";
    }
    // Two stores of the same order meet. The second one has to be refused as a whole, and the
    // operator's own changes have to stay in the window.
    void twoWorkstations()
    {
        QFETCH(QString, elsewhere);
        auto run = start(QStringLiteral("two"));
        TfrmDocu &d = *run->docu;
        MyUchetOptions.AutoSklad = true;
        const QString before = value("SELECT COMMENT FROM DOCU WHERE ID=1").toString();
        const int servicesBefore = count("SELECT COUNT(*) FROM UMOVES WHERE DOC_ID=1");
        open(*run, 1);
        d.UslugaDialog = standIn({{"USLUGA_ID", 4}});
        d.acUMovesAppend->trigger();
        // Row 1 is the line with NUM 2, the one that the third data row changes from the other
        // side.
        d.cdsUMoves->setCurrentRow(1);
        d.UslugaDialog = standIn({{"SUMMA", "555"}});
        d.acUMovesEdit->trigger();
        d.cdsDocu->edit();
        d.cdsDocu->fieldByName("COMMENT").setValue(QStringLiteral("моё"));
        d.cdsDocu->post();

        // The other workstation stores first.
        {
            // A second connection with the same parameters plays the other workstation. It is
            // opened after the editor has read the order, so the editor's copy is out of date when
            // OK is clicked.
            corv::db::Connection other;
            other.open(DM->xConnection.params());
            other.execute(elsewhere);
            other.close();
        }
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QCOMPARE(m_rec.errors.size(), 1);
        QCOMPARE(m_rec.errors.first(), RefusedOrderMessage());
        m_rec.errors.clear();
        // Nothing lost: the window, its mark and its changes stay; no write-off ran.
        QVERIFY(d.isVisible());
        QVERIFY(d.IsModified());
        QVERIFY(d.windowTitle().endsWith(" *"));
        // The write-off option is on, so a zero here means that the refusal came before the
        // write-off.
        QCOMPARE(m_writeOffs, 0);
        QCOMPARE(d.cdsUMoves->recordCount(), 3);
        QCOMPARE(money(d.cdsUMoves->valueAt(1, "SUMMA")), QStringLiteral("555.00"));
        QCOMPARE(d.cdsDocu->fieldByName("COMMENT").asString(), QStringLiteral("моё"));
        // Nothing of this store reached the database.
        if (!elsewhere.startsWith("DELETE")) {
            QCOMPARE(count("SELECT COUNT(*) FROM UMOVES WHERE DOC_ID=1"), servicesBefore);
            // Only in this row can the old comment be expected. In "header changed" the other
            // workstation has written its own comment, so the stored text differs for that reason
            // alone.
            if (elsewhere.contains("UMOVES"))
                QCOMPARE(value("SELECT COMMENT FROM DOCU WHERE ID=1").toString(), before);
        }
        QVERIFY(!m_rec.texts().size());
        m_rec.answer = MB::ResultNo;
        d.reject();
        QVERIFY(!d.isVisible());
    }

    // An error from the database during the save has to undo the parts that were already written,
    // here the new item line that goes in before the services.
    void serverErrorStoresNothing()
    {
        auto run = start(QStringLiteral("server"));
        TfrmDocu &d = *run->docu;
        MyUchetOptions.AutoSklad = true;
        open(*run, 1);
        d.ProductDialog = standIn({{"PRODUCT_ID", 2}});
        d.acPMovesAppend->trigger();
        // A service the database does not know: the services are stored last.
        d.UslugaDialog = standIn({{"USLUGA_ID", 999}, {"SUMMA", "10"}});
        d.acUMovesAppend->trigger();
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QCOMPARE(m_rec.errors.size(), 1);
        // A conflict between workstations has its own message, and an ordinary database error must
        // not be reported as one.
        QVERIFY(m_rec.errors.first() != RefusedOrderMessage());
        m_rec.errors.clear();
        QVERIFY(d.isVisible());
        QCOMPARE(m_writeOffs, 0);
        // Order 1 had one item line and a total of 800.00. Both are unchanged, so the added item
        // was rolled back together with the failed service.
        QCOMPARE(count("SELECT COUNT(*) FROM PMOVES WHERE DOC_ID=1"), 1);
        QCOMPARE(money(value("SELECT TOTAL FROM DOCU WHERE ID=1")), QStringLiteral("800.00"));
        m_rec.answer = MB::ResultNo;
        d.reject();
        QVERIFY(!d.isVisible());
    }

    // Unlike openNew(), this test leaves the editor connected, so AppendNewDocu() goes on to open
    // it. The query on a table that does not exist makes that fail after the order row was
    // created.
    void newOrderTheEditorCannotOpenIsRemoved()
    {
        auto run = start(QStringLiteral("openfail"));
        // The item lines cannot be read: the editor cannot open on the new order.
        run->docu->cdsPMoves->setSql(
            QStringLiteral("SELECT * FROM NO_SUCH_TABLE WHERE DOC_ID=:CURDOC_ID"));
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM DOCU"));
        bool failed = false;
        try {
            run->main->AppendNewDocu(1);
        } catch (const std::exception &) {
            failed = true;
        }
        QVERIFY(failed);
        // The same count as before shows that the stored row was taken back when the editor
        // failed.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DOCU")), before);
        QVERIFY(!run->docu->isVisible());
    }

    void customerPick_data()
    {
        QTest::addColumn<bool>("bookRight");
        QTest::newRow("without the directory right") << false;
        QTest::newRow("with the directory right") << true;
    }
    // The customer directory opened from the order serves for picking. Without the directory
    // right, picking still works but the actions that change, export or import the list are
    // disabled.
    void customerPick()
    {
        QFETCH(bool, bookRight);
        auto run = start(QStringLiteral("pick"));
        TfrmDocu &d = *run->docu;
        // Set after start(), which switches this right on.
        GL.DostupBook = bookRight;
        open(*run, 1);
        // The flags start at the opposite of what is expected. If the callback did not run, the
        // comparisons below would fail instead of passing on leftover values.
        bool mayAppend = !bookRight, mayEdit = !bookRight, mayDelete = !bookRight;
        bool mayExport = !bookRight, mayImport = !bookRight;
        bool enter = false;
        // The callback is registered before the click, because the click returns only after the
        // modal window has closed.
        whenModal([&](QWidget *modal) {
            auto *book = qobject_cast<TfrmBookZakazch *>(modal);
            QVERIFY(book);
            // The enabled states are refreshed by hand, so they are read for the current rights
            // and do not depend on when the window was last idle.
            book->ActionListUpdate();
            mayAppend = book->acAppend->isEnabled();
            mayEdit = book->acEdit->isEnabled();
            mayDelete = book->acDelete->isEnabled();
            mayExport = book->acExport->isEnabled();
            mayImport = book->acImport->isEnabled();
            // A shortcut or a stale enabled state must not export either (the export dialog
            // would stay open here).
            if (!bookRight) {
                book->acExport->setEnabled(true);
                book->acExport->trigger();
            }
            enter = book->acEnter->isVisible() && book->acEnter->isEnabled();
            // Order 1 has customer 2, so picking customer 3 is a real change and IsModified()
            // below has something to show.
            book->cdsBook->locate("ID", 3);
            book->acEnter->trigger();
        });
        QTest::mouseClick(d.sbBookZakazch, Qt::LeftButton);
        QVERIFY(enter);
        QCOMPARE(mayAppend, bookRight);
        QCOMPARE(mayEdit, bookRight);
        QCOMPARE(mayDelete, bookRight);
        // Picking is all: no export of the whole list, no import.
        QCOMPARE(mayExport, bookRight);
        QCOMPARE(mayImport, bookRight);
        QCOMPARE(d.cdsDocu->fieldByName("ZAKAZCH_ID").asInt(), 3);
        QVERIFY(d.IsModified());
        QCOMPARE(d.cbZakazch->currentText(), d.cdsDocu->fieldByName("ZAKAZCH_NAMEAP").asString());
        m_rec.answer = MB::ResultNo;
        d.reject();
    }

    // Typing any part of a customer's name offers the matching customers, choosing one writes its
    // id into the order, and a text that matches nobody changes nothing.
    void customerComboFiltersAsTyped()
    {
        auto run = start(QStringLiteral("combo"));
        TfrmDocu &d = *run->docu;
        open(*run, 1);
        QComboBox *cb = d.cbZakazch;
        // The customers' own list model: opening the editor copies nothing.
        QCOMPARE(cb->model(), static_cast<QAbstractItemModel *>(DM->lmZakazchLU));
        QCOMPARE(cb->count(), DM->cdsZakazchLU->recordCount());
        const int before = d.cdsDocu->fieldByName("ZAKAZCH_ID").asInt();
        // The last customer in the list is the target. The check two lines below makes sure it is
        // not the order's present one, since then the choice would prove nothing.
        const int row = DM->cdsZakazchLU->recordCount() - 1;
        const int wanted = DM->cdsZakazchLU->valueAt(row, "ID").toInt();
        QVERIFY(wanted != before);
        const QString text = DM->cdsZakazchLU->valueAt(row, "NAMEAP").toString();
        // A piece from the middle of the text, in other letter case.
        const QString piece = text.mid(2, 4).toUpper();

        // As the line edit asks its completer on every key (QTest types no Cyrillic).
        cb->lineEdit()->setText(piece);
        QCompleter *completer = cb->completer();
        completer->setCompletionPrefix(piece);
        QVERIFY(completer->completionCount() > 0);
        int found = -1;
        // setCurrentRow() returns false past the last completion, which ends the loop. Each
        // proposal must contain the typed piece in whatever case, and the customer's id in
        // UserRole picks the wanted row, because different customers may share a name.
        for (int i = 0; completer->setCurrentRow(i); ++i) {
            const QString shown = completer->currentCompletion();
            QVERIFY2(shown.contains(piece, Qt::CaseInsensitive), qPrintable(shown));
            if (completer->currentIndex().data(Qt::UserRole).toInt() == wanted)
                found = i;
        }
        QVERIFY(found >= 0);
        completer->setCurrentRow(found);
        // Emitted by hand as if the operator had picked the row in the popup; the editor has to
        // take the id from the index and not from the typed piece.
        emit completer->activated(completer->currentIndex());
        QCOMPARE(d.cdsDocu->fieldByName("ZAKAZCH_ID").asInt(), wanted);
        QCOMPARE(cb->currentText(), text);

        // A text that names nobody: the order keeps its customer, and shows it again.
        cb->lineEdit()->setText(QStringLiteral("нет такого"));
        // setText() does not emit textEdited(), so both signals are sent here to imitate typing
        // and leaving the field.
        emit cb->lineEdit()->textEdited(cb->lineEdit()->text());
        emit cb->lineEdit()->editingFinished();
        QCOMPARE(d.cdsDocu->fieldByName("ZAKAZCH_ID").asInt(), wanted);
        QCOMPARE(cb->currentText(), text);
        m_rec.answer = MB::ResultNo;
        d.reject();
    }

    // A name typed while the customer list is being read again still has to find its customer.
    void customerTypedWhileTheCustomersLoad()
    {
        auto run = start(QStringLiteral("comboloading"));
        TfrmDocu &d = *run->docu;
        open(*run, 1);
        CachedList &customers = *DM->cdsZakazchLU;
        // The id and the name are taken now, because after reopen() the rows are not there to
        // read.
        const int row = customers.recordCount() - 1;
        const int wanted = customers.valueAt(row, "ID").toInt();
        const QString text = customers.valueAt(row, "NAMEAP").toString();
        d.cdsDocu->edit();
        // With the field empty, the id found at the end can only come from the typed name.
        d.cdsDocu->fieldByName("ZAKAZCH_ID").clear();
        // Read again (a directory changed them), their rows not here yet.
        customers.reopen();
        // Makes sure that the list is still loading. If the rows had already arrived, the rest
        // would pass without testing this case.
        QVERIFY(customers.isFetching());
        QComboBox *cb = d.cbZakazch;
        cb->lineEdit()->setText(text);
        emit cb->lineEdit()->textEdited(cb->lineEdit()->text());
        emit cb->lineEdit()->editingFinished();
        QCOMPARE(d.cdsDocu->fieldByName("ZAKAZCH_ID").asInt(), wanted);
        QCOMPARE(cb->currentText(), text);
        m_rec.answer = MB::ResultNo;
        d.reject();
    }

    void customerHistory()
    {
        auto run = start(QStringLiteral("history"));
        TfrmDocu &d = *run->docu;
        open(*run, 1);
        QString name;
        // Stays -1 if the window did not open, so the check for at least one row fails in that
        // case too.
        int rows = -1;
        whenModal([&](QWidget *modal) {
            auto *info = qobject_cast<TfrmZakazchInfo *>(modal);
            QVERIFY(info);
            name = info->lbZakazchName->text();
            rows = info->DBGrid1->model()->rowCount();
            info->reject();
        });
        QTest::mouseClick(d.sbZakazchInfo, Qt::LeftButton);
        QCOMPARE(name, d.cdsDocu->fieldByName("ZAKAZCH_NAME").asString());
        QVERIFY(rows >= 1);
        // Looking at the history changes nothing in the order, so it closes without a question and
        // no answer is prepared.
        d.reject();
    }

    // Hiding the hint has to shrink the window, clear the option in memory and write it to the
    // ini, so that the choice holds for the next start.
    void hintPanel()
    {
        auto run = start(QStringLiteral("hint"));
        TfrmDocu &d = *run->docu;
        open(*run, 1);
        QVERIFY(d.PanelHint->isVisible());
        // The button shows only a cross: its tooltip, shown on pointing at it, says what it does.
        const QPoint at = d.sbHideHint->rect().center();
        // A help event sent straight to the button replaces the wait for a resting mouse pointer.
        QHelpEvent help(QEvent::ToolTip, at, d.sbHideHint->mapToGlobal(at));
        QApplication::sendEvent(d.sbHideHint, &help);
        QTRY_COMPARE(QToolTip::text(), QStringLiteral("Убрать  сообщение"));
        QToolTip::hideText();
        // Taken before the click, since the window is expected to give back the height of the
        // hidden panel.
        const int height = d.height();
        QTest::mouseClick(d.sbHideHint, Qt::LeftButton);
        QVERIFY(!d.PanelHint->isVisible());
        QVERIFY(d.height() < height);
        QVERIFY(!MyApplicationOptions.ShowHintMes);
        QVERIFY(!corv::readShowHintMes(run->main->iniPath()));
        d.reject();

        // A program started with the setting off shows the editor without the panel.
        run.reset();
        // The first run is destroyed before this one starts, because both would work through the
        // globals DM and GL. The new run gets an ini of its own without the saved setting, so the
        // option is set by hand below.
        auto again = start(QStringLiteral("hint2"));
        MyApplicationOptions.ShowHintMes = false;
        open(*again, 1);
        QVERIFY(!again->docu->PanelHint->isVisible());
        again->docu->reject();
    }

    void printReceipt()
    {
        // The templates lie beside the program.
        const QDir reports(QCoreApplication::applicationDirPath() + QStringLiteral("/Reports"));
        // The templates are copied from the source tree named by the environment variable to the
        // place beside the test program. QFile::copy() does not overwrite, so templates already
        // there stay as they are.
        QDir().mkpath(reports.path());
        const QDir source(qEnvironmentVariable("CORVIMEND_SOURCE_DIR") +
                          QStringLiteral("/Reports"));
        for (const QString &file : source.entryList({QStringLiteral("*.frf")}, QDir::Files))
            QFile::copy(source.filePath(file), reports.filePath(file));
        auto run = start(QStringLiteral("print"));
        TfrmDocu &d = *run->docu;
        open(*run, 2);
        // Printed before saving: the receipt shows what the editor holds.
        d.cdsDocu->edit();
        d.cdsDocu->fieldByName("COMMENT").setValue(QStringLiteral("Несохраненная отметка"));
        d.cdsDocu->post();
        QStringList texts;
        // The hook receives the finished report and collects its text items, so the test reads
        // what would be printed. It holds a reference to the local list and is therefore emptied
        // right after the print.
        TReportObjects::PreviewHook = [&texts](const corv::report::PreparedReport &report) {
            for (const corv::report::Page &page : report.pages)
                for (const corv::report::Primitive &p : page.items)
                    if (auto *t = std::get_if<corv::report::TextItem>(&p))
                        texts << t->text;
        };
        // Printed while the change is only in memory; the order is not saved at any point in this
        // test.
        d.acPrintKvit->trigger();
        TReportObjects::PreviewHook = {};
        const QString all = texts.join(QLatin1Char('\n'));
        QVERIFY2(all.contains(QStringLiteral("Несохраненная отметка")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Прошивка подошвы")), qPrintable(all));
        QVERIFY2(all.contains(QStringLiteral("Ботинки мужские")), qPrintable(all));
        m_rec.answer = MB::ResultNo;
        d.reject();
    }

    /** "TOVAR_ID KOLVO" of every goods line of the order's write-offs, one string per document. */
    static QStringList writeOffs(int docuId)
    {
        QStringList docs;
        const corv::db::ResultSet d = DM->xConnection.select(
            QStringLiteral("SELECT ID, COMMENT FROM DOCS WHERE DOCU_ID=%1 AND KINDDOC_ID=102 "
                           "ORDER BY ID")
                .arg(docuId));
        for (int i = 0; i < d.rows.size(); ++i) {
            const corv::db::ResultSet m = DM->xConnection.select(
                QStringLiteral("SELECT TOVAR_ID, KOLVO FROM MOVES WHERE DOC_ID=%1 ORDER BY NPP")
                    .arg(d.value(i, "ID").toInt()));
            QStringList lines;
            for (const QVariantList &row : m.rows)
                lines << row[0].toString() + ' ' + row[1].value<corv::Decimal>().toString();
            // An example of one entry: " | 1 1.000; 3 0.100" is a document with an empty comment
            // and two lines, 1.000 of goods 1 and 0.100 of goods 3.
            docs << d.value(i, "COMMENT").toString() + " | " + lines.join("; ");
        }
        return docs;
    }

    void writeOffFollowsTheOrder_data()
    {
        QTest::addColumn<bool>("periodClosedBetween");
        QTest::addColumn<QStringList>("afterRemoval");
        QTest::newRow("open period: replaced") << false << QStringList{" | 3 0.100"};
        // Order 1 consumes goods 1 and 3; the closed write-off keeps both, the difference
        // gives goods 1 back.
        QTest::newRow("closed period: the difference")
            << true << QStringList{" | 1 1.000; 3 0.100", DifferenceComment() + " | 1 -1.000"};
    }
    // Saving an order again must bring its goods documents into line. In an open period the
    // earlier document is replaced; in a closed one it stays, and a second document carries the
    // difference.
    void writeOffFollowsTheOrder()
    {
        QFETCH(bool, periodClosedBetween);
        QFETCH(QStringList, afterRemoval);
        auto run = start(QStringLiteral("writeoff"));
        TfrmDocu &d = *run->docu;
        // Called after start(), because it has to take the place of the stub that start()
        // installed.
        WireDocuEditor(*run->main); // the real write-off
        MyUchetOptions.AutoSklad = true;
        if (periodClosedBetween) {
            // The order's write-off was made in a period that has been closed since.
            DM->xConnection.execute("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) "
                                    "VALUES (77, '2020-01-01', '2020-01-31', '*')");
            // The document is written while period 77 is still active, and the period is closed
            // only afterwards. The editor then finds a write-off it may not replace.
            SaveSoputTovar(DM->xConnection, 1, QDate(2020, 1, 10), 77, {1, 3});
            DM->xConnection.execute("UPDATE RPERIOD SET ACT='#' WHERE ID=77");
        } else {
            // Two stores without a change: one write-off with the order's lines.
            for (int store = 0; store < 2; ++store) {
                // Saving twice shows that a store replaces the write-off: if it added one each
                // time, the list below would have two entries.
                open(*run, 1);
                QTest::mouseClick(d.btnOk, Qt::LeftButton);
                QVERIFY(!d.isVisible());
            }
            QCOMPARE(writeOffs(1), QStringList{" | 1 1.000; 3 0.100"});
        }
        // A service line removed: the write-off follows.
        open(*run, 1);
        // With the first service goods 1 drop out. In the open period one document with goods 3
        // remains; in the closed one goods 1 come back as 0 less 1.000, that is -1.000, and goods
        // 3 do not appear in the difference because 0.100 less 0.100 is nothing.
        d.cdsUMoves->setCurrentRow(0);
        d.acUMovesDelete->trigger();
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(writeOffs(1), afterRemoval);
    }

    void refusedWriteOffKeepsTheStoredOrder_data()
    {
        QTest::addColumn<bool>("isNew");
        QTest::addColumn<bool>("causeGone"); // the refusal's cause removed before closing
        QTest::newRow("new order, closed without saving again") << true << false;
        QTest::newRow("new order, saved again") << true << true;
        QTest::newRow("existing order, closed without saving again") << false << false;
    }
    // The order and its write-off are stored separately. When the write-off fails, the order stays
    // in the database, the editor stays open, and closing without another save must not remove
    // even a new order.
    void refusedWriteOffKeepsTheStoredOrder()
    {
        QFETCH(bool, isNew);
        QFETCH(bool, causeGone);
        auto run = start(QStringLiteral("refusedwriteoff"));
        TfrmDocu &d = *run->docu;
        WireDocuEditor(*run->main);
        MyUchetOptions.AutoSklad = true;
        if (!isNew) // the order's write-off of an earlier store
            SaveSoputTovar(DM->xConnection, 1, QDate(2030, 1, 10), GL.PeriodId, {1, 3});
        // The trigger makes every insert into MOVES fail. It is created after the earlier
        // write-off was made above, since that write-off inserts into MOVES as well.
        DM->xConnection.execute("CREATE EXCEPTION E_REFUSED 'no write-off today'");
        DM->xConnection.execute("CREATE TRIGGER MOVES_REFUSE FOR MOVES ACTIVE BEFORE INSERT "
                                "POSITION 5 AS BEGIN EXCEPTION E_REFUSED; END");
        const int id = isNew ? openNew(*run, 1) : (open(*run, 1), 1);
        const QStringList before = writeOffs(id);
        // A new order has no write-off yet and the existing one has exactly the one made above, so
        // the later comparisons rest on a known start.
        QCOMPARE(before.size(), isNew ? 0 : 1);
        d.UslugaDialog = standIn({{"USLUGA_ID", 1}});
        d.acUMovesAppend->trigger();
        const int services = d.cdsUMoves->recordCount();

        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        // The order is stored; the write-off's error is shown; the editor stays open.
        QCOMPARE(m_rec.errors.size(), 1);
        QVERIFY2(m_rec.errors.first().contains("no write-off today"),
                 qPrintable(m_rec.errors.first()));
        QVERIFY2(m_rec.errors.first().startsWith(QStringLiteral("Квитанция сохранена, но "
                                                                "сопутствующие товары")),
                 qPrintable(m_rec.errors.first()));
        m_rec.errors.clear();
        QVERIFY(d.isVisible());
        QVERIFY(d.IsStored());
        // Stored and modified hold at the same time: the order is in the database, but its
        // write-off is still to be done, so closing has to ask again.
        QVERIFY(d.IsModified());
        const QString where = QStringLiteral(" WHERE DOC_ID=%1").arg(id);
        QCOMPARE(count("SELECT COUNT(*) FROM UMOVES" + where), services);
        QCOMPARE(writeOffs(id), before); // untouched, not half replaced

        if (causeGone) {
            DM->xConnection.execute("DROP TRIGGER MOVES_REFUSE");
            // With the trigger gone, Yes saves again and this time the write-off goes through,
            // which gives the order its one document.
            m_rec.answer = MB::ResultYes;
        } else {
            m_rec.answer = MB::ResultNo;
        }
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.isVisible());
        QCOMPARE(m_rec.texts().size(), 1); // "Документ был изменен..."
        // The new order survives the answer No here, unlike in closing(), because this time it had
        // been stored before the question came.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM DOCU WHERE ID=%1").arg(id)), 1);
        QCOMPARE(count("SELECT COUNT(*) FROM UMOVES" + where), services);
        if (causeGone)
            QCOMPARE(writeOffs(id).size(), 1);
        else
            QCOMPARE(writeOffs(id), before);
    }

    void deletingAnOrderFromTheJournal_data()
    {
        QTest::addColumn<bool>("closed");
        QTest::newRow("write-off of an open period") << false;
        QTest::newRow("write-off of a closed period") << true;
    }
    // Deleting an order takes its write-off along while the period is open. If the write-off lies
    // in a closed period, the deletion is refused and both stay.
    void deletingAnOrderFromTheJournal()
    {
        QFETCH(bool, closed);
        auto run = start(QStringLiteral("deleting"));
        TfrmMain &w = *run->main;
        DM->xConnection.execute("INSERT INTO RPERIOD (ID, DATE_1, DATE_2, ACT) "
                                "VALUES (77, '2020-01-01', '2020-01-31', '*')");
        // Both rows use the same date; only the period id differs. Period 77 is closed below,
        // after the document exists.
        SaveSoputTovar(DM->xConnection, 2, QDate(2020, 1, 10), closed ? 77 : 1, {2, 5});
        if (closed)
            DM->xConnection.execute("UPDATE RPERIOD SET ACT='#' WHERE ID=77");
        // Read before the deletion, because in the open-period row the document is gone
        // afterwards. The number is part of the expected refusal text.
        const QString number = value("SELECT NUMBER FROM DOCS WHERE DOCU_ID=2").toString();
        QVERIFY(w.cdsDocu->locate("ID", 2));
        m_rec.answer = MB::ResultYes;
        QString refusal;
        // The refusal arrives as an exception. Its text is kept and compared at the end, where an
        // empty string means that nothing was refused.
        try {
            w.acDocsDeleteExecute();
        } catch (const corv::AppError &e) {
            refusal = e.message();
        }
        QCOMPARE(count("SELECT COUNT(*) FROM DOCU WHERE ID=2"), closed ? 1 : 0);
        QCOMPARE(count("SELECT COUNT(*) FROM DOCS WHERE DOCU_ID=2"), closed ? 1 : 0);
        QCOMPARE(w.cdsDocu->locate("ID", 2), closed);
        QCOMPARE(refusal, closed ? ClosedWriteOffMessage(number, QDate(2020, 1, 10)) : QString());
    }

    // The keys for lines have to work wherever the focus is: in a text field, a combo box or a
    // date field.
    void lineKeysFromAnyField()
    {
        auto run = start(QStringLiteral("keys"));
        TfrmDocu &d = *run->docu;
        WireDocuEditor(*run->main); // the real line dialogs
        open(*run, 1);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        struct Key
        {
            QWidget *field;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
            QString dialog;
        };
        // Ins opens the service dialog and Shift+Ins the item dialog, even though the item page is
        // in front in each case. F2 depends on the page, so here it edits an item.
        const QList<Key> keys = {
            {d.edNumber, Qt::Key_Insert, Qt::ShiftModifier, QStringLiteral("Добавить изделие")},
            {d.edNumber, Qt::Key_Insert, Qt::NoModifier, QStringLiteral("Добавить услугу")},
            {d.cbComment, Qt::Key_Insert, Qt::ShiftModifier, QStringLiteral("Добавить изделие")},
            {d.edDateV, Qt::Key_Insert, Qt::ShiftModifier, QStringLiteral("Добавить изделие")},
            // F2 edits a line of the page in front.
            {d.edReceived, Qt::Key_F2, Qt::NoModifier, QStringLiteral("Редактировать изделие")},
        };
        for (const Key &k : keys) {
            d.pcMoves->setCurrentWidget(d.tsPMoves);
            d.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&d));
            k.field->setFocus();
            QTRY_VERIFY(QApplication::focusWidget());
            QString shown;
            // Escape closes the real dialog without a line, and the line counts after the loop
            // confirm it. The callback is set before the key press because the dialog can block
            // the call that sends it.
            whenModal(
                [&shown](QWidget *dialog) {
                    shown = dialog->windowTitle();
                    QTest::keyClick(dialog, Qt::Key_Escape);
                },
                &d);
            // The key goes to the widget that really has the focus, which for a combo box or a
            // date field may be an inner one and not k.field itself.
            QTest::keyClick(QApplication::focusWidget(), k.key, k.modifiers);
            QTRY_COMPARE(shown, k.dialog);
            QTRY_VERIFY(!QApplication::activeModalWidget());
        }
        QCOMPARE(d.cdsPMoves->recordCount(), 1);
        QCOMPARE(d.cdsUMoves->recordCount(), 2);
        QVERIFY(!d.IsModified());

        // Ctrl+Del from a field removes the current line of the page in front.
        d.pcMoves->setCurrentWidget(d.tsUMoves);
        d.cdsUMoves->setCurrentRow(1);
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.cbComment->setFocus();
        QTRY_VERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(d.cdsUMoves->recordCount(), 1);
        QVERIFY(d.IsModified());

        // Paste stays on Ctrl+V.
        QApplication::clipboard()->setText(QStringLiteral("77"));
        // The whole text is selected first, so pasting replaces the number and the field reads
        // exactly "77".
        d.edNumber->setFocus();
        d.edNumber->selectAll();
        QTest::keyClick(d.edNumber, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d.edNumber->text(), QStringLiteral("77"));
        QVERIFY(!QApplication::activeModalWidget());
        m_rec.answer = MB::ResultNo;
        d.reject();
    }

    // The two optional dates can be emptied and set again, and an empty one is stored as NULL. The
    // required date falls back to its old value when it is cleared.
    void datesSetAndCleared()
    {
        auto run = start(QStringLiteral("dates"));
        TfrmDocu &d = *run->docu;
        QDateEdit *const optional[] = {d.edDateV, d.edDateVyd};
        const char *const columns[] = {"DATEV", "DATEVYD"};
        // Reads the column from the database and not from the editor, so it shows what was stored.
        auto stored = [](const char *column) {
            return value(QStringLiteral("SELECT %1 FROM DOCU WHERE ID=1").arg(column));
        };
        const QDate dateP = stored("DATEP").toDate();

        // Cleared: Delete or Backspace on the whole text stores no date.
        open(*run, 1);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        for (int i = 0; i < 2; ++i) {
            optional[i]->setFocus();
            QTest::keyClick(optional[i], Qt::Key_A, Qt::ControlModifier);
            // The first field is emptied with Delete and the second with Backspace, which covers
            // both keys in one pass.
            QTest::keyClick(optional[i], i == 0 ? Qt::Key_Delete : Qt::Key_Backspace);
            QCOMPARE(optional[i]->text().trimmed(), QString());
        }
        // A required date refuses empty: the edit brings it back.
        d.edDateP->setFocus();
        QTest::keyClick(d.edDateP, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(d.edDateP, Qt::Key_Delete);
        // Moving the focus away ends the editing of the required date, and at that moment the old
        // date has to return.
        d.edNumber->setFocus();
        QCOMPARE(d.edDateP->date(), dateP);
        QVERIFY(d.IsModified());
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        for (const char *column : columns)
            QVERIFY2(stored(column).isNull(), column);
        QCOMPARE(stored("DATEP").toDate(), dateP);

        // Opened again: empty; typed in: stored.
        open(*run, 1);
        QVERIFY(QTest::qWaitForWindowActive(&d));
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(optional[i]->text().trimmed(), QString());
            optional[i]->setFocus();
            // Only digits are typed, day first: "05032030" becomes 5 March 2030 and "31122030"
            // becomes 31 December 2030.
            QTest::keyClicks(optional[i], i == 0 ? "05032030" : "31122030");
        }
        // Leaves the last date field before the save, so that the typed date has been taken over.
        d.edNumber->setFocus();
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(stored("DATEV").toDate(), QDate(2030, 3, 5));
        QCOMPARE(stored("DATEVYD").toDate(), QDate(2030, 12, 31));
    }

    /** As a new operator would: Ctrl+N, a kind, Ins, "Добавить услугу", "Сохранить". */
    void newOrderOnTheDemoDatabase()
    {
        // Plays the whole story through real modal windows. Each handler registers the next one
        // before the action that opens the next window, so the nesting of the callbacks follows
        // the nesting of the windows: kind chooser, editor, service dialog, editor again.
        auto run = start(QStringLiteral("story"));
        TfrmMain &w = *run->main;
        const int orders = w.cdsDocu->recordCount();
        QString serviceCaption;
        whenModal([&](QWidget *chooser) {
            auto *list = chooser->findChild<QListWidget *>(QStringLiteral("ListBox"));
            list->setCurrentRow(0);
            whenModal([this, &serviceCaption](QWidget *editor) {
                auto *docu = qobject_cast<TfrmDocu *>(editor);
                QVERIFY(docu);
                // Each step runs after the one before has returned: values, not references.
                whenModal(
                    [this, &serviceCaption, editor, docu](QWidget *dialog) {
                        serviceCaption = dialog->windowTitle();
                        auto *usluga = qobject_cast<TfrmUsluga *>(dialog);
                        // As the operator's choice in the list.
                        const int i =
                            usluga->cbUsluga->findText(QStringLiteral("Проклейка подошвы"));
                        usluga->cbUsluga->setCurrentIndex(i);
                        // setCurrentIndex() does not emit activated(), which an operator's choice
                        // would, so the signal is sent by hand to bring in the service's price.
                        emit usluga->cbUsluga->activated(i);
                        whenModal(
                            [editor, docu](QWidget *again) {
                                // Back in the editor after the dialog: store the order.
                                QCOMPARE(again, editor);
                                savePicture(docu, QStringLiteral("frmDocu.png"));
                                QTest::mouseClick(docu->btnOk, Qt::LeftButton);
                            },
                            dialog);
                        // Comes after the handler for the return to the editor is in place;
                        // closing the dialog first could miss that moment.
                        QTest::mouseClick(usluga->btnOk, Qt::LeftButton);
                    },
                    editor);
                QVERIFY(QTest::qWaitForWindowActive(docu));
                QTest::keyClick(docu, Qt::Key_Insert);
            });
            QTest::mouseClick(chooser->findChild<QPushButton *>(QStringLiteral("Ok")),
                              Qt::LeftButton);
        });
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
        // The journal needs time to show the new order, so the count is retried and not compared
        // once. The next check waits until no modal window is left.
        QTRY_COMPARE(w.cdsDocu->recordCount(), orders + 1);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(serviceCaption, QStringLiteral("Добавить услугу"));
        const int id = w.cdsDocu->fieldByName("ID").asInt();
        QCOMPARE(money(value(QStringLiteral("SELECT TOTAL FROM DOCU WHERE ID=%1").arg(id))),
                 QStringLiteral("500.00"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UMOVES WHERE DOC_ID=%1").arg(id)), 1);
        // The journal shows it with its total.
        const int row = w.cdsDocu->currentRow();
        QStringList cells;
        for (int c = 0; c < w.DBG->model()->columnCount(); ++c)
            cells << w.DBG->model()->index(row, c).data().toString();
        // The grid formats amounts by locale, so a decimal comma and a decimal point are both
        // accepted.
        QVERIFY2(cells.contains(QStringLiteral("500,00")) || cells.contains("500.00"),
                 qPrintable(cells.join('|')));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included in this
// same file, after the class.
CORV_TEST_MAIN(TestDocu)

#include "tst_docu.moc"
