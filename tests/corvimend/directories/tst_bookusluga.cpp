/*
 * Drives the services and products directory windows through their widgets and compares what
 * reaches the database with expected rows. A test calls start(), which copies the demo template,
 * applies extra SQL and builds a Run, the connected program with its rights set. Dialogs are
 * modal, so a test registers a whenModal() handler before it triggers the action that opens the
 * dialog; handlers collect values, and the comparisons mostly follow once the action has returned.
 * Message boxes land in m_rec, and stored rows are read back over a separate connection. cleanup()
 * destroys the Run and fails the test if errors were recorded.
 */
#include "DirectoryTestDb.h"
#include "bindings/DBTreeView.h"
#include "common/RoutsFormat.h"
#include "corvimend/AppHarness.h"
#include "data/CachedList.h"
#include "directories/BookProduct.h"
#include "directories/BookTovar.h"
#include "directories/BookUsluga.h"
#include "directories/NewProduct.h"
#include "directories/NewUslTov.h"
#include "directories/NewUsluga.h"
#include "journal/Main.h"
#include "orders/Docu.h"
#include "orders/Usluga.h"
#include "session/ConnectDB.h"
#include "session/Global.h"
#include "support/TestSupport.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItem>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

using corv::data::CachedList;

namespace {

/** The program's windows on a copy of the demo database, connected, with every right. */
struct Run : AppHarness
{
    // Kept so that tests can read the same database file through rows() while the program has it
    // open.
    QString path;
    // Both window pointers are borrowed from app and hold only as long as this Run does; nothing
    // here deletes them.
    TfrmBookUsluga *services;
    TfrmBookProduct *products;

    // The base is constructed first, so app exists when the member initialisers ask it for the
    // windows. The body then goes from connection to session data to operator and rights, and
    // opens the document lists last.
    Run(const QString &databasePath, const QString &iniPath)
        : AppHarness(iniPath), path(databasePath), services(&app->window<TfrmBookUsluga>()),
          products(&app->window<TfrmBookProduct>())
    {
        dm->xConnection.open(localParams(path));
        LoadSessionData();
        // The operator and rights are written straight into the global GL, with no login dialog.
        // GL outlives a Run, so they are set again for each new one.
        GL.OperatorId = 1;
        GL.ZakView = GL.ZakInsert = GL.ZakEdit = GL.ZakDelete = GL.DostupBook = true;
        main->OpenDocLists();
    }
};

/** Money text of an amount in kopecks, as the lists show it. */
QString money(qint64 kopecks)
{
    // The number is the unscaled value of the decimal: 90000 kopecks stands for 900 roubles.
    // Expected texts built here follow FormatMoney() instead of repeating its format as literals.
    return FormatMoney(corv::Decimal(kopecks, corv::MoneyScale));
}

/** Rows of a query as "a:b:c" texts, in the query's order. */
QStringList rows(const QString &path, const QString &sql)
{
    // A connection of its own sees only what the program has committed, so a change still pending
    // in a window's list does not show up here.
    corv::db::Connection c;
    c.open(localParams(path));
    const corv::db::ResultSet r = c.select(sql);
    // The rows are read after the connection is closed, so the result set has to hold them itself.
    c.close();
    QStringList out;
    for (const QVariantList &row : r.rows) {
        QStringList values;
        // NULL becomes the word "null", which keeps it apart from an empty text. Decimals keep the
        // digits of their scale, so a quantity of 0.2 reads "0.200" and a price of 120 reads
        // "120.00"; expected rows must be written that way.
        for (const QVariant &v : row)
            values << (v.isNull() ? QStringLiteral("null")
                       : v.metaType() == QMetaType::fromType<corv::Decimal>()
                           ? v.value<corv::Decimal>().toString()
                           : v.toString());
        out << values.join(QLatin1Char(':'));
    }
    return out;
}

// Sorted by service and then goods item, so snapshots taken before and after can be compared as
// lists. Tests append their expected rows at the end, which works because the new service codes,
// 10 and 77, sort after the demo ones.
QStringList usltov(const QString &path)
{
    return rows(path, QStringLiteral("SELECT USLUGA_ID, TOVAR_ID, KOLVO, CENA FROM USLTOV "
                                     "ORDER BY USLUGA_ID, TOVAR_ID"));
}

// Titles of the visible columns in the model's order; a column the user has dragged elsewhere
// would still be listed at its model position.
QStringList headers(const QTableView *grid)
{
    QStringList titles;
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        if (!grid->isColumnHidden(c))
            titles << m->headerData(c, Qt::Horizontal).toString();
    }
    return titles;
}

// Reads by row number instead of stepping through the list with first() and the like. The texts
// are display texts, so money comes out formatted, as money() gives it.
QStringList column(const CachedList &list, const char *field)
{
    QStringList values;
    for (int row = 0; row < list.recordCount(); ++row)
        values << list.fieldByName(QLatin1String(field)).displayTextAt(row);
    return values;
}

/** Types into an edit as the user does (replacing what it shows). */
void type(QWidget *dialog, const char *name, const QString &text)
{
    // A missing edit records a failure and leaves only this helper; the calling handler goes on,
    // so it can still close its dialog.
    auto *e = dialog->findChild<QLineEdit *>(QLatin1String(name));
    QVERIFY2(e, name);
    e->setFocus();
    // Selecting and deleting first means that an empty text leaves the edit empty, which
    // requiredFields() uses to clear the cost. insert() also passes the edit's validator, as
    // keystrokes do.
    e->selectAll();
    e->del();
    e->insert(text);
}

// A missing edit gives a text such as "<no edID>", so the later comparison fails and names the
// edit instead of crashing on a null pointer.
QString text(QWidget *dialog, const char *name)
{
    auto *e = dialog->findChild<QLineEdit *>(QLatin1String(name));
    return e ? e->text() : QStringLiteral("<no %1>").arg(QLatin1String(name));
}

// Sends a real mouse click, so a disabled button does not react. The name must be that of a
// QPushButton below the dialog; tool buttons are clicked directly by the tests.
void click(QWidget *dialog, const char *button)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QLatin1String(button)), Qt::LeftButton);
}

/** Chooses an entry of a combo box by its text, as a click in its list does. */
void choose(QWidget *dialog, const char *combo, const QString &entry)
{
    auto *box = dialog->findChild<QComboBox *>(QLatin1String(combo));
    QVERIFY2(box, combo);
    // findText() matches the whole entry with case by default, so the entry must be spelled
    // exactly as the list shows it.
    const int i = box->findText(entry);
    QVERIFY2(i >= 0, qPrintable(entry));
    box->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so it is emitted by hand for handlers connected to it.
    emit box->activated(i);
}

/** Adds a consumed good through "Добавить" and the consumed-good dialog. */
void addGood(QWidget *service, const QString &goods, const QString &kolvo,
             const QString &cena = QString())
{
    // The handler must be registered before the click below, because the click does not return
    // until the modal dialog has closed. With no price given, the price edit is left as the dialog
    // filled it on choosing the goods item.
    whenModal(QStringLiteral("frmNewUslTov"), [=](QWidget *d) {
        choose(d, "cbTovar", goods);
        type(d, "edKolvo", kolvo);
        if (!cena.isEmpty())
            type(d, "edCena", cena);
        click(d, "btnOk");
    });
    click(service, "btnAdd");
}

} // namespace

/** The services and products directories on real databases, driven as a user does. */
class TestBookUsluga : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec;

    // Both templates are created once in initTestCase(), and tests work on copies of them, so rows
    // stored by one test do not reach the next. The first is created with true and serves as the
    // demo data, the second with false and receives the import of the round trip.
    TemplateDatabase m_demo;
    TemplateDatabase m_fresh;
    // Holds the ini file and the exchange files. It lives as long as the test object, so the ini
    // file carries over from one Run to the next.
    QTemporaryDir m_dir;
    // The current program; references returned by start() become invalid when this is reset or
    // replaced.
    std::unique_ptr<Run> m_run;

    // Starts the program on a new copy of the demo database named after the test. The reference is
    // valid until the next start(), a reset of m_run or cleanup().
    Run &start(const QString &name, const QStringList &sql = {})
    {
        // The old Run has to go first: a plain assignment would build the new one while the old
        // still exists, and both would use the same globals, such as GL and frmBookUsluga.
        m_run.reset();
        const QString path = m_demo.copy(name + QStringLiteral(".fdb"));
        // Extra rows are written before the program connects, so its lists already see them when
        // they are first opened.
        execSql(path, sql);
        m_run = std::make_unique<Run>(path, m_dir.filePath(QStringLiteral("books.ini")));
        return *m_run;
    }

    /** New records go into "Ремонт обуви", a group bound to a kind of order. */
    static void inKindGroup(TfrmBookTT *w)
    {
        // Moves the group list to group 1, then brings the tree into line with it, then calls the
        // tree's change handler directly. Appending comes afterwards, since the group chosen here
        // is the one the new record gets.
        QVERIFY(w->cdsBookGroup->locate(QStringLiteral("ID"), 1));
        w->DBTV->SyncSelection();
        w->DBTVChange();
    }

    static void show(QWidget *w)
    {
        w->show();
        // Waits until the window is really on screen, so that later clicks and visibility checks
        // do not depend on timing. A timeout is recorded as a failure but leaves only this helper.
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

private slots:
    // The recorder is installed before any test opens a window, so a message box is recorded and
    // does not wait for a user.
    void initTestCase()
    {
        QVERIFY(m_demo.create(true));
        QVERIFY(m_fresh.create(false));
        m_rec.install();
    }

    // Drops the boxes and errors of the previous test, since m_rec is shared by the whole class.
    void init() { m_rec.clear(); }

    // QtTest also runs this after a failed test, when windows may still be open. They are hidden
    // before the Run that owns them is destroyed, and the errors are checked last because a
    // failing QVERIFY2 returns at once.
    void cleanup()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            w->hide();
        m_run.reset();
        QVERIFY2(m_rec.errors.isEmpty(), qPrintable(m_rec.errors.join('\n')));
    }

    // One row per directory window. exportFiles lists the groups file before the records file, the
    // order in which settings() puts the two together.
    void settings_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QStringList>("copyFields");
        QTest::addColumn<QStringList>("exportFiles");
        QTest::addColumn<QString>("lookupList");
        QTest::newRow("services") << "frmBookUsluga"
                                  << "Справочник: Услуги"
                                  << QStringList{"Код", "Наименование", "Штрих-код", "№ по прейск.",
                                                 "Сумма"}
                                  << "Услуга" << QStringList{"ID", "GR_ID", "NAME", "SUMMA"}
                                  << QStringList{"СПР_УСЛУГ_ГРУППЫ.csv", "СПР_УСЛУГ_ЗАПИСИ.csv"}
                                  << "cdsUslugaLU";
        QTest::newRow("products") << "frmBookProduct"
                                  << "Справочник: Изделия" << QStringList{"Код", "Наименование"}
                                  << "Изделие" << QStringList{"ID", "GR_ID", "NAME"}
                                  << QStringList{"СПР_ИЗДЕЛИЙ_ГРУППЫ.csv", "СПР_ИЗДЕЛИЙ_ЗАПИСИ.csv"}
                                  << "cdsProductLU";
    }
    void settings()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, columns);
        QFETCH(QString, heading);
        QFETCH(QStringList, copyFields);
        QFETCH(QStringList, exportFiles);
        QFETCH(QString, lookupList);
        Run &run = start(QStringLiteral("settings"));
        // The cast gives both branches the common base type; pointers to two sibling classes would
        // not form a conditional expression.
        TfrmBookTT *w = window == QLatin1String("frmBookUsluga")
                            ? static_cast<TfrmBookTT *>(run.services)
                            : run.products;
        QCOMPARE(w->objectName(), window);
        show(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->Settings().helpTopic, QStringLiteral("_books_.htm"));
        QCOMPARE(w->ItemForm->Label1->text(), heading);
        QCOMPARE(w->Settings().copyFields, copyFields);
        // The extra parentheses keep the commas inside the braces from being taken as separate
        // arguments of the macro.
        QCOMPARE((QStringList{w->Settings().groups.exportFile, w->Settings().exportFile}),
                 exportFiles);
        QVERIFY(w->LookupDataSet());
        QCOMPARE(w->LookupDataSet()->objectName(), lookupList);
        QCOMPARE(w->miSort[0]->text(), QStringLiteral("сортировать по коду"));
        QCOMPARE(w->miSort[1]->text(), QStringLiteral("сортировать по наименованию"));
        QVERIFY(w->Settings().groups.showKindDoc);
        QCOMPARE(headers(w->DBG), columns);
        // The record dialog's group box lists the directory's groups.
        QCOMPARE(w->ItemForm->GroupLookup, w->cdsBookGroupLU);
        QVERIFY(w->cdsBookGroupLU->findField(QStringLiteral("FULLPATH")));
    }

    /** Money of services shows as money text in the list. */
    void serviceMoneyText()
    {
        Run &run = start(QStringLiteral("money"));
        show(run.services);
        // Switching to the plain view first makes the locate below independent of the group the
        // tree stands on.
        run.services->acViewPlain->trigger();
        QVERIFY(run.services->cdsBook->locate(QStringLiteral("ID"), 9));
        QCOMPARE(run.services->cdsBook->fieldByName(QStringLiteral("SUMMA")).displayText(),
                 money(90000));
    }

    /** A new service with two consumed goods, its code changed after they were added. */
    void newServiceStoredWithGoodsUnderItsCode()
    {
        Run &run = start(QStringLiteral("newservice"));
        // Taken before the dialog opens, so the final comparison also shows that the rows of the
        // other services stayed as they were.
        const QStringList before = usltov(run.path);
        show(run.services);
        QString shownCode, title, secondPage;
        QStringList listed;
        // Runs while the trigger further down is waiting for the dialog. Values are only collected
        // here: a failing QCOMPARE inside would leave just the lambda, with the dialog still open.
        whenModal(QStringLiteral("frmNewUsluga"), [&](QWidget *d) {
            shownCode = text(d, "edID");
            title = d->windowTitle();
            auto *pages = d->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
            secondPage = pages->tabText(1);
            type(d, "edName", QStringLiteral("Замена каблука"));
            type(d, "edSumma", QStringLiteral("650"));
            pages->setCurrentIndex(1);
            addGood(d, QStringLiteral("Клей полиуретановый 50 мл"), QStringLiteral("0,2"));
            addGood(d, QStringLiteral("Нить капроновая"), QStringLiteral("3"));
            // Reads the window's own list of consumed goods, which the two dialogs have filled but
            // which is not yet stored.
            listed = column(*frmBookUsluga->cdsBookUsltov, "TOVAR_NAME");
            // The operator gives the service another code after adding its goods.
            pages->setCurrentIndex(0);
            // Changes the code from 10 to 77 when the goods rows already exist, so on saving those
            // rows must follow the new code.
            type(d, "edID", QStringLiteral("77"));
            click(d, "btnOk");
        });
        inKindGroup(run.services);
        run.services->acAppend->trigger();
        // The highest service code in the demo data is 9, so the dialog proposes 10.
        QCOMPARE(shownCode, QStringLiteral("10"));
        QCOMPARE(title, QStringLiteral("Новая запись"));
        QCOMPARE(secondPage, QStringLiteral("Сопутствующие товары"));
        QCOMPARE(listed, (QStringList{"Клей полиуретановый 50 мл", "Нить капроновая"}));
        QCOMPARE(m_rec.texts(), QStringList());
        // The condition also covers the proposed code 10: a single row, 77, shows that nothing was
        // stored under it.
        QCOMPARE(rows(run.path, "SELECT ID, NAME, SUMMA FROM USLUGA WHERE ID >= 10"),
                 QStringList{"77:Замена каблука:650.00"});
        // Neither addGood() call passed a price, so 120.00 and 3.35 come from the goods items. The
        // quantities typed as 0,2 and 3 are stored with three decimals, as 0.200 and 3.000.
        QStringList expected = before;
        // Each good at its goods item's price, under the code the service was saved with.
        expected << "77:3:0.200:120.00"
                 << "77:4:3.000:3.35";
        QCOMPARE(usltov(run.path), expected);
        // The list of consumed goods is open only while the service dialog is in use.
        QVERIFY(!run.services->cdsBookUsltov->isOpen());
    }

    /** Cancel after adding, changing and deleting consumed goods leaves USLTOV as it was. */
    void cancelLeavesUsltovUnchanged_data()
    {
        QTest::addColumn<bool>("newService");
        // Both rows share one body: the new service starts with no consumed goods, while the
        // existing one, service 5, starts with two and also has rows changed and deleted.
        QTest::newRow("new service, two goods added") << true;
        QTest::newRow("existing service, goods added, changed and deleted") << false;
    }
    void cancelLeavesUsltovUnchanged()
    {
        QFETCH(bool, newService);
        Run &run = start(QStringLiteral("cancel"));
        const QStringList before = usltov(run.path);
        const QStringList servicesBefore =
            rows(run.path, QStringLiteral("SELECT ID, NAME, SUMMA FROM USLUGA ORDER BY ID"));
        TfrmBookUsluga *w = run.services;
        show(w);
        w->acViewPlain->trigger();
        // Starts at a value no list can have, so the comparison fails if the dialog handler did
        // not run.
        int shownRows = -1;
        whenModal(QStringLiteral("frmNewUsluga"), [&](QWidget *d) {
            shownRows = w->cdsBookUsltov->recordCount();
            type(d, "edName", QStringLiteral("Другое имя"));
            addGood(d, QStringLiteral("Шнурки 120 см"), QStringLiteral("1"));
            addGood(d, QStringLiteral("Крем для обуви черный"), QStringLiteral("2"));
            // Service 5 has four rows by now, its two stored ones and the two just added. The
            // first gets another quantity and the last is deleted, so that add, change and delete
            // are all pending when Cancel is clicked.
            if (!newService) {
                w->cdsBookUsltov->first();
                // Registered just before the click on the edit button, which opens the same dialog
                // as adding does.
                whenModal(QStringLiteral("frmNewUslTov"), [](QWidget *g) {
                    type(g, "edKolvo", QStringLiteral("9"));
                    click(g, "btnOk");
                });
                click(d, "btnEdit");
                w->cdsBookUsltov->last();
                click(d, "btnDelete");
            }
            click(d, "btnCancel");
        });
        if (newService) {
            // A new service needs a group to go into, while the existing one is found by its code.
            // The handler above waits for whichever action opens the dialog.
            inKindGroup(w);
            w->acAppend->trigger();
        } else {
            QVERIFY(w->cdsBook->locate(QStringLiteral("ID"), 5));
            w->acEdit->trigger();
        }
        QCOMPARE(shownRows, newService ? 0 : 2);
        QCOMPARE(usltov(run.path), before);
        QCOMPARE(rows(run.path, QStringLiteral("SELECT ID, NAME, SUMMA FROM USLUGA ORDER BY ID")),
                 servicesBefore);
        QVERIFY(!w->cdsBookUsltov->isOpen());
        // The typed name must not stay behind as an unsaved change of the services list, where a
        // later save could store it.
        QVERIFY(!w->cdsBook->hasPendingChanges());
    }

    /**
     * The same goods item twice is refused in the consumed-good dialog, which stays open; the
     * service is then stored with its one row.
     */
    void sameGoodsTwiceIsRefused()
    {
        Run &run = start(QStringLiteral("twice"));
        const QStringList before = usltov(run.path);
        TfrmBookUsluga *w = run.services;
        show(w);
        bool goodsDialogOpen = false;
        whenModal(QStringLiteral("frmNewUsluga"), [&](QWidget *d) {
            type(d, "edName", QStringLiteral("Двойная проклейка"));
            type(d, "edSumma", QStringLiteral("800"));
            addGood(d, QStringLiteral("Клей полиуретановый 50 мл"), QStringLiteral("0,1"));
            // addGood() does not serve here: after the refusal the dialog stays open and has to be
            // cancelled before the service dialog can go on.
            whenModal(QStringLiteral("frmNewUslTov"), [&](QWidget *g) {
                choose(g, "cbTovar", QStringLiteral("Клей полиуретановый 50 мл"));
                type(g, "edKolvo", QStringLiteral("0,2"));
                click(g, "btnOk");
                // Still visible after OK means the row was refused; the message box itself was
                // taken by the recorder.
                goodsDialogOpen = g->isVisible();
                click(g, "btnCancel");
            });
            click(d, "btnAdd");
            // The refused row must not block the service, which is saved with the first row alone.
            click(d, "btnOk");
        });
        inKindGroup(w);
        w->acAppend->trigger();
        QVERIFY(goodsDialogOpen);
        QCOMPARE(m_rec.texts(),
                 QStringList{"Товар «Клей полиуретановый 50 мл» уже есть среди "
                             "сопутствующих товаров этой услуги.\rИзмените количество "
                             "в той строке."});
        QCOMPARE(rows(run.path, "SELECT ID, NAME FROM USLUGA WHERE ID = 10"),
                 QStringList{"10:Двойная проклейка"});
        // Only the first entry is stored: 0,1 as 0.100 at the goods item's 120.00, under the
        // proposed code 10.
        QCOMPARE(usltov(run.path), before + QStringList{"10:3:0.100:120.00"});
    }

    /** What is in use says what uses it and what to do; nothing is deleted. */
    void deletingWhatIsInUse()
    {
        Run &run = start(QStringLiteral("inuse"));
        const QStringList before = usltov(run.path);
        QVERIFY(!before.isEmpty());
        // The codes come from the first USLTOV row, written "service:goods:quantity:price", so the
        // test depends on there being such a row but not on particular demo codes.
        const int service = before[0].section(':', 0, 0).toInt();
        const int goods = before[0].section(':', 1, 1).toInt();
        TfrmBookUsluga *w = run.services;
        show(w);
        w->acViewPlain->trigger();
        QVERIFY(w->cdsBook->locate(QStringLiteral("ID"), service));
        w->acDelete->trigger();
        // value(0) gives an empty text when no box was shown, so a missing message fails the check
        // instead of running past the end of the list.
        QVERIFY2(
            m_rec.texts().value(0).contains(QStringLiteral("Удалите сначала сопутствующие товары "
                                                           "услуги «")),
            qPrintable(m_rec.texts().value(0)));
        w->reject();
        // Clears only the boxes, so that value(0) below is the message of the goods directory.
        // Recorded errors stay for cleanup().
        m_rec.boxes.clear();
        TfrmBookTovar &t = run.app->window<TfrmBookTovar>();
        show(&t);
        t.acViewPlain->trigger();
        QVERIFY(t.cdsBook->locate(QStringLiteral("ID"), goods));
        t.acDelete->trigger();
        QVERIFY2(m_rec.texts().value(0).contains(QStringLiteral("расходуют услуги: «")),
                 qPrintable(m_rec.texts().value(0)));
        t.reject();
        QCOMPARE(usltov(run.path), before);
    }

    /** Choosing another goods item overwrites the price typed before; the unit follows. */
    void otherGoodsItemOverwritesPrice()
    {
        Run &run = start(QStringLiteral("price"));
        TfrmBookUsluga *w = run.services;
        show(w);
        // Filled in order: title, unit and price of the first goods item, unit and price of the
        // second, then the price column of the service's goods list.
        QStringList seen;
        whenModal(QStringLiteral("frmNewUsluga"), [&](QWidget *d) {
            whenModal(QStringLiteral("frmNewUslTov"), [&](QWidget *g) {
                seen << g->windowTitle();
                choose(g, "cbTovar", QStringLiteral("Шнурки 120 см"));
                seen << text(g, "edEdizm") << text(g, "edCena");
                // A typed price of 99 must not survive the next choice: the second goods item puts
                // its own 15.00 in its place.
                type(g, "edCena", QStringLiteral("99"));
                type(g, "edKolvo", QStringLiteral("1"));
                choose(g, "cbTovar", QStringLiteral("Набойка резиновая 10 мм"));
                seen << text(g, "edEdizm") << text(g, "edCena");
                click(g, "btnOk");
            });
            click(d, "btnAdd");
            // Appends the whole column, which has one entry here, since the new service has one
            // consumed good.
            seen << column(*w->cdsBookUsltov, "CENA");
            click(d, "btnCancel");
        });
        inKindGroup(w);
        w->acAppend->trigger();
        // Six entries mean that both handlers ran and exactly one good was added; the check also
        // guards the indexed reads below, as a failure returns at once.
        QCOMPARE(seen.size(), 6);
        QCOMPARE(seen[0], QStringLiteral("Новый сопутствующий товар"));
        QCOMPARE(seen[1], QStringLiteral("пара"));
        QCOMPARE(seen[2], money(2050));
        QCOMPARE(seen[3], QStringLiteral("пара"));
        QCOMPARE(seen[4], money(1500));
        QCOMPARE(seen[5], money(1500));
    }

    /** The required fields of the service and consumed-good dialogs. */
    void requiredFields()
    {
        Run &run = start(QStringLiteral("required"));
        TfrmBookUsluga *w = run.services;
        show(w);
        whenModal(QStringLiteral("frmNewUsluga"), [&](QWidget *d) {
            // Both dialogs refuse OK and stay open, so each has to be cancelled before the action
            // that opened it can return.
            whenModal(QStringLiteral("frmNewUslTov"), [&](QWidget *g) {
                click(g, "btnOk"); // nothing chosen or typed
                click(g, "btnCancel");
            });
            click(d, "btnAdd");
            // Only the cost is cleared by hand; the name of a new service has not been typed, so
            // the message is to list both.
            type(d, "edSumma", QString());
            click(d, "btnOk");
            click(d, "btnCancel");
        });
        inKindGroup(w);
        w->acAppend->trigger();
        // One message per refused OK, the consumed good first because its dialog was confirmed
        // first. Field titles are each followed by a carriage return.
        QCOMPARE(m_rec.texts(), (QStringList{"Заполните поля:\r\rНаименование\rКоличество\rЦена\r",
                                             "Заполните поля:\r\rНаименование\rСтоимость\r"}));
        QCOMPARE(rows(run.path, "SELECT ID FROM USLUGA WHERE ID = 10"), QStringList());
    }

    /** A service or product in a group of no kind of order would be offered nowhere. */
    void groupWithoutKindIsRefused_data()
    {
        QTest::addColumn<bool>("services");
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::newRow("service in the root")
            << true << 0 << "Услуга в корневой группе «Услуги» не предлагается";
        QTest::newRow("service in a group without kind")
            << true << 50 << "Группа «Без вида» не привязана к виду квитанции";
        QTest::newRow("service in a group of a kind") << true << 1 << QString();
        QTest::newRow("product in the root") << false << 0 << "Изделие в корневой группе";
    }
    void groupWithoutKindIsRefused()
    {
        QFETCH(bool, services);
        QFETCH(int, group);
        QFETCH(QString, message);
        // Adds group 50 directly below the root with NULL as its kind of order, the case the
        // second data row selects.
        Run &run = start(QStringLiteral("nokind"),
                         {"INSERT INTO USLUGAGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) VALUES "
                          "(50, 0, 'Без вида', 1, NULL)"});
        TfrmBookTT *w = services ? static_cast<TfrmBookTT *>(run.services) : run.products;
        show(w);
        QVERIFY(w->cdsBookGroup->locate(QStringLiteral("ID"), group));
        w->DBTV->SyncSelection();
        w->DBTVChange();
        bool open = false;
        whenModal(services ? QStringLiteral("frmNewUsluga") : QStringLiteral("frmNewProduct"),
                  [&](QWidget *d) {
                      type(d, "edName", QStringLiteral("Новая"));
                      if (services)
                          type(d, "edSumma", QStringLiteral("100"));
                      click(d, "btnOk");
                      // A dialog still visible after OK has refused the record. It is cancelled
                      // only then, because after a successful save it has already closed.
                      open = d->isVisible();
                      if (open)
                          click(d, "btnCancel");
                  });
        w->acAppend->trigger();
        QCOMPARE(open, !message.isEmpty());
        // Only the beginning of the message is compared, so the data rows need not repeat its full
        // wording.
        QCOMPARE(m_rec.texts().value(0).startsWith(message), true);
        // Looks the record up by the typed name, so the result does not depend on which code it
        // would have been given.
        QCOMPARE(rows(run.path, services ? "SELECT NAME FROM USLUGA WHERE NAME = 'Новая'"
                                         : "SELECT NAME FROM PRODUCT WHERE NAME = 'Новая'")
                     .size(),
                 message.isEmpty() ? 1 : 0);
    }

    /** Append by copy: the tabled fields come along, the code is always new. */
    void copyRules_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("source");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("stored");
        // The source record is listed before its copy. The copy gets the next code, 10 for a
        // service and 11 for a product, and NULL in fields that are not copied.
        QTest::newRow("service: group, name and cost; no bar code or price-list number")
            << "frmBookUsluga" << 5 << "frmNewUsluga"
            << "SELECT ID, GR_ID, NAME, EAN13, NUMPR, SUMMA FROM USLUGA WHERE ID IN (5, 10)"
            << QStringList{"5:1:Прошивка подошвы:null:5:450.00",
                           "10:1:Прошивка подошвы:null:null:450.00"};
        QTest::newRow("product: group and name")
            << "frmBookProduct" << 3 << "frmNewProduct"
            << "SELECT ID, GR_ID, NAME FROM PRODUCT WHERE ID IN (3, 11)"
            << QStringList{"3:5:Ботинки мужские", "11:5:Ботинки мужские"};
    }
    void copyRules()
    {
        QFETCH(QString, window);
        QFETCH(int, source);
        QFETCH(QString, dialog);
        QFETCH(QString, sql);
        QFETCH(QStringList, stored);
        // Gives service 5 a bar code first; without one, a bar code wrongly carried over to the
        // copy could not be told from the expected NULL.
        Run &run =
            start(QStringLiteral("copy"),
                  {QStringLiteral("UPDATE USLUGA SET EAN13 = '4600000000999' WHERE ID = 5")});
        TfrmBookTT *w = window == QLatin1String("frmBookUsluga")
                            ? static_cast<TfrmBookTT *>(run.services)
                            : run.products;
        show(w);
        w->acViewPlain->trigger();
        QVERIFY(w->cdsBook->locate(QStringLiteral("ID"), source));
        QString code, group;
        whenModal(dialog, [&](QWidget *d) {
            code = text(d, "edID");
            group = d->findChild<QComboBox *>(QStringLiteral("cbGroup"))->currentText();
            click(d, "btnOk");
        });
        w->acAppendCopy->trigger();
        QVERIFY(code != QString::number(source));
        QVERIFY2(!group.isEmpty(), "the copied group shows in the group box");
        // The table shows service 5 without a bar code, so the one set above is put into the
        // source row: ":null:5:" becomes ":4600000000999:5:". The copy's row keeps its two nulls.
        if (window == QLatin1String("frmBookUsluga"))
            stored[0].replace(QStringLiteral(":null:5:"), QStringLiteral(":4600000000999:5:"));
        QCOMPARE(rows(run.path, sql), stored);
        QCOMPARE(m_rec.texts(), QStringList());
    }

    /**
     * The service line dialog of a keys order picks in the services directory: only the
     * groups and services of keys orders are offered, in both views, and the pick becomes the
     * line's service with its price.
     */
    void pickFromRepairOrderOffersItsKind()
    {
        Run &run = start(QStringLiteral("pick"));
        TfrmDocu &docu = *run.docu;
        // The current order is chosen before the order window opens; its kind, 2, is what the
        // directory is later restricted to.
        QVERIFY(run.main->cdsDocu->locate(QStringLiteral("ID"), 3)); // a keys order
        QCOMPARE(run.main->cdsDocu->fieldByName(QStringLiteral("KINDDOC_ID")).asInt(), 2);
        docu.Open(false);
        docu.show();
        // Problems inside the nested handlers are collected as texts and checked at the end, since
        // a failing macro in a handler would leave the dialogs open.
        QStringList groups, byGroup, plain, failures;
        bool enterShown = false;
        QString lineService, lineSum;
        // Two handlers are nested as the dialogs are: appending a line opens frmUsluga, and its
        // directory button opens frmBookUsluga on top of it.
        whenModal(QStringLiteral("frmUsluga"), [&](QWidget *u) {
            auto *usl = static_cast<TfrmUsluga *>(u);
            if (!usl->sbBookUsluga->isEnabled())
                failures << "the directory button is disabled";
            whenModal(QStringLiteral("frmBookUsluga"), [&](QWidget *b) {
                auto *book = static_cast<TfrmBookUsluga *>(b);
                enterShown = book->acEnter->isVisible();
                groups = column(*book->cdsBookGroup, "NAME");
                if (!book->cdsBookGroup->locate(QStringLiteral("ID"), 2))
                    failures << "no group of keys orders";
                book->DBTVChange();
                byGroup = column(*book->cdsBook, "NAME");
                book->acViewPlain->trigger();
                plain = column(*book->cdsBook, "NAME");
                savePicture(book, QStringLiteral("services-pick.png"));
                if (!book->cdsBook->locate(QStringLiteral("ID"), 7))
                    failures << "no service 7";
                // Picks service 7 and closes the directory, so the click below returns and the
                // line dialog already shows the choice.
                book->acEnter->trigger();
            });
            QTest::mouseClick(usl->sbBookUsluga, Qt::LeftButton);
            // Read before the line dialog is rejected; the order itself gets no new line.
            lineService = usl->cbUsluga->currentText();
            lineSum = usl->edSumma->text();
            usl->reject();
        });
        docu.acUMovesAppend->trigger();
        QCOMPARE(failures, QStringList());
        QVERIFY(enterShown);
        // Of the service groups only the root and the one of keys orders remain.
        QCOMPARE(groups, (QStringList{"Услуги", "Изготовление ключей"}));
        QCOMPARE(byGroup,
                 (QStringList{"Изготовление ключа английского", "Изготовление ключа домофона"}));
        // The plain view does not go by group, so equal lists show that the restriction holds
        // there too.
        QCOMPARE(plain, byGroup);
        QCOMPARE(lineService, QStringLiteral("Изготовление ключа домофона"));
        QVERIFY2(lineSum.startsWith(QStringLiteral("350")), qPrintable(lineSum));
        // From the main window again every kind is there, and nothing is picked.
        QVERIFY(!run.services->acEnter->isVisible());
        // 0 means no restriction. The window object is reused, so a kind left over from the pick
        // would narrow the directory the next time it is opened.
        QCOMPARE(run.services->KindDocFilter, 0);
        docu.hide();
    }

    /**
     * Restricted to one kind of order, the tree hides subgroups of other kinds; a group is
     * still deleted only when the database holds nothing under it.
     */
    void deleteSeesWhatTheKindHides()
    {
        // Group 43 belongs to kind 2 and has no services, only the subgroup 44 without a kind.
        // With the filter on, 43 therefore looks empty in the tree.
        Run &run = start(QStringLiteral("kinddelete"),
                         {"INSERT INTO USLUGAGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) VALUES "
                          "(43, 0, 'Ключи без услуг', 1, 2)",
                          "INSERT INTO USLUGAGR (ID, PARENT_ID, NAME, LEVELI, KINDDOC_ID) VALUES "
                          "(44, 43, 'Без вида', 2, NULL)"});
        TfrmBookUsluga *w = run.services;
        // Set before the window is shown, so that the tree is filled with the restriction in
        // force.
        w->KindDocFilter = 2;
        show(w);
        QVERIFY(w->DBTV->FindNode(43));
        QVERIFY(!w->DBTV->FindNode(44));
        w->DBTV->setCurrentIndex(w->DBTV->FindNode(43)->index());
        m_rec.boxes.clear();
        w->acTreeDelete->trigger();
        // The refusal must come from what the database holds, since the tree shows nothing below
        // group 43.
        QCOMPARE(m_rec.texts(),
                 QStringList{"Группа Ключи без услуг не пуста. Удаление невозможно."});
        QCOMPARE(rows(run.path, "SELECT ID FROM USLUGAGR WHERE ID IN (43, 44) ORDER BY ID"),
                 (QStringList{"43", "44"}));
        w->reject();
        w->KindDocFilter = 0;
    }

    /**
     * Goods, services with the goods they consume, and products go from the demo workshop
     * into a fresh database through the windows' export and import, and arrive unchanged.
     */
    void roundTripIntoFreshDatabase()
    {
        // Serves export and import alike. File names are built from the prefix and the edit's
        // name, so an import with the same prefix reads the files the export wrote.
        const auto exchange = [this](TfrmBookTT *w, QAction *action, const QString &prefix) {
            whenModal(QStringLiteral("frmEximTT"), [&](QWidget *d) {
                // The edit for consumed goods is shown only where it applies. isVisibleTo() asks
                // whether it would show within the dialog, and a hidden edit is left empty.
                for (const char *edit :
                     {"edFilenameGroups", "edFilenameRecords", "edFilenameUslTov"}) {
                    auto *e = d->findChild<QLineEdit *>(QString::fromLatin1(edit));
                    e->setText(e->isVisibleTo(d) ? m_dir.filePath(prefix + QLatin1String(edit) +
                                                                  QStringLiteral(".csv"))
                                                 : QString());
                }
                click(d, "btnOk");
            });
            // Cleared for each window, so that the first recorded text is the outcome of this
            // export or import.
            m_rec.boxes.clear();
            show(w);
            action->trigger();
            w->hide();
            QVERIFY2(m_rec.texts().value(0).contains(QStringLiteral("закончен")),
                     qPrintable(prefix + m_rec.texts().join('\n')));
        };
        Run &source = start(QStringLiteral("rtsource"));
        // A copy, because source refers to the Run that is destroyed before the import, while the
        // database file is still read at the end.
        const QString from = source.path;
        // With no consumed goods in the source, the USLTOV comparison at the end would pass on two
        // empty lists.
        QVERIFY(!rows(from, "SELECT * FROM USLTOV").isEmpty());
        // Goods come before services, because the consumed goods imported with the services refer
        // to goods items by code.
        const QList<std::pair<TfrmBookTT *, QString>> books{
            {&source.app->window<TfrmBookTovar>(), QStringLiteral("tov")},
            {source.services, QStringLiteral("usl")},
            {source.products, QStringLiteral("prod")}};
        for (const auto &[w, prefix] : books)
            exchange(w, w->acExport, prefix);
        // The name is the prefix "usl", the edit's name and ".csv", which shows that the services
        // window did write the third file.
        QVERIFY(QFile::exists(m_dir.filePath(QStringLiteral("usledFilenameUslTov.csv"))));

        m_run.reset();
        const QString to = m_fresh.copy(QStringLiteral("rtfresh.fdb"));
        // Built by hand because start() copies the demo template, and the import needs the empty
        // one.
        m_run = std::make_unique<Run>(to, m_dir.filePath(QStringLiteral("books.ini")));
        const QList<std::pair<TfrmBookTT *, QString>> fresh{
            {&m_run->app->window<TfrmBookTovar>(), QStringLiteral("tov")},
            {m_run->services, QStringLiteral("usl")},
            {m_run->products, QStringLiteral("prod")}};
        for (const auto &[w, prefix] : fresh)
            exchange(w, w->acImport, prefix);
        // Whole rows of the group and record tables are compared, codes included, in a fixed order
        // so that the order of insertion does not matter.
        for (const char *sql :
             {"SELECT * FROM TOVARGR ORDER BY ID", "SELECT * FROM TOVAR ORDER BY ID",
              "SELECT * FROM USLUGAGR ORDER BY ID", "SELECT * FROM USLUGA ORDER BY ID",
              "SELECT * FROM USLTOV ORDER BY USLUGA_ID, TOVAR_ID",
              "SELECT * FROM PRODUCTGR ORDER BY ID", "SELECT * FROM PRODUCT ORDER BY ID"})
            QCOMPARE(rows(to, QString::fromLatin1(sql)), rows(from, QString::fromLatin1(sql)));
    }

    /** The main window opens both directories; its actions are enabled. */
    void mainWindowActions()
    {
        Run &run = start(QStringLiteral("actions"));
        run.main->UpdateActionsWorkingWithDB();
        QVERIFY(run.main->acBookUsluga->isEnabled());
        QVERIFY(run.main->acBookProduct->isEnabled());
        QStringList opened;
        for (QAction *a : {run.main->acBookUsluga, run.main->acBookProduct}) {
            whenModal(QString(), [&](QWidget *w) {
                // Notes which window opened and how many groups it loaded, for example
                // "frmBookUsluga 5".
                opened << w->objectName() + QLatin1Char(' ') +
                              QString::number(
                                  w->findChild<CachedList *>(QStringLiteral("cdsBookGroup"))
                                      ->recordCount());
                // Closes the window so that the trigger returns and the next action can be tried
                // with a handler of its own.
                static_cast<QDialog *>(w)->reject();
            });
            a->trigger();
        }
        // The counts include the root, which is a record of the group list like the others.
        QCOMPARE(opened, (QStringList{"frmBookUsluga 5", "frmBookProduct 6"}));
    }

    /** Pictures of the windows and the service dialog's pages (CORV_TEST_PICTURES). */
    void pictures()
    {
        // The pictures are for looking at and are not compared with anything, so the test is
        // skipped when no folder is set.
        if (picturesFolder().isEmpty())
            QSKIP("CORV_TEST_PICTURES is not set");
        Run &run = start(QStringLiteral("pictures"));
        for (TfrmBookTT *w :
             {static_cast<TfrmBookTT *>(run.services), static_cast<TfrmBookTT *>(run.products)}) {
            show(w);
            w->acViewTree->trigger();
            QVERIFY(w->cdsBookGroup->locate(QStringLiteral("ID"), 1));
            w->DBTVChange();
            savePicture(w, w->objectName() + QStringLiteral("-groups.png"));
            w->acViewPlain->trigger();
            savePicture(w, w->objectName() + QStringLiteral("-plain.png"));
            w->acViewTree->trigger();
            w->hide();
        }
        TfrmBookUsluga *w = run.services;
        show(w);
        w->acViewPlain->trigger();
        QVERIFY(w->cdsBook->locate(QStringLiteral("ID"), 5));
        whenModal(QStringLiteral("frmNewUsluga"), [&](QWidget *d) {
            auto *pages = d->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
            savePicture(d, QStringLiteral("service-page1.png"));
            pages->setCurrentIndex(1);
            // Lets the event loop run briefly, so that the page just switched to is painted before
            // its picture is taken.
            QTest::qWait(50);
            savePicture(d, QStringLiteral("service-page2.png"));
            whenModal(QStringLiteral("frmNewUslTov"), [&](QWidget *g) {
                savePicture(g, QStringLiteral("consumed-good.png"));
                click(g, "btnCancel");
            });
            // Opens the current consumed good of service 5, which has two in the demo data, so
            // there is a row to edit.
            click(d, "btnEdit");
            click(d, "btnCancel");
        });
        w->acEdit->trigger();
        whenModal(QStringLiteral("frmNewProduct"), [&](QWidget *d) {
            savePicture(d, QStringLiteral("product.png"));
            click(d, "btnCancel");
        });
        run.products->acViewPlain->trigger();
        show(run.products);
        run.products->acEdit->trigger();
    }
};

// Supplies the program's main(). The moc file has to be included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
CORV_TEST_MAIN(TestBookUsluga)
#include "tst_bookusluga.moc"
