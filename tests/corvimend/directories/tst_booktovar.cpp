/*
 * Drives the goods directory window through its actions, dialogs, keys and drop events, then reads
 * the database file over a second connection to see what was really stored. A test starts from a
 * fresh copy of the template database filled with the same small group tree, and from a new
 * application run on it; the rows must be in place before the run starts. Modal dialogs block the
 * call that opens them, so the handler given to whenModal() is registered before the action is
 * triggered, and nested dialogs need a nested handler. Message boxes land in one recorder shared
 * by the tests; it is cleared before each test, and recorded errors fail the test during cleanup.
 */
#include "bindings/DBTreeView.h"
#include "corvimend/stock/StockTestDb.h"
#include "directories/BookTovar.h"
#include "directories/FrameFastFind.h"
#include "directories/NewGroup.h"
#include "directories/NewTovar.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStandardItem>
#include <QStatusBar>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>

using corv::data::CachedList;
using corv::data::TDBTreeView;

namespace {

/**
 * Groups: the root "Товары" (0) with "Клей" (12) and "Обувь" (10), "Набойки" (11) under
 * "Обувь", the empty "Разное" (13); goods 901 in "Набойки", 902 in "Клей", 903 in the root.
 * Group names are unique here, so that the database refuses a second group of a name.
 */
QStringList treeFixtureSql()
{
    // The restart puts the generator past 13, the highest group code here, so groups created by a
    // test cannot collide with these rows. The root with code 0 is not inserted, because the
    // template already has it. The goods cover the display cases: a price above a thousand, a
    // missing bar code and a missing selling price.
    return {
        "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (10, 0, 'Обувь', 1)",
        "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (11, 10, 'Набойки', 2)",
        "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (12, 0, 'Клей', 1)",
        "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (13, 0, 'Разное', 1)",
        "ALTER SEQUENCE GEN_TOVARGR_ID RESTART WITH 20",
        "CREATE UNIQUE INDEX TOVARGR_NAME_UNIQUE ON TOVARGR (NAME)",
        "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD) VALUES "
        "(901, 11, 'NB-01', '4600000000017', 'Набойка', 'пара', 1234.50, 40.00)",
        "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD) VALUES "
        "(902, 12, 'KL-2', NULL, 'Клей Момент', 'шт', 120.00, NULL)",
        "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, CENA, CENA_PROD) VALUES "
        "(903, 0, 'SH-3', NULL, 'Шнурки', 'пара', 10.50, 20.00)",
    };
}

// Reads through its own connection, so it sees what the window has committed and not what merely
// sits in its lists. The rows are still used after close(), which works because the result set
// holds them itself.
QStringList rowsOf(const QString &path, const QString &sql)
{
    corv::db::Connection c;
    c.open(localParams(path));
    const corv::db::ResultSet r = c.select(sql);
    c.close();
    QStringList out;
    for (const QVariantList &row : r.rows) {
        QStringList cells;
        // An invalid value is written as the word NULL, so a column left empty in the database
        // differs from one holding an empty string. A row then reads like
        // "904|11|NB-01|NULL|Набойка|пара|1234.50|NULL".
        for (const QVariant &v : row)
            cells << (v.isValid() ? v.toString() : QStringLiteral("NULL"));
        out << cells.join('|');
    }
    return out;
}

// Takes the display text of the model, formatting included, in the order the rows are shown. A
// comparison with a full list therefore checks content, row count and sorting at once.
QStringList gridColumn(const QTableView *grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

QStringList headers(const QTableView *grid)
{
    QStringList titles;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        titles << grid->model()->headerData(c, Qt::Horizontal).toString();
    return titles;
}

/** The tree's nodes depth-first as "text/parent text". */
QStringList shape(const TDBTreeView *tree)
{
    QStringList out;
    // A top-level item has no parent item, so the root comes out as "Товары/" with nothing after
    // the slash.
    for (QStandardItem *item : tree->Items())
        out << item->text() + "/" + (item->parent() ? item->parent()->text() : QString());
    return out;
}

// Replaces the text by editing steps instead of QLineEdit::setText(), because insert() runs the
// field's validator over the result, as typing does, while setText() would put in text that the
// validator refuses.
void setText(QWidget *dialog, const char *name, const QString &text)
{
    auto *e = dialog->findChild<QLineEdit *>(name);
    // On failure QVERIFY2 returns from this helper alone: the test is marked as failed, but the
    // calling handler goes on with its next line.
    QVERIFY2(e, name);
    e->setFocus();
    e->selectAll();
    e->del();
    e->insert(text);
}

// The text must match a whole entry, so groups are given by full path, such as "Товары / Обувь".
void choose(QWidget *dialog, const char *comboName, const QString &text)
{
    auto *combo = dialog->findChild<QComboBox *>(comboName);
    QVERIFY2(combo, comboName);
    const int i = combo->findText(text);
    QVERIFY2(i >= 0, qPrintable(text));
    combo->setCurrentIndex(i);
    // setCurrentIndex() does not emit activated(), which Qt reserves for a choice made by the
    // user, so it is emitted by hand for dialogs that listen to it.
    emit combo->activated(i);
}

// QPushButton::click() does nothing on a disabled button and runs the connected slots before it
// returns. A dialog opened by the button is therefore already finished when this helper comes
// back.
void click(QWidget *dialog, const char *button)
{
    auto *b = dialog->findChild<QPushButton *>(button);
    QVERIFY2(b, button);
    b->click();
}

} // namespace

/** The goods directory with its group tree on a real database, driven as a user does. */
class TestBookTovar : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    // Holds the settings files. The runs made by open() share one file name here, so whatever one
    // run writes there is present for the next.
    QTemporaryDir m_dir;
    MessageBoxRecorder m_reports;
    // The window reference that open() returns belongs to this run and must not be used once the
    // run is reset.
    std::unique_ptr<StockRun> m_run;
    QString m_path;

    // Starts a test on a new database copy and returns the visible window, in the group view or,
    // with false, in the plain list. The view is set explicitly, so the tests do not depend on the
    // one the window starts with.
    TfrmBookTovar &open(bool byGroups = true)
    {
        // The earlier run has to end first, because the copy below goes to the same file name that
        // run was working on.
        m_run.reset();
        m_path = m_db.copy(QStringLiteral("booktovar.fdb"));
        execSql(m_path, treeFixtureSql());
        m_run = std::make_unique<StockRun>(m_path, m_dir.filePath("booktovar.ini"));
        GL.DostupBook = true;
        TfrmBookTovar &w = *m_run->bookTovar;
        (byGroups ? w.acViewTree : w.acViewPlain)->setChecked(true);
        w.show();
        // QVERIFY returns without a value on failure and so cannot be used in a function that
        // returns a reference; a window that is not exposed is only logged here.
        if (!QTest::qWaitForWindowExposed(&w))
            qWarning("goods window not exposed");
        return w;
    }

    // Making the node current is what loads the group's goods into the grid, so the grid can be
    // checked straight after this call. An unknown code fails the test and leaves the selection as
    // it was.
    static void selectGroup(TfrmBookTovar &w, int id)
    {
        QStandardItem *node = w.DBTV->FindNode(id);
        QVERIFY(node);
        w.DBTV->setCurrentIndex(node->index());
    }

    // Covers the boxes since the last clear(). Tests compare the whole list, so a step that
    // follows another box has to clear the recorder first or it will see the older texts too.
    QStringList boxTexts() const
    {
        QStringList texts;
        for (const auto &b : m_reports.boxes)
            texts << b.text;
        return texts;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.create(false));
        m_reports.install();
    }
    void init() { m_reports.clear(); }
    void cleanup()
    {
        // The run is missing when a test failed before creating it. The window is closed before
        // the errors are looked at, so those raised while closing count as well.
        if (m_run)
            m_run->bookTovar->reject();
        // A failure here returns before the reset below; the run then stays until the next test
        // resets it at its start.
        QVERIFY2(m_reports.errors.isEmpty(), qPrintable(m_reports.errors.join('\n')));
        m_run.reset();
    }

    void windowAndSettings()
    {
        TfrmBookTovar &w = open();
        QCOMPARE(w.windowTitle(), QStringLiteral("Справочник: Товары"));
        QCOMPARE(w.ToolBar2->objectName(), QStringLiteral("ToolBar2"));
        QStringList order;
        for (QAction *a : w.ToolBar2->actions())
            order << (a->isSeparator() ? QStringLiteral("|") : a->objectName());
        // Separators are written as "|". Only the first twelve entries are compared, so actions
        // added after them do not break the check, while one inserted among them does.
        QCOMPARE(order.mid(0, 12), (QStringList{"acTreeNew", "acTreeDelete", "acTreeRename", "|",
                                                "acViewTree", "acViewPlain", "|", "acAppend",
                                                "acAppendCopy", "acDelete", "acEdit", "|"}));
        const struct
        {
            QAction *action;
            const char *caption;
            // An empty sequence means that the action must have no shortcut at all, as with the
            // two view actions.
            QKeySequence key;
        } actions[] = {
            {w.acTreeNew, "Добавить группу", QKeySequence(Qt::CTRL | Qt::Key_Insert)},
            {w.acTreeDelete, "Удалить группу", QKeySequence(Qt::CTRL | Qt::Key_Delete)},
            {w.acTreeRename, "Редактировать группу", QKeySequence(Qt::CTRL | Qt::Key_F2)},
            {w.acViewTree, "Просмотр по группам", {}},
            {w.acViewPlain, "Просмотр списком", {}},
            {w.acAppend, "Создать запись", QKeySequence(Qt::Key_Insert)},
            {w.acAppendCopy, "Создать запись копированием",
             QKeySequence(Qt::SHIFT | Qt::Key_Insert)},
            {w.acDelete, "Удалить запись", QKeySequence(Qt::Key_Delete)},
            {w.acEdit, "Редактировать запись", QKeySequence(Qt::Key_F2)},
            {w.acReload, "Обновить данные", QKeySequence(Qt::Key_F5)},
            {w.acEnter, "Вставить в поле", QKeySequence(Qt::CTRL | Qt::Key_Return)},
            {w.acFastFind, "Быстрый поиск", QKeySequence(Qt::CTRL | Qt::Key_F)},
        };
        for (const auto &a : actions) {
            QCOMPARE(a.action->text(), QString::fromUtf8(a.caption));
            QCOMPARE(a.action->shortcut(), a.key);
        }
        QVERIFY(w.acViewTree->isChecked());
        // The action that puts a record into a field is for picking only; here the window was
        // opened on its own.
        QVERIFY(!w.acEnter->isVisible());
        QCOMPARE(headers(w.DBG), (QStringList{"Код", "Артикул", "Штрих-код", "Наименование",
                                              "Ед.изм.", "Цена", "Цена реализ."}));
        QCOMPARE(w.miSort[0]->text(), QStringLiteral("сортировать по коду"));
        QCOMPARE(w.miSort[1]->text(), QStringLiteral("сортировать по наименованию"));
        // The menu has more sort entries than this directory uses, and the spare ones must be
        // hidden.
        QVERIFY(!w.miSort[2]->isVisible() && !w.miSort[3]->isVisible());
        QCOMPARE(w.Settings().helpTopic, QStringLiteral("_books_.htm"));
        QCOMPARE(frmNewTovar->Label1->text(), QStringLiteral("Товар"));
        QCOMPARE(frmNewGroup->Label1->text(), QStringLiteral("Группа"));
        QCOMPARE(m_run->main->acBookTovar->text(), QStringLiteral("Справочник товаров"));
    }

    void treeViewsAndStatusBar()
    {
        TfrmBookTovar &w = open();
        // Siblings are ordered by name and not by code: "Клей" (12) comes before "Обувь" (10), and
        // a group's children follow it directly.
        QCOMPARE(shape(w.DBTV), (QStringList{"Товары/", "Клей/Товары", "Обувь/Товары",
                                             "Набойки/Обувь", "Разное/Товары"}));
        QCOMPARE(w.DBTV->Selected()->text(), QStringLiteral("Товары"));
        // A selected group shows its own goods and not those of its subgroups, so the root lists
        // just 903 although the directory holds three records.
        QCOMPARE(gridColumn(w.DBG, 0), QStringList{"903"});
        QCOMPARE(w.StatusBar->currentMessage(),
                 QStringLiteral("Записей в справочнике: 3; Записей в выбранной группе: 1"));

        selectGroup(w, 11);
        QCOMPARE(gridColumn(w.DBG, 0), QStringList{"901"});
        // Prices as money text.
        QCOMPARE(gridColumn(w.DBG, 5), QStringList{"1\u00A0234,50"});
        selectGroup(w, 13);
        QCOMPARE(w.DBG->model()->rowCount(), 0);
        QCOMPARE(w.StatusBar->currentMessage(),
                 QStringLiteral("Записей в справочнике: 3; Записей в выбранной группе: 0"));
        // With no record in the grid there is nothing to edit or delete, but adding the first one
        // must stay possible.
        QVERIFY(!w.acEdit->isEnabled() && !w.acDelete->isEnabled() && w.acAppend->isEnabled());

        w.acViewPlain->trigger();
        QVERIFY(!w.DBTV->isEnabled());
        QCOMPARE(gridColumn(w.DBG, 0), (QStringList{"901", "902", "903"}));
        // The selling price of 902 is NULL and has to show as an empty cell, not as 0,00.
        QCOMPARE(gridColumn(w.DBG, 6), (QStringList{"40,00", "", "20,00"}));
        QCOMPARE(w.StatusBar->currentMessage(), QStringLiteral("Записей в справочнике: 3"));
        // The disabled tree keeps its selection. The new record below gets its group from it, and
        // the group view returns to it later.
        QCOMPARE(w.DBTV->Selected()->text(), QStringLiteral("Разное"));

        // A new record of the plain list goes into the group still selected in the tree.
        whenModal("frmNewTovar", [&](QWidget *d) {
            setText(d, "edArtikul", "RZ-1");
            setText(d, "edName", "Щётка");
            setText(d, "edEdizm", "шт");
            QCOMPARE(d->findChild<QComboBox *>("cbGroup")->currentText(),
                     QStringLiteral("Товары / Разное"));
            click(d, "btnOk");
        });
        w.acAppend->trigger();
        // 904 follows the highest goods code of the fixture, and 13 is the group still selected in
        // the disabled tree.
        QCOMPARE(rowsOf(m_path, "SELECT ID, GR_ID FROM TOVAR WHERE NAME = 'Щётка'"),
                 QStringList{"904|13"});
        QCOMPARE(w.StatusBar->currentMessage(), QStringLiteral("Записей в справочнике: 4"));
        savePicture(&w, "goods-plain.png");

        w.acViewTree->trigger();
        QVERIFY(w.DBTV->isEnabled());
        QCOMPARE(gridColumn(w.DBG, 0), QStringList{"904"});
        QCOMPARE(w.StatusBar->currentMessage(),
                 QStringLiteral("Записей в справочнике: 4; Записей в выбранной группе: 1"));
        selectGroup(w, 11);
        savePicture(&w, "goods-groups.png");
    }

    void newGroups()
    {
        TfrmBookTovar &w = open();
        // Cancelled: the code taken from the generator stays unused.
        whenModal("frmNewGroup", [&](QWidget *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Новая группа"));
            QVERIFY(!d->findChild<QComboBox *>("cbKinddoc")->isVisible());
            setText(d, "edName", "Отменённая");
            click(d, "btnCancel");
        });
        w.acTreeNew->trigger();
        // Five are the four inserted groups plus the root that comes with the template.
        QCOMPARE(rowsOf(m_path, "SELECT COUNT(*) FROM TOVARGR"), QStringList{"5"});
        QCOMPARE(shape(w.DBTV).size(), 5);

        // A blank name is refused with its message; the dialog stays open.
        whenModal("frmNewGroup", [&](QWidget *d) {
            auto *parent = d->findChild<QComboBox *>("cbGroup");
            // The root is offered as a parent next to the four other groups.
            QCOMPARE(parent->count(), 5);
            QCOMPARE(parent->currentText(), QStringLiteral("Товары"));
            click(d, "btnOk");
            QVERIFY(d->isVisible());
            // The refusal must not close the dialog, so the same handler can go on, type a name
            // and press the button again.
            QCOMPARE(boxTexts(), QStringList{"Заполните поле \"Наименование группы\".\n\r"});
            setText(d, "edName", "Шнурки");
            savePicture(d, "goods-group-dialog.png");
            click(d, "btnOk");
        });
        w.acTreeNew->trigger();
        // The code is 22 because the one before it went to the cancelled dialog; the refused blank
        // name used up none, since the dialog kept the code it was opened with.
        QCOMPARE(rowsOf(m_path, "SELECT ID, PARENT_ID, NAME, LEVELI FROM TOVARGR WHERE ID > 13"),
                 QStringList{"22|0|Шнурки|1"});
        QCOMPARE(w.DBTV->Selected()->text(), QStringLiteral("Шнурки"));
        QCOMPARE(w.DBTV->Selected()->parent()->text(), QStringLiteral("Товары"));
        QCOMPARE(w.DBG->model()->rowCount(), 0);

        // Under a chosen group; a name the database refuses keeps the operator's dialog and
        // what was typed, and stores nothing in its place.
        selectGroup(w, 10);
        m_reports.clear();
        whenModal("frmNewGroup", [&](QWidget *d) {
            setText(d, "edName", "Клей");
            // Registered before the click, because the error dialog opens inside that click and
            // would otherwise block it with nobody to close it.
            whenModal("frmErrorDB", [](QWidget *e) { static_cast<QDialog *>(e)->reject(); });
            click(d, "btnOk");
            QVERIFY(d->isVisible());
            QCOMPARE(d->findChild<QLineEdit *>("edName")->text(), QStringLiteral("Клей"));
            setText(d, "edName", "Каблуки");
            click(d, "btnOk");
        });
        w.acTreeNew->trigger();
        // Code 23 directly follows 22, so the second attempt reused the code of the refused one.
        // The level is one more than the parent's: "Обувь" has 1, so "Каблуки" gets 2.
        QCOMPARE(rowsOf(m_path, "SELECT ID, PARENT_ID, NAME, LEVELI FROM TOVARGR WHERE ID > 13 "
                                "ORDER BY ID"),
                 (QStringList{"22|0|Шнурки|1", "23|10|Каблуки|2"}));
        QCOMPARE(rowsOf(m_path, "SELECT NAME FROM TOVARGR WHERE ID = 12"), QStringList{"Клей"});
        QCOMPARE(w.DBTV->Selected()->parent()->text(), QStringLiteral("Обувь"));
    }

    void moveGroupAndRefuseCycles()
    {
        TfrmBookTovar &w = open();
        // "Клей" moves under "Обувь": shown there, depth kept as stored.
        selectGroup(w, 12);
        whenModal("frmNewGroup", [&](QWidget *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Редактирование группы"));
            // The combo names every group by its path from the root.
            choose(d, "cbGroup", "Товары / Обувь");
            click(d, "btnOk");
        });
        w.acTreeRename->trigger();
        QCOMPARE(rowsOf(m_path, "SELECT PARENT_ID, LEVELI FROM TOVARGR WHERE ID = 12"),
                 QStringList{"10|1"});
        QCOMPARE(w.DBTV->Selected()->text(), QStringLiteral("Клей"));
        QCOMPARE(w.DBTV->Selected()->parent()->text(), QStringLiteral("Обувь"));

        // "Обувь" under itself or under its own subgroup: refused, nothing stored.
        const struct
        {
            const char *parent;
            const char *message;
        } cycles[] = {
            {"Товары / Обувь",
             "Родительской группой не может быть сама группа.\n\r Выберите другую "
             "родительскую группу.\n\r"},
            {"Товары / Обувь / Набойки",
             "Родительской группой не может быть подгруппа этой группы.\n\r Выберите "
             "другую родительскую группу.\n\r"},
            {"Товары / Обувь / Клей",
             "Родительской группой не может быть подгруппа этой группы.\n\r Выберите "
             "другую родительскую группу.\n\r"},
        };
        // The cases are the group itself, a subgroup from the fixture, and "Клей", which was moved
        // there a moment ago. "Клей" still has the stored level 1, the same as "Обувь", so a check
        // comparing levels would let it through; the chain of parents has to be followed.
        for (const auto &c : cycles) {
            selectGroup(w, 10);
            m_reports.clear();
            whenModal("frmNewGroup", [&](QWidget *d) {
                choose(d, "cbGroup", QString::fromUtf8(c.parent));
                click(d, "btnOk");
                QVERIFY(d->isVisible());
                // The refusal leaves the dialog open, so it must be cancelled here for the
                // trigger() below to return.
                click(d, "btnCancel");
            });
            w.acTreeRename->trigger();
            QCOMPARE(boxTexts(), QStringList{QString::fromUtf8(c.message)});
            QCOMPARE(rowsOf(m_path, "SELECT PARENT_ID FROM TOVARGR WHERE ID = 10"),
                     QStringList{"0"});
        }
        // "Клей" is now sorted among the children of "Обувь", ahead of "Набойки"; the refused
        // attempts have changed nothing else.
        QCOMPARE(shape(w.DBTV), (QStringList{"Товары/", "Обувь/Товары", "Клей/Обувь",
                                             "Набойки/Обувь", "Разное/Товары"}));

        // The root keeps its name and place.
        selectGroup(w, 0);
        whenModal("frmNewGroup", [&](QWidget *d) {
            QVERIFY(!d->findChild<QLineEdit *>("edName")->isEnabled());
            QVERIFY(!d->findChild<QComboBox *>("cbGroup")->isEnabled());
            click(d, "btnCancel");
        });
        w.acTreeRename->trigger();
    }

    void deleteGroups()
    {
        TfrmBookTovar &w = open();
        const struct
        {
            int group;
            const char *message;
        } refused[] = {
            {0, "Это корневая группа. Ее нельзя удалить."},
            {10, "Группа Обувь не пуста. Удаление невозможно."}, // a child group, no goods
            {12, "Группа Клей не пуста. Удаление невозможно."},  // goods, no child group
        };
        for (const auto &r : refused) {
            selectGroup(w, r.group);
            m_reports.clear();
            w.acTreeDelete->trigger();
            // Exactly one box: the refusal takes the place of the confirmation question, so the
            // recorder's answer plays no part in these cases.
            QCOMPARE(boxTexts(), QStringList{QString::fromUtf8(r.message)});
        }
        QCOMPARE(rowsOf(m_path, "SELECT COUNT(*) FROM TOVARGR"), QStringList{"5"});

        // An empty group goes after the question; its parent is selected afterwards.
        selectGroup(w, 13);
        m_reports.clear();
        // The same group is tried with No and then with Yes, which shows that the answer decides
        // and that a refusal leaves the group ready for another attempt.
        m_reports.answer = corv::ui::MB::ResultNo;
        w.acTreeDelete->trigger();
        QCOMPARE(boxTexts(), QStringList{"Удалить группу Разное ?"});
        QCOMPARE(rowsOf(m_path, "SELECT COUNT(*) FROM TOVARGR"), QStringList{"5"});
        m_reports.answer = corv::ui::MB::ResultYes;
        w.acTreeDelete->trigger();
        QCOMPARE(rowsOf(m_path, "SELECT COUNT(*) FROM TOVARGR WHERE ID = 13"), QStringList{"0"});
        QVERIFY(!w.DBTV->FindNode(13));
        QCOMPARE(w.DBTV->Selected()->text(), QStringLiteral("Товары"));
        // Selecting the parent must also reload the grid; otherwise it would stay empty, as it was
        // for the deleted group.
        QCOMPARE(gridColumn(w.DBG, 0), QStringList{"903"});

        // In the plain list only the group's own goods make it non-empty.
        selectGroup(w, 11);
        w.acViewPlain->trigger();
        m_reports.clear();
        w.acTreeDelete->trigger();
        QCOMPARE(boxTexts(), QStringList{"Группа Набойки не пуста. Удаление невозможно."});
    }

    /**
     * Groups the database holds outside the tree (a missing parent, a circle, their own
     * parent, a second top-level group) show under the root in "Без группы
     * (восстановлено)", where they can be chosen and moved back.
     */
    void groupsCutOffAreShown()
    {
        // Repeats the steps of open() because the damaged rows have to be in the file before the
        // run loads the tree.
        m_run.reset();
        m_path = m_db.copy(QStringLiteral("cutoff.fdb"));
        // None of the added groups can be reached from the root: 30 names the missing parent 99
        // and takes 31 with it, 32 and 33 name each other, 34 names itself, and 35 has -1 as its
        // parent and so stands beside the root. Goods item 950 sits in 31, which makes it
        // unreachable as well.
        execSql(
            m_path,
            treeFixtureSql() +
                QStringList{
                    "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (30, 99, 'Сирота', "
                    "1)",
                    "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (31, 30, 'Внучка', "
                    "2)",
                    "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (32, 33, 'Круг А', "
                    "1)",
                    "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (33, 32, 'Круг Б', "
                    "1)",
                    "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (34, 34, 'Сама', 1)",
                    "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (35, -1, 'Второй "
                    "корень', 0)",
                    "INSERT INTO TOVAR (ID, GR_ID, NAME) VALUES (950, 31, 'Потерянный')"});
        m_run = std::make_unique<StockRun>(m_path, m_dir.filePath("cutoff.ini"));
        GL.DostupBook = true;
        TfrmBookTovar &w = *m_run->bookTovar;
        w.acViewTree->setChecked(true);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QStringList nodes = shape(w.DBTV);
        QCOMPARE(nodes.value(0), QStringLiteral("Товары/"));
        QVERIFY(w.DBTV->isExpanded(w.DBTV->treeModel()->index(0, 0)));
        // Only the group whose own parent cannot be used is moved under the recovery node.
        // "Внучка" has an existing parent, so it stays below "Сирота" and the branch keeps its
        // shape.
        for (const char *n :
             {"Без группы (восстановлено)/Товары", "Сирота/Без группы (восстановлено)",
              "Внучка/Сирота", "Сама/Без группы (восстановлено)",
              "Второй корень/Без группы (восстановлено)"})
            QVERIFY2(nodes.contains(QString::fromUtf8(n)), n);
        // Only presence is checked for the circle. It has to be cut at one of its two groups, and
        // the test leaves open at which.
        QVERIFY(w.DBTV->FindNode(32) && w.DBTV->FindNode(33));
        // The recovery node hangs below the root, so even the second top-level group does not add
        // another top-level item.
        QCOMPARE(w.DBTV->treeModel()->rowCount(), 1);
        // The lost goods item is reached through its group.
        selectGroup(w, 31);
        QCOMPARE(gridColumn(w.DBG, 0), QStringList{"950"});
        // The recovery node itself holds no records and is no group to change.
        w.DBTV->setCurrentIndex(w.DBTV->FindNode(TDBTreeView::RecoveryId)->index());
        QCOMPARE(gridColumn(w.DBG, 0), QStringList{});
        m_reports.clear();
        w.acTreeDelete->trigger();
        QVERIFY(boxTexts().value(0).startsWith("«Без группы (восстановлено)» — не группа"));
        // The five usual groups and the six added ones: the attempt on the recovery node deleted
        // nothing.
        QCOMPARE(rowsOf(m_path, "SELECT COUNT(*) FROM TOVARGR"), QStringList{"11"});
    }

    /** The records selected in the grid move together into a group chosen by its path. */
    void moveRecordsToAnotherGroup()
    {
        // The plain list is needed because 901 and 902 are in different groups and could not be
        // selected together in the group view.
        TfrmBookTovar &w = open(false);
        QItemSelectionModel *sel = w.DBG->selectionModel();
        for (const int id : {901, 902}) {
            // The row number in the data list is used directly as the grid row, which relies on
            // both having the same order.
            const int row = w.cdsBook->findRow("ID", id);
            // Select without Clear adds to the selection; with ClearAndSelect only the last record
            // would remain selected. Rows extends it from the first cell to the entire line.
            sel->select(w.DBG->model()->index(row, 0),
                        QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        QStringList offered;
        whenModal("dlgMoveToGroup", [&](QWidget *d) {
            auto *input = static_cast<QInputDialog *>(d);
            offered = input->comboBoxItems();
            input->setTextValue(QStringLiteral("Товары / Разное"));
            input->accept();
        });
        w.acMoveToGroup->trigger();
        QVERIFY2(offered.contains(QStringLiteral("Товары / Обувь / Набойки")),
                 qPrintable(offered.join(", ")));
        // 903 was not selected, so it must still be in the root.
        QCOMPARE(
            rowsOf(m_path, "SELECT ID, GR_ID FROM TOVAR WHERE ID IN (901, 902, 903) ORDER BY ID"),
            (QStringList{"901|13", "902|13", "903|0"}));

        // Dropped from the grid onto a group of the tree, a record moves there too.
        w.acViewTree->trigger();
        QMimeData mime;
        // The dragged data is the record code as plain text under the window's own type.
        mime.setData(TfrmBookTovar::RecordsMimeType, "903");
        QStandardItem *glue = w.DBTV->FindNode(12);
        // visualRect() gives viewport coordinates, the ones the events below need. It is empty for
        // a hidden node, so the target must lie in an expanded branch.
        const QPoint at = w.DBTV->visualRect(glue->index()).center();
        // Item views take drag and drop on their viewport, not on the widget itself. The enter
        // event goes before the drop, as in a real drag.
        QDragEnterEvent enter(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.DBTV->viewport(), &enter);
        QDropEvent drop(QPointF(at), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.DBTV->viewport(), &drop);
        QVERIFY(drop.isAccepted());
        QCOMPARE(rowsOf(m_path, "SELECT GR_ID FROM TOVAR WHERE ID = 903"), QStringList{"12"});
    }

    /** With "с подгруппами" the fast find looks through the whole branch of the group. */
    void fastFindInSubgroups()
    {
        TfrmBookTovar &w = open();
        selectGroup(w, 0);
        w.acFastFind->trigger();
        QVERIFY(w.FrameFastFind->chbSubgroups->isVisibleTo(&w));
        // Field 1 searches by name and field 0 by code.
        w.FrameFastFind->CheckField(1);
        w.FrameFastFind->edField[1]->setText(QStringLiteral("Наб"));
        // Only the root's own goods: no "Набойка" there.
        w.FrameFastFind->btnSearch->click();
        QCOMPARE(w.DBTV->Selected()->text(), QStringLiteral("Товары"));
        w.FrameFastFind->chbSubgroups->setChecked(true);
        w.FrameFastFind->btnSearch->click();
        // The match is two levels below the starting group. The search has to move the tree
        // selection to the record's own group, or the grid could not show it.
        QCOMPARE(w.DBTV->Selected()->text(), QStringLiteral("Набойки"));
        QCOMPARE(w.cdsBook->fieldByName("ID").asInt(), 901);
        // Numbers compare as numbers; letters in a code find nothing.
        w.FrameFastFind->CheckField(0);
        // Back to the root, because the search covers the branch of the selected group: started
        // from "Набойки" it would not reach 902 in "Клей".
        selectGroup(w, 0);
        w.FrameFastFind->edField[0]->setText(QStringLiteral("902"));
        w.FrameFastFind->btnSearch->click();
        QCOMPARE(w.DBTV->Selected()->text(), QStringLiteral("Клей"));
        QCOMPARE(w.cdsBook->fieldByName("ID").asInt(), 902);
        w.FrameFastFind->edField[0]->setText(QStringLiteral("абв"));
        w.FrameFastFind->btnSearch->click();
        // A failed search leaves the tree where it was. An error reported for the letters would
        // also make the test fail in cleanup().
        QCOMPARE(w.DBTV->Selected()->text(), QStringLiteral("Клей"));
        w.acFastFind->trigger();
    }

    /** A group is found by a part of its name; Enter goes on to the next one. */
    void findGroupInTheTree()
    {
        TfrmBookTovar &w = open();
        w.edTreeFind->setFocus();
        w.edTreeFind->insert(QStringLiteral("НАБ"));
        // The text is found while it is typed, without Enter, and regardless of case: "НАБ"
        // matches "Набойки".
        QCOMPARE(w.DBTV->Selected()->text(), QStringLiteral("Набойки"));
        QCOMPARE(gridColumn(w.DBG, 0), QStringList{"901"});
        w.edTreeFind->clear();
        // Every group but "Клей" has this letter in one case or the other, so Enter has another
        // match to go to.
        w.edTreeFind->insert(QStringLiteral("о"));
        const QString first = w.DBTV->Selected()->text();
        QTest::keyClick(w.edTreeFind, Qt::Key_Return);
        QVERIFY(w.DBTV->Selected()->text() != first);
        QVERIFY(w.DBTV->Selected()->text().contains(QStringLiteral("о"), Qt::CaseInsensitive));
    }

    /** Delete in the tree asks about the group, in the grid about the record. */
    void deleteKeyFollowsTheFocus()
    {
        TfrmBookTovar &w = open();
        selectGroup(w, 13);
        // With No as the answer nothing is deleted, and the test can look just at which question
        // was asked.
        m_reports.answer = corv::ui::MB::ResultNo;
        // Plain Delete is the shortcut of acDelete, so only the focus separates deleting a group
        // from deleting a record.
        w.DBTV->setFocus();
        QTest::keyClick(w.DBTV, Qt::Key_Delete);
        QCOMPARE(boxTexts(), QStringList{"Удалить группу Разное ?"});
        // "Клей" holds 902, so the grid has a record to delete. If the key went to the group by
        // mistake, the box would say that the group is not empty.
        selectGroup(w, 12);
        w.DBG->setFocus();
        m_reports.clear();
        QTest::keyClick(w.DBG, Qt::Key_Delete);
        QCOMPARE(boxTexts(), QStringList{"Удалить запись из справочника?"});
        // The recorder is shared by the tests, so the refusal is not left behind for the next one.
        m_reports.answer = corv::ui::MB::ResultYes;
        QCOMPARE(rowsOf(m_path, "SELECT COUNT(*) FROM TOVARGR"), QStringList{"5"});
    }

    void goodsRecords()
    {
        TfrmBookTovar &w = open();
        selectGroup(w, 11);
        // The copy keeps article, name, group, unit and price, not the bar code or the
        // selling price, and gets a fresh code.
        whenModal("frmNewTovar", [&](QWidget *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Новая запись"));
            // The fresh code is already shown when the dialog opens, one above the highest
            // existing goods code.
            QCOMPARE(d->findChild<QLineEdit *>("edId")->text(), QStringLiteral("904"));
            QCOMPARE(d->findChild<QLineEdit *>("edArtikul")->text(), QStringLiteral("NB-01"));
            QCOMPARE(d->findChild<QLineEdit *>("edEan13")->text(), QString());
            QCOMPARE(d->findChild<QLineEdit *>("edCenaProd")->text(), QString());
            QCOMPARE(d->findChild<QLineEdit *>("edCena")->text(), QStringLiteral("1\u00A0234,50"));
            QCOMPARE(d->findChild<QComboBox *>("cbGroup")->currentText(),
                     QStringLiteral("Товары / Обувь / Набойки"));
            savePicture(d, "goods-dialog.png");
            click(d, "btnOk");
        });
        w.acAppendCopy->trigger();
        // The price is cast to text in the query so that its stored decimals are compared exactly.
        // "1 234,50" in the dialog must come back as 1234.50, and the bar code left blank must be
        // stored as NULL, not as an empty string.
        QCOMPARE(rowsOf(m_path, "SELECT ID, GR_ID, ARTIKUL, EAN13, NAME, EDIZM, "
                                "CAST(CENA AS VARCHAR(20)), CENA_PROD FROM TOVAR WHERE ID = 904"),
                 QStringList{"904|11|NB-01|NULL|Набойка|пара|1234.50|NULL"});
        QCOMPARE(gridColumn(w.DBG, 0), (QStringList{"901", "904"}));

        // Required fields with the goods dialog's own message layout.
        m_reports.clear();
        whenModal("frmNewTovar", [&](QWidget *d) {
            setText(d, "edName", "Стелька");
            click(d, "btnOk");
            QVERIFY(d->isVisible());
            click(d, "btnCancel");
        });
        w.acAppend->trigger();
        // The missing fields are gathered into one message. The name was typed and is therefore
        // not listed.
        QCOMPARE(boxTexts(),
                 QStringList{"Заполните поля:\n\r\n\rАртикул\n\rЕдиница измерения\n\r"});
        // Three goods from the fixture and the copy made above; the cancelled dialog added none.
        QCOMPARE(rowsOf(m_path, "SELECT COUNT(*) FROM TOVAR"), QStringList{"4"});

        // A code the database refuses keeps the operator's record in the dialog; the goods
        // item that has that code stays as it was.
        m_reports.clear();
        whenModal("frmNewTovar", [&](QWidget *d) {
            // Overwrites the proposed code with one already taken, so the insert itself fails in
            // the database after the dialog's own checks have passed.
            setText(d, "edId", "901");
            setText(d, "edArtikul", "ST-1");
            setText(d, "edName", "Стелька");
            setText(d, "edEdizm", "пара");
            setText(d, "edCena", "15,5");
            whenModal("frmErrorDB", [](QWidget *e) { static_cast<QDialog *>(e)->reject(); });
            click(d, "btnOk");
            QVERIFY(d->isVisible());
            QCOMPARE(d->findChild<QLineEdit *>("edName")->text(), QStringLiteral("Стелька"));
            setText(d, "edId", "905");
            click(d, "btnOk");
        });
        w.acAppend->trigger();
        // "15,5" with a comma is stored as 15.50, and the record went in under the corrected code
        // without retyping the other fields.
        QCOMPARE(rowsOf(m_path, "SELECT ID, GR_ID, NAME, CAST(CENA AS VARCHAR(20)) FROM TOVAR "
                                "WHERE ID IN (901, 905) "
                                "ORDER BY ID"),
                 (QStringList{"901|11|Набойка|1234.50", "905|11|Стелька|15.50"}));

        // Editing: the dialog on the record, the list reloaded on it afterwards.
        QVERIFY(w.cdsBook->locate("ID", 901));
        whenModal("frmNewTovar", [&](QWidget *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Редактирование записи"));
            setText(d, "edCenaProd", "45");
            click(d, "btnOk");
        });
        w.acEdit->trigger();
        QCOMPARE(rowsOf(m_path, "SELECT CAST(CENA_PROD AS VARCHAR(20)) FROM TOVAR WHERE ID = 901"),
                 QStringList{"45.00"});
        QCOMPARE(w.cdsBook->fieldByName("ID").asInt(), 901);
        // Five are the three original goods with 904 and 905; group 11 holds 901, 904 and 905.
        QCOMPARE(w.StatusBar->currentMessage(),
                 QStringLiteral("Записей в справочнике: 5; Записей в выбранной группе: 3"));
    }

    void pickFromGoodsLine()
    {
        TfrmBookTovar &w = open();
        // open() has left the window showing; it is closed so that the main window and the goods
        // line can open it as a modal dialog.
        w.reject();
        m_run->main->UpdateActionsWorkingWithDB();
        QVERIFY(m_run->main->acBookTovar->isEnabled());
        // From the main window: maintained, not picked.
        whenModal("frmBookTovar", [&](QWidget *d) {
            QVERIFY(!w.acEnter->isVisible());
            static_cast<QDialog *>(d)->reject();
        });
        m_run->main->acBookTovar->trigger();

        // The goods line dialog's "..." opens the directory as a picker.
        CachedList &moves = *m_run->docs->cdsMoves;
        m_run->docs->KindDoc = 101;
        // The parameter is set while the list is closed, so that open() loads the lines of
        // document 0.
        moves.close();
        moves.setParam(QStringLiteral("CURDOC_ID"), 0);
        moves.open();
        // The goods line dialog edits a record of this list, so one is begun here and given its
        // codes by hand.
        moves.append();
        moves.fieldByName("ID").setValue(9501);
        moves.fieldByName("DOC_ID").setValue(0);
        moves.fieldByName("NPP").setValue(1);
        moves.fieldByName("SUMMA").setValue(0);
        // The dialog gets the list itself, which is why the picked item can be checked in moves
        // while the dialog is still open.
        frmTovar->Moves = &moves;
        frmTovar->KindDoc = 101;
        frmTovar->NewLine = true;
        whenModal("frmTovar", [&](QWidget *d) {
            auto *pick = d->findChild<QToolButton *>("sbPickTovar");
            QVERIFY(pick->isEnabled());
            // The directory opens inside the click on the pick button, so its handler has to be in
            // place while the outer dialog's handler is still running.
            whenModal("frmBookTovar", [&](QWidget *) {
                QVERIFY(w.acEnter->isVisible());
                selectGroup(w, 12);
                QVERIFY(w.cdsBook->locate("ID", 902));
                w.acEnter->trigger();
            });
            pick->click();
            QCOMPARE(d->findChild<QComboBox *>("cbTov")->currentText(),
                     QStringLiteral("Клей Момент"));
            // Picking fills the line as well as the combo box: the goods code, and the price
            // 120.00 taken from the CENA column of item 902.
            QCOMPARE(moves.fieldByName("TOVAR_ID").asInt(), 902);
            QCOMPARE(moves.fieldByName("CENA").asDecimal().toString(), QStringLiteral("120.00"));
            static_cast<QDialog *>(d)->reject();
        });
        frmTovar->exec();
        // Picker mode must end with the pick; otherwise the next opening from the main window
        // would still offer the action.
        QVERIFY(!w.acEnter->isVisible());
        moves.cancel();
    }
};

// The .moc file is included after this line because the Q_OBJECT class is defined in a source file
// and not in a header.
CORV_TEST_MAIN(TestBookTovar)
#include "tst_booktovar.moc"
