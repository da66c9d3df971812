/*
 * Drives the directory windows through their actions and dialogs, then checks both the list on
 * screen and the rows read back over a separate connection. Each test calls start(), which copies
 * the template database, adds rows by SQL and builds a Run with the data module and windows. An
 * action that opens a modal dialog returns after the dialog closes, so whenModal is armed
 * beforehand; its lambda fills in the dialog and keeps what it saw in locals, compared once the
 * action returns. Message boxes are answered and recorded by m_rec, and cleanup() destroys the Run
 * and checks for recorded errors.
 */
#include "DirectoryTestDb.h"
#include "data/CachedList.h"
#include "directories/BookColor.h"
#include "directories/BookComment.h"
#include "directories/BookMaterial.h"
#include "directories/BookOperator.h"
#include "directories/BookZakazch.h"
#include "directories/DirectoryRules.h"
#include "directories/FrameFastFind.h"
#include "directories/NewColor.h"
#include "directories/NewComment.h"
#include "directories/NewMaterial.h"
#include "directories/NewOperator.h"
#include "directories/NewZakazch.h"
#include "journal/DirectoryActions.h"
#include "journal/Main.h"
#include "session/Global.h"
#include "support/SessionReset.h"
#include "ui/Application.h"
#include "ui/MessageBox.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTableView>
#include <QtTest>

using corv::data::CachedList;

namespace {

/** The directory windows of one run, created in the program's order over a fresh database. */
struct Run
{
    // Declared first, so the data module is connected before the windows below are constructed and
    // outlives them: members are destroyed in reverse order.
    DirectoryDb db;
    // The initializers run in declaration order, so the record dialogs exist before the directory
    // windows. Moving a line here changes the creation order.
    std::unique_ptr<TfrmNewZakazch> newZakazch = std::make_unique<TfrmNewZakazch>();
    std::unique_ptr<TfrmNewOperator> newOperator = std::make_unique<TfrmNewOperator>();
    std::unique_ptr<TfrmNewColor> newColor = std::make_unique<TfrmNewColor>();
    std::unique_ptr<TfrmNewMaterial> newMaterial = std::make_unique<TfrmNewMaterial>();
    std::unique_ptr<TfrmNewComment> newComment = std::make_unique<TfrmNewComment>();
    std::unique_ptr<TfrmBookZakazch> zakazch = std::make_unique<TfrmBookZakazch>();
    std::unique_ptr<TfrmBookColor> color = std::make_unique<TfrmBookColor>();
    std::unique_ptr<TfrmBookMaterial> material = std::make_unique<TfrmBookMaterial>();
    std::unique_ptr<TfrmBookComment> comment = std::make_unique<TfrmBookComment>();
    std::unique_ptr<TfrmBookOperator> bookOperator = std::make_unique<TfrmBookOperator>();

    explicit Run(const QString &path) : db(path) {}

    // Finds a directory window by its object name, which lets data-driven tests name the window in
    // a row. An unknown name gives nullptr.
    TfrmBookSimple *book(const QString &name)
    {
        // The casts give the five different window classes one common pointer type, which the
        // braced list needs.
        for (TfrmBookSimple *w : {static_cast<TfrmBookSimple *>(zakazch.get()),
                                  static_cast<TfrmBookSimple *>(color.get()),
                                  static_cast<TfrmBookSimple *>(material.get()),
                                  static_cast<TfrmBookSimple *>(comment.get()),
                                  static_cast<TfrmBookSimple *>(bookOperator.get())}) {
            if (w->objectName() == name)
                return w;
        }
        return nullptr;
    }
};

// Titles come from the model and not from the view, so a column hidden merely in the view would
// still be listed. The operators row of settings() therefore proves that rights and password are
// absent from the model.
QStringList headers(const QTableView *grid)
{
    QStringList titles;
    const QAbstractItemModel *m = grid->model();
    for (int c = 0; c < m->columnCount(); ++c)
        titles << m->headerData(c, Qt::Horizontal).toString();
    return titles;
}

// Searches the dialog's whole child tree by object name and returns nullptr when there is no such
// line edit; type() checks for that.
QLineEdit *edit(QWidget *dialog, const char *name)
{
    return dialog->findChild<QLineEdit *>(QString::fromLatin1(name));
}

/** Types into an edit as the user does (replacing what it shows). */
void type(QWidget *dialog, const char *name, const QString &text)
{
    QLineEdit *e = edit(dialog, name);
    // On failure QVERIFY2 returns from this helper alone; the calling lambda goes on, though the
    // test is already marked as failed.
    QVERIFY2(e, name);
    // As typing does (textEdited), for any letters; key events carry only Latin ones.
    e->selectAll();
    // The selection is deleted separately, so an empty text simply leaves the edit blank.
    // requiredFields() clears the code that way.
    e->del();
    e->insert(text);
}

// Sends a real mouse click, so the button's own handling runs, including any nested modal loop;
// the call returns after that has ended. The button name must exist in the dialog, as the lookup
// result is used directly.
void click(QWidget *dialog, const char *button)
{
    QTest::mouseClick(dialog->findChild<QPushButton *>(QString::fromLatin1(button)),
                      Qt::LeftButton);
}

} // namespace

// One Run is alive at a time: start() creates it and cleanup() destroys it. The template and the
// message recorder are shared by all tests of the class, so init() brings the recorder back to a
// known state.
class TestBookSimple : public QObject
{
    Q_OBJECT

    MessageBoxRecorder m_rec{corv::ui::MB::ResultYes};

    // Made once in initTestCase(); tests change copies of it and leave the template alone.
    TemplateDatabase m_template;
    std::unique_ptr<Run> m_run;

    // Prepares the database and windows for one test. The returned reference is valid until
    // cleanup(). Call it once per test: make_unique would finish a second Run before the
    // assignment frees the first.
    Run &start(const QString &name, const QStringList &sql = {})
    {
        const QString path = m_template.copy(name + QStringLiteral(".fdb"));
        // The rows go in before any window or lookup list connects, so the program meets them as
        // data that was already there.
        execSql(path, sql);
        m_run = std::make_unique<Run>(path);
        return *m_run;
    }

    /** Shows a window as the main window would (not modal, so the test goes on). */
    static void show(TfrmBookSimple *w)
    {
        w->show();
        // Visibility checks and key events need a window that is really on screen. As in type(), a
        // failure here returns from the helper and not from the test.
        QVERIFY(QTest::qWaitForWindowExposed(w));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_template.create(false));
        // Installed once and kept for the whole class, so a message box raised anywhere is
        // answered by the recorder and cannot stop the run.
        m_rec.install();
    }

    void init()
    {
        m_rec.clear();
        // deleteAsks() changes the answer, so Yes is restored before every test.
        m_rec.answer = corv::ui::MB::ResultYes;
        resetSession();
        // Tests start with the right to the directories. pickMode() and mainWindowActions() set
        // their own value after start().
        GL.DostupBook = true;
    }

    void cleanup()
    {
        // A failed check leaves its test early, with windows possibly still shown. They are hidden
        // while the data module and the other windows still exist.
        if (m_run) {
            for (QWidget *w : QApplication::topLevelWidgets())
                w->hide();
        }
        // Destroyed before the check below, because a failing QCOMPARE returns at once and would
        // leave the Run alive. Errors recorded during destruction are counted this way too.
        m_run.reset();
        QCOMPARE(m_rec.errors, QStringList());
    }

    // sortItems and findFields run in parallel: the same place in both concerns the same field.
    // Columns may be more numerous: customers show seven but sort and search by five, leaving out
    // the address and the notifications.
    void settings_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QStringList>("sortItems");
        QTest::addColumn<QStringList>("findFields");
        QTest::addColumn<QStringList>("columns");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("help");
        QTest::newRow("customers")
            << "frmBookZakazch"
            << "Справочник: Заказчики"
            << QStringList{"сортировать по коду", "сортировать по ФИО", "сортировать по телефону",
                           "сортировать по дате рождения", "сортировать по e-mail"}
            << QStringList{"Код", "ФИО", "Телефон", "Дата рождения", "E-mail"}
            << QStringList{"Код", "ФИО", "Адрес", "Телефон", "Дата рожд.", "E-mail", "Уведомления"}
            << "Заказчик"
            << "_books_zakazch.htm";
        QTest::newRow("colours") << "frmBookColor"
                                 << "Справочник: Цвета"
                                 << QStringList{"сортировать по коду",
                                                "сортировать по наименованию"}
                                 << QStringList{"Код", "Наименование"}
                                 << QStringList{"Код", "Наименование"} << "Цвет"
                                 << "_books_color.htm";
        QTest::newRow("materials")
            << "frmBookMaterial"
            << "Справочник: Материалы"
            << QStringList{"сортировать по коду", "сортировать по наименованию"}
            << QStringList{"Код", "Наименование"} << QStringList{"Код", "Наименование"}
            << "Материал"
            << "_books_material.htm";
        QTest::newRow("remarks") << "frmBookComment"
                                 << "Справочник: Особые отметки"
                                 << QStringList{"сортировать по коду", "сортировать по тексту"}
                                 << QStringList{"Код", "Текст"} << QStringList{"Код", "Текст"}
                                 << "Особая отметка"
                                 << "_books_comment.htm";
        // Expects just the code and the name among the columns, although the table holds more
        // about an operator.
        QTest::newRow("operators: rights and password hidden")
            << "frmBookOperator"
            << "Справочник: Операторы" << QStringList{"сортировать по коду", "сортировать по ФИО"}
            << QStringList{"Код", "ФИО"} << QStringList{"Код", "ФИО"} << "Оператор"
            << "_books_operator.htm";
    }
    // Checks what distinguishes one directory from another: caption, help topic, dialog heading,
    // sort menu, search fields and grid columns. The windows share one base class, so the same
    // steps serve all five.
    void settings()
    {
        QFETCH(QString, window);
        QFETCH(QString, caption);
        QFETCH(QStringList, sortItems);
        QFETCH(QStringList, findFields);
        QFETCH(QStringList, columns);
        QFETCH(QString, heading);
        QFETCH(QString, help);
        Run &run = start(QStringLiteral("settings"));
        TfrmBookSimple *w = run.book(window);
        QVERIFY(w);
        show(w);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->Settings().helpTopic, help);
        // The heading belongs to the record dialog that the directory window uses, which shows
        // that each window is paired with the right dialog.
        QCOMPARE(w->ItemForm->Label1->text(), heading);
        QStringList shownSorts;
        // The menu has the same set of items in each window, and those without a use are hidden.
        // Only visible ones are compared, in menu order.
        for (QAction *item : w->miSort) {
            if (item->isVisible())
                shownSorts << item->text();
        }
        QCOMPARE(shownSorts, sortItems);
        // The first item, sorting by code, is the initial order.
        QVERIFY(w->miSort[0]->isChecked());

        // The action is a toggle: this trigger opens the search panel and the next one closes it.
        w->acFastFind->trigger();
        QVERIFY(w->FrameFastFind->isVisible());
        QStringList shownFinds;
        for (int i = 0; i < FindFieldCount; ++i) {
            // isVisible() is true only when the parents are visible too, so the panel has to be
            // open before this loop.
            if (w->FrameFastFind->rbField[i]->isVisible()) {
                shownFinds << w->FrameFastFind->rbField[i]->text();
                QVERIFY(w->FrameFastFind->edField[i]->isVisible());
            } else {
                // A radio button and its edit must appear or vanish together; an edit left over
                // would offer a search by a field the directory lacks.
                QVERIFY(!w->FrameFastFind->edField[i]->isVisible());
            }
        }
        QCOMPARE(shownFinds, findFields);
        QVERIFY(w->FrameFastFind->rbField[0]->isChecked());
        w->acFastFind->trigger();
        QVERIFY(!w->FrameFastFind->isVisible());

        QCOMPARE(headers(w->DBG), columns);
        // The pick action is hidden when the window is opened for maintenance; pickMode() covers
        // the other case.
        QVERIFY(!w->acEnter->isVisible());
        QVERIFY(w->acExport->isEnabled());
        QVERIFY(w->acImport->isEnabled());
        // The count is taken from the list itself because the template already brings some
        // records, such as the customer with code 1.
        QCOMPARE(w->StatusBar->currentMessage(),
                 QStringLiteral("Записей в справочнике: %1").arg(w->cdsBook->recordCount()));
    }

    /** Append, append by copy and edit, each stored at once; the code is always fresh. */
    void appendCopyEdit()
    {
        // The higher code is inserted first. A fresh code must therefore be the largest plus one,
        // 41 + 1 = 42; the number of rows plus one would give 3, and the last row inserted plus
        // one would give 4.
        Run &run = start(QStringLiteral("append"),
                         {QStringLiteral("INSERT INTO COLOR (ID, NAME) VALUES (41, 'Красный')"),
                          QStringLiteral("INSERT INTO COLOR (ID, NAME) VALUES (3, 'Синий')")});
        TfrmBookSimple *w = run.color.get();
        show(w);
        QCOMPARE(w->cdsBook->recordCount(), 2);

        QString shownCode, shownTitle;
        // The captured locals stay valid because trigger() returns after the dialog has closed,
        // while this function is still running.
        whenModal(QStringLiteral("frmNewColor"), [&](QWidget *d) {
            shownCode = edit(d, "edID")->text();
            shownTitle = d->windowTitle();
            type(d, "edName", QStringLiteral("Зелёный"));
            click(d, "btnOk");
        });
        w->acAppend->trigger();
        QCOMPARE(shownCode, QStringLiteral("42"));
        QCOMPARE(shownTitle, QStringLiteral("Новая запись"));
        // columnValues() sorts by code, so the names belong to codes 3, 41 and 42, with the new
        // record last.
        QCOMPARE(columnValues(run.db.path, "COLOR", "NAME"),
                 (QStringList{"Синий", "Красный", "Зелёный"}));
        QCOMPARE(w->StatusBar->currentMessage(), QStringLiteral("Записей в справочнике: 3"));
        // The new record becomes the current one. The copy below depends on that, since it takes
        // its name from the current record.
        QCOMPARE(w->cdsBook->fieldByName("ID").asInt(), 42);

        // A copy carries the name but never the code.
        QString copiedName;
        whenModal(QStringLiteral("frmNewColor"), [&](QWidget *d) {
            shownCode = edit(d, "edID")->text();
            copiedName = edit(d, "edName")->text();
            click(d, "btnOk");
        });
        w->acAppendCopy->trigger();
        QCOMPARE(shownCode, QStringLiteral("43"));
        QCOMPARE(copiedName, QStringLiteral("Зелёный"));
        // The copy took 43, one above the record just added, and was written without a separate
        // save.
        QCOMPARE(columnValues(run.db.path, "COLOR", "ID"), (QStringList{"3", "41", "42", "43"}));

        // The copy with code 43 is now current, so this edit must rename it and leave its source,
        // 42, as it was.
        whenModal(QStringLiteral("frmNewColor"), [&](QWidget *d) {
            shownTitle = d->windowTitle();
            type(d, "edName", QStringLiteral("Изумрудный"));
            click(d, "btnOk");
        });
        w->acEdit->trigger();
        QCOMPARE(shownTitle, QStringLiteral("Редактирование записи"));
        QCOMPARE(columnValues(run.db.path, "COLOR", "NAME"),
                 (QStringList{"Синий", "Красный", "Зелёный", "Изумрудный"}));
        // Nothing waits in the cache after the dialogs close, so closing the window could not lose
        // a change.
        QVERIFY(!w->cdsBook->hasPendingChanges());
        QCOMPARE(m_rec.texts(), QStringList());
    }

    void customerBirthDateSetAndCleared()
    {
        // The program's users type dates in the Russian form ("05.03.1980").
        struct RussianDates
        {
            // A default-constructed QLocale is a copy of the current default, taken before the
            // constructor body replaces it. The destructor puts it back even when a failed check
            // leaves the test early.
            QLocale before;
            RussianDates() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
            ~RussianDates() { QLocale::setDefault(before); }
        } russian;
        // Called after the locale is set, because widgets take the default locale when they are
        // created and the date edit must expect day, month, year.
        Run &run = start(QStringLiteral("birthdate"),
                         {QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME) VALUES (50, 'Петров')")});
        TfrmBookSimple *w = run.zakazch.get();
        show(w);
        // The template's own customer is in the list as well, so the record to edit is selected
        // explicitly.
        QVERIFY(w->cdsBook->locate(QStringLiteral("ID"), 50));
        // The cast makes the database produce the text, year first, so the expected value does not
        // depend on the locale set above.
        const QString dtr = QStringLiteral("SELECT CAST(DTR AS VARCHAR(10)) FROM ZAKAZCH WHERE "
                                           "ID = 50");
        // Reads through a connection of its own, so it sees what was committed and not what the
        // window's list holds. A null date becomes the word "null" to make it comparable as text.
        auto stored = [&] {
            corv::db::Connection c;
            c.open(localParams(run.db.path));
            const QVariant v = c.select(dtr).rows.first().value(0);
            c.close();
            return v.isNull() ? QStringLiteral("null") : v.toString();
        };
        // Typed in "Дата рождения", then removed again: stored, then null.
        const QList<std::pair<QString, QString>> steps = {{"05031980", "1980-03-05"},
                                                          {QString(), "null"}};
        // The second step works on the result of the first. Step one finds an empty date and types
        // 05031980, giving 1980-03-05 in the table; step two finds 05.03.1980, clears it and
        // leaves null.
        for (const auto &[typed, expected] : steps) {
            QString shown;
            whenModal(QStringLiteral("frmNewZakazch"), [&](QWidget *d) {
                auto *date = d->findChild<QDateEdit *>(QStringLiteral("edDtr"));
                QVERIFY(date);
                // Taken before any key is sent, so it shows what the dialog loaded from the
                // record. An empty date may be displayed as blanks, hence the trimming.
                shown = date->text().trimmed();
                // Keyboard focus takes effect in an active window only, so the dialog must be
                // active before setFocus().
                QVERIFY(QTest::qWaitForWindowActive(d));
                date->setFocus();
                if (typed.isEmpty()) {
                    // Clearing uses the keys a user would press, select all and Delete, so the
                    // edit's own handling of an empty date is tested too.
                    QTest::keyClick(date, Qt::Key_A, Qt::ControlModifier);
                    QTest::keyClick(date, Qt::Key_Delete);
                } else {
                    // Digits alone are enough; the edit moves from day to month to year by itself.
                    QTest::keyClicks(date, typed);
                }
                click(d, "btnOk");
            });
            w->acEdit->trigger();
            // Shown is the state before this step: empty in the first pass, the stored date in the
            // second.
            QCOMPARE(shown, typed.isEmpty() ? QStringLiteral("05.03.1980") : QString());
            QCOMPARE(stored(), expected);
        }
        QCOMPARE(m_rec.texts(), QStringList());
    }

    // The rows hold object names of actions, which the test looks up in the window.
    void cancelLeavesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("append") << "acAppend";
        QTest::newRow("append by copy") << "acAppendCopy";
        QTest::newRow("edit") << "acEdit";
    }
    void cancelLeavesNothing()
    {
        QFETCH(QString, action);
        Run &run = start(QStringLiteral("cancel"),
                         {QStringLiteral("INSERT INTO COLOR (ID, NAME) VALUES (1, 'Красный')")});
        TfrmBookSimple *w = run.color.get();
        show(w);
        // The name is changed before cancelling, so the test would notice typed text that reached
        // the list or the table.
        whenModal(QStringLiteral("frmNewColor"), [&](QWidget *d) {
            type(d, "edName", QStringLiteral("Другой"));
            click(d, "btnCancel");
        });
        w->findChild<QAction *>(action)->trigger();
        // One record means the row begun by an append is gone again; the name below shows that an
        // edit was undone.
        QCOMPARE(w->cdsBook->recordCount(), 1);
        QCOMPARE(w->cdsBook->fieldByName("NAME").asString(), QStringLiteral("Красный"));
        QVERIFY(!w->cdsBook->hasPendingChanges());
        // The list must have left its insert or edit state, otherwise the next action would start
        // in the middle of the cancelled one.
        QCOMPARE(w->cdsBook->state(), CachedList::State::Browse);
        // The table is checked as well as the list, since the two could differ.
        QCOMPARE(columnValues(run.db.path, "COLOR", "NAME"), QStringList{"Красный"});
    }

    void deleteAsks_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("Yes deletes") << int(corv::ui::MB::ResultYes) << QStringList{"Синий"};
        QTest::newRow("No keeps") << int(corv::ui::MB::ResultNo) << QStringList{"Красный", "Синий"};
    }
    // The current record is the first one, code 1, so Yes leaves "Синий" alone. With No, the
    // table, the list and the status bar must all still show two records.
    void deleteAsks()
    {
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        Run &run = start(QStringLiteral("delete"),
                         {QStringLiteral("INSERT INTO COLOR (ID, NAME) VALUES (1, 'Красный')"),
                          QStringLiteral("INSERT INTO COLOR (ID, NAME) VALUES (2, 'Синий')")});
        TfrmBookSimple *w = run.color.get();
        show(w);
        // Set after start() and before the action, which asks its question during trigger().
        m_rec.answer = answer;
        w->acDelete->trigger();
        // Comparing the whole list of texts also proves that the question was asked exactly once.
        QCOMPARE(m_rec.texts(), QStringList{"Удалить запись из справочника?"});
        QCOMPARE(columnValues(run.db.path, "COLOR", "NAME"), left);
        QCOMPARE(w->cdsBook->recordCount(), left.size());
        QCOMPARE(w->StatusBar->currentMessage(),
                 QStringLiteral("Записей в справочнике: %1").arg(left.size()));
    }

    void deletingTheLastRecordDisablesCopyEditDelete()
    {
        Run &run = start(QStringLiteral("last"),
                         {QStringLiteral("INSERT INTO COLOR (ID, NAME) VALUES (1, 'Красный')")});
        TfrmBookSimple *w = run.color.get();
        show(w);
        // Makes sure the action was enabled with one record, so that its being disabled below is
        // an effect of the deletion.
        QVERIFY(w->acEdit->isEnabled());
        // The recorder answers Yes by default, so the record goes without further steps.
        w->acDelete->trigger();
        QVERIFY(w->cdsBook->isEmpty());
        QVERIFY(!w->acEdit->isEnabled());
        QVERIFY(!w->acAppendCopy->isEnabled());
        QVERIFY(!w->acDelete->isEnabled());
        // Append needs no current record and must remain available, or an empty directory could
        // not be filled again.
        QVERIFY(w->acAppend->isEnabled());
    }

    /** A customer that an order refers to: the database refuses, the record comes back. */
    void refusedDeleteShowsErrorWindow()
    {
        // The order in DOCU holds customer 2 in ZAKAZCH_ID, and that foreign key makes the
        // database refuse the deletion.
        Run &run = start(
            QStringLiteral("refuseddelete"),
            {QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME) VALUES (2, 'Петров')"),
             QStringLiteral("INSERT INTO DOCU (ID, KINDDOC_ID, RPERIOD_ID, SERIES, NUMBER, DATEP, "
                            "ZAKAZCH_ID, PRIEMSCHIK_ID, TOTAL, OTKLTYPE, OTKLPROC, OTKLSUM, "
                            "TOTAL_WOTKL, RECEIVED, DEBT) VALUES (1, 1, 1, 'АА', 1, "
                            "CURRENT_DATE, 2, 1, 0, 0, 0, 0, 0, 0, 0)")});
        TfrmBookSimple *w = run.zakazch.get();
        show(w);
        QVERIFY(w->cdsBook->locate("ID", 2));
        QString window, explanation, original;
        // The empty name accepts any modal window, and the name is compared afterwards. An
        // unexpected window then fails the test with its name instead of leaving it waiting.
        whenModal(QString(), [&](QWidget *m) {
            window = m->objectName();
            explanation = m->findChild<QPlainTextEdit *>("MemoMes")->toPlainText();
            original = m->findChild<QPlainTextEdit *>("MemoOriginal")->toPlainText();
            click(m, "btnOk");
        });
        // Two things happen within this call: the recorder answers the question with Yes, then the
        // refused deletion opens the error window handled above.
        w->acDelete->trigger();
        QCOMPARE(window, QStringLiteral("frmErrorDB"));
        // What uses the customer, in the operator's words; the engine's text under the details.
        QVERIFY2(explanation.startsWith(QStringLiteral(
                     "Ошибка ссылки. Эту запись используют квитанции (поле \"Заказчик\").")),
                 qPrintable(explanation));
        // The constraint's name shows that the engine's own message is kept for whoever needs the
        // details.
        QVERIFY2(original.contains(QStringLiteral("FK_DOCU_3")), qPrintable(original));
        // Two records are the template's customer and the restored one, which must also be the
        // current record again.
        QCOMPARE(w->cdsBook->recordCount(), 2);
        QCOMPARE(w->cdsBook->fieldByName("ID").asInt(), 2);
        QCOMPARE(w->cdsBook->fieldByName("NAME").asString(), QStringLiteral("Петров"));
        QVERIFY(!w->cdsBook->hasPendingChanges());
        QCOMPARE(columnValues(run.db.path, "ZAKAZCH", "NAME"),
                 (QStringList{"Частное лицо", "Петров"}));
    }

    /**
     * A code another record has: the dialog stays on the operator's own record with what was
     * typed, never on another one; the corrected code is then saved, or cancelling reverts.
     */
    void refusedDuplicateCodeKeepsOwnRecord_data()
    {
        // Each stored entry is written as code:name. Appending adds 5 to codes 1 and 2, while
        // editing turns 2 into 5, so 2 is missing from that row.
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("fixAndSave");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("new record, fixed and saved")
            << "acAppend" << true << QStringList{"1:Красный", "2:Синий", "5:Зелёный"};
        QTest::newRow("new record, cancelled")
            << "acAppend" << false << QStringList{"1:Красный", "2:Синий"};
        QTest::newRow("changed record, fixed and saved")
            << "acEdit" << true << QStringList{"1:Красный", "5:Зелёный"};
        QTest::newRow("changed record, cancelled")
            << "acEdit" << false << QStringList{"1:Красный", "2:Синий"};
    }
    void refusedDuplicateCodeKeepsOwnRecord()
    {
        QFETCH(QString, action);
        QFETCH(bool, fixAndSave);
        QFETCH(QStringList, stored);
        Run &run = start(QStringLiteral("duplicate"),
                         {QStringLiteral("INSERT INTO COLOR (ID, NAME) VALUES (1, 'Красный')"),
                          QStringLiteral("INSERT INTO COLOR (ID, NAME) VALUES (2, 'Синий')")});
        TfrmBookSimple *w = run.color.get();
        show(w);
        // The edited record has to be the one with code 2. On the first record, code 1 would be
        // its own and nothing would be refused.
        w->cdsBook->last(); // the record edited is the second one

        bool stillOpen = false;
        QString codeAfter, nameAfter, listName, original;
        // Differs from both Accepted (1) and Rejected (0), so a dialog handler that never ran
        // cannot pass the comparison below.
        int resultCode = -1;
        whenModal(QStringLiteral("frmNewColor"), [&](QWidget *d) {
            type(d, "edID", QStringLiteral("1"));
            type(d, "edName", QStringLiteral("Зелёный"));
            // Armed inside the outer handler and before the click on OK, because that click does
            // not return until the error window has been closed.
            whenModal(QStringLiteral("frmErrorDB"), [&](QWidget *e) {
                original = e->findChild<QPlainTextEdit *>("MemoOriginal")->toPlainText();
                click(e, "btnOk");
            });
            click(d, "btnOk");
            // Read after the error window is gone: the refused save must leave the record dialog
            // open with the typed values.
            stillOpen = d->isVisible();
            codeAfter = edit(d, "edID")->text();
            nameAfter = edit(d, "edName")->text();
            // Code 1 now fits two records, the stored "Красный" and the one being typed. The list
            // must still stand on the operator's own, so its name is "Зелёный".
            listName = w->cdsBook->fieldByName("NAME").asString();
            if (fixAndSave) {
                // Code 5 is free, so correcting this one field is enough for the second OK to
                // succeed.
                type(d, "edID", QStringLiteral("5"));
                click(d, "btnOk");
            } else {
                click(d, "btnCancel");
            }
            // Taken after the last click, when the dialog has ended with either Accepted or
            // Rejected.
            resultCode = static_cast<QDialog *>(d)->result();
        });
        w->findChild<QAction *>(action)->trigger();
        QVERIFY(stillOpen);
        QVERIFY2(original.contains(QStringLiteral("PK_COLOR")), qPrintable(original));
        QCOMPARE(codeAfter, QStringLiteral("1"));
        QCOMPARE(nameAfter, QStringLiteral("Зелёный"));
        QCOMPARE(listName, QStringLiteral("Зелёный"));
        QCOMPARE(resultCode, fixAndSave ? int(QDialog::Accepted) : int(QDialog::Rejected));

        // Both queries sort by code, so equal positions in the two lists belong to the same row.
        const QStringList ids = columnValues(run.db.path, "COLOR", "ID");
        const QStringList names = columnValues(run.db.path, "COLOR", "NAME");
        QStringList rows;
        for (int i = 0; i < ids.size(); ++i)
            rows << ids[i] + QLatin1Char(':') + names[i];
        QCOMPARE(rows, stored);
        QVERIFY(!w->cdsBook->hasPendingChanges());
        QCOMPARE(w->cdsBook->recordCount(), stored.size());
        // Reloading reads the table afresh. An unchanged count shows that the list had no leftover
        // row from the refused attempt.
        w->acReload->trigger();
        QCOMPARE(w->cdsBook->recordCount(), stored.size());
    }

    // The expected message has a heading, a blank line and then one field name per line, each
    // ended by a carriage return. The code appears in it only where clearCode is true, since an
    // append otherwise fills it in.
    void requiredFields_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("nameEdit");
        QTest::addColumn<bool>("clearCode");
        QTest::addColumn<QString>("message");
        QTest::newRow("customer: the name is called Наименование")
            << "frmBookZakazch"
            << "frmNewZakazch"
            << "edName" << false << "Заполните поля:\r\rНаименование\r";
        QTest::newRow("customer: code and name")
            << "frmBookZakazch"
            << "frmNewZakazch"
            << "edName" << true << "Заполните поля:\r\rКод\rНаименование\r";
        QTest::newRow("colour") << "frmBookColor"
                                << "frmNewColor"
                                << "edName" << false << "Заполните поля:\r\rНаименование\r";
        QTest::newRow("material") << "frmBookMaterial"
                                  << "frmNewMaterial"
                                  << "edName" << true << "Заполните поля:\r\rКод\rНаименование\r";
        QTest::newRow("remark") << "frmBookComment"
                                << "frmNewComment"
                                << "edName" << false << "Заполните поля:\r\rТекст\r";
        // The test does not touch the role, so an append reports it along with the blank name.
        QTest::newRow("operator: name and role")
            << "frmBookOperator"
            << "frmNewOperator"
            << "edFio" << false << "Заполните поля:\r\rФИО\rРоль\r";
    }
    void requiredFields()
    {
        QFETCH(QString, window);
        QFETCH(QString, dialog);
        QFETCH(QString, nameEdit);
        QFETCH(bool, clearCode);
        QFETCH(QString, message);
        Run &run = start(QStringLiteral("required"));
        TfrmBookSimple *w = run.book(window);
        show(w);
        // The template may bring records of its own, so the count is compared with the starting
        // value and not with zero.
        const int before = w->cdsBook->recordCount();
        bool stillOpen = false;
        whenModal(dialog, [&](QWidget *d) {
            if (clearCode)
                type(d, "edID", QString());
            // Spaces alone must count as an empty field.
            type(d, qPrintable(nameEdit), QStringLiteral("   "));
            click(d, "btnOk");
            // OK is refused and the dialog stays open, so Cancel is needed afterwards to let the
            // append action return.
            stillOpen = d->isVisible();
            click(d, "btnCancel");
        });
        w->acAppend->trigger();
        QVERIFY(stillOpen);
        // One box names all missing fields together, instead of one box for each.
        QCOMPARE(m_rec.texts(), QStringList{message});
        QCOMPARE(w->cdsBook->recordCount(), before);
    }

    /** Sorting by any item, and the fast find re-sorting by the field chosen. */
    void sortingAndFastFind()
    {
        // With the template's customer, code 1, the data gives a different order for each sort: by
        // name 3, 5, 4, 1, 2, and by phone 2, 4, 3 after the two customers without one.
        Run &run = start(QStringLiteral("sort"),
                         {QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, PHONE) VALUES "
                                         "(2, 'Яковлев', '111')"),
                          QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, PHONE) VALUES "
                                         "(3, 'Абрамов', '333')"),
                          QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, PHONE) VALUES "
                                         "(4, 'Петров', '222')"),
                          QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, PHONE) VALUES "
                                         "(5, 'Пестов', NULL)")});
        TfrmBookSimple *w = run.zakazch.get();
        show(w);
        // Reads the codes row by row in list order, so the result shows the current sorting.
        auto ids = [w] {
            QStringList list;
            for (int r = 0; r < w->cdsBook->recordCount(); ++r)
                list << w->cdsBook->valueAt(r, "ID").toString();
            return list;
        };
        QCOMPARE(ids(), (QStringList{"1", "2", "3", "4", "5"}));
        // A record away from the top is selected, so that the check after sorting can tell a kept
        // position from a reset one.
        w->cdsBook->locate("ID", 4);
        w->miSort[1]->trigger();
        QVERIFY(w->miSort[1]->isChecked());
        QVERIFY(!w->miSort[0]->isChecked());
        QVERIFY(w->cdsBook->sql().endsWith(QStringLiteral("ORDER BY NAME")));
        QCOMPARE(ids(), (QStringList{"3", "5", "4", "1", "2"}));
        QCOMPARE(w->cdsBook->fieldByName("ID").asInt(), 4); // stays on the same record

        // The fast find opens on the sort field; choosing the third field sorts by PHONE.
        w->acFastFind->trigger();
        QVERIFY(w->FrameFastFind->rbField[1]->isChecked());
        // Clicking a search field has to re-sort the list as well, because the search looks for
        // the nearest record in the list's order.
        w->FrameFastFind->rbField[2]->click();
        QVERIFY(w->miSort[2]->isChecked());
        QVERIFY(w->cdsBook->sql().endsWith(QStringLiteral("ORDER BY PHONE")));
        // Customers without a phone come first, in no particular order.
        QCOMPARE(ids().mid(2), (QStringList{"2", "4", "3"}));
        QVERIFY(ids().contains("1") && ids().contains("5"));
        // Only the edit of the chosen field accepts text, so a search cannot be typed for a field
        // the list is not sorted by.
        QVERIFY(w->FrameFastFind->edField[1]->isReadOnly());
        QVERIFY(!w->FrameFastFind->edField[2]->isReadOnly());

        // Enter in the edit searches: the nearest match in the list's order.
        w->FrameFastFind->rbField[1]->click();
        QCOMPARE(ids(), (QStringList{"3", "5", "4", "1", "2"}));
        // "Пет" passes "Пестов" and stops at "Петров"; the shorter "Пе" below goes back to
        // "Пестов", the first name at or after it. The second search thus does not merely continue
        // from the current record.
        w->FrameFastFind->edField[1]->insert(QStringLiteral("Пет"));
        QTest::keyClick(w->FrameFastFind->edField[1], Qt::Key_Return);
        QCOMPARE(w->cdsBook->fieldByName("NAME").asString(), QStringLiteral("Петров"));
        w->FrameFastFind->edField[1]->setText(QStringLiteral("Пе"));
        w->FrameFastFind->btnSearch->click();
        QCOMPARE(w->cdsBook->fieldByName("NAME").asString(), QStringLiteral("Пестов"));
        // A sort item chosen from the menu moves the search field along.
        w->miSort[3]->trigger();
        QVERIFY(w->FrameFastFind->rbField[3]->isChecked());
        QVERIFY(w->cdsBook->sql().endsWith(QStringLiteral("ORDER BY DTR")));
        // The list was left sorted by birth date, so this shows that the link from search field to
        // sort menu still works after the menu was used.
        w->FrameFastFind->rbField[1]->click();
        QVERIFY(w->miSort[1]->isChecked());
        QCOMPARE(ids(), (QStringList{"3", "5", "4", "1", "2"}));

        // Nothing at or after the text: the end of the list.
        w->FrameFastFind->edField[1]->setText(QStringLiteral("Ящ"));
        w->FrameFastFind->btnSearch->click();
        QCOMPARE(w->cdsBook->currentRow(), w->cdsBook->recordCount() - 1);

        // The order survives closing and showing again.
        w->close();
        // Closing the window closes its list, as closingReopensTheLookupList() shows, so the list
        // is opened again here and must use the remembered order.
        show(w);
        QVERIFY(w->miSort[1]->isChecked());
        QCOMPARE(ids(), (QStringList{"3", "5", "4", "1", "2"}));
    }

    /** The e-mail is a search field of its own; the list follows it. */
    void findByEmail()
    {
        // By e-mail the order is anna (3), boris (4), petr (2), unlike the order by code or by
        // name, so a search in the wrong order would be noticed.
        Run &run = start(QStringLiteral("findmail"),
                         {QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, EMAIL) VALUES "
                                         "(2, 'Яковлев', 'petr@mail.ru')"),
                          QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, EMAIL) VALUES "
                                         "(3, 'Абрамов', 'anna@mail.ru')"),
                          QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME, EMAIL) VALUES "
                                         "(4, 'Петров', 'boris@yandex.ru')")});
        TfrmBookSimple *w = run.zakazch.get();
        show(w);
        w->acFastFind->trigger();
        QVERIFY(w->FrameFastFind->rbField[4]->isVisible());
        // Index 4 is the e-mail in both the search fields and the sort items.
        w->FrameFastFind->rbField[4]->click();
        QVERIFY(w->miSort[4]->isChecked());
        QVERIFY(w->cdsBook->sql().endsWith(QStringLiteral("ORDER BY EMAIL")));
        w->FrameFastFind->edField[4]->insert(QStringLiteral("b"));
        QTest::keyClick(w->FrameFastFind->edField[4], Qt::Key_Return);
        QCOMPARE(w->cdsBook->fieldByName("NAME").asString(), QStringLiteral("Петров"));
        w->FrameFastFind->edField[4]->setText(QStringLiteral("pe"));
        w->FrameFastFind->btnSearch->click();
        QCOMPARE(w->cdsBook->fieldByName("NAME").asString(), QStringLiteral("Яковлев"));
    }

    /**
     * The e-mail and the consent go through the dialog into the table; an e-mail that is no
     * address keeps the dialog open on what was typed.
     */
    void customerContact()
    {
        Run &run = start(QStringLiteral("contact"));
        TfrmBookSimple *w = run.zakazch.get();
        show(w);
        const auto stored = [&](int id) {
            corv::db::Connection c;
            c.open(localParams(run.db.path));
            const QVariantList row =
                c.select(QStringLiteral("SELECT COALESCE(EMAIL, '<null>'), NOTIFY_OK FROM ZAKAZCH "
                                        "WHERE ID = %1")
                             .arg(id))
                    .rows.value(0);
            c.close();
            return row.isEmpty()
                       ? QString()
                       : row.value(0).toString() + QLatin1Char('|') + row.value(1).toString();
        };

        bool openAfterSlip = false;
        QString keptText;
        whenModal(QStringLiteral("frmNewZakazch"), [&](QWidget *d) {
            type(d, "edName", QStringLiteral("Иванова Анна"));
            // The domain has no dot, so the address is refused and the dialog stays open.
            type(d, "edEmail", QStringLiteral("anna@mail"));
            click(d, "btnOk");
            openAfterSlip = d->isVisible();
            keptText = edit(d, "edEmail")->text();
            // The surrounding spaces must be removed before saving, as the stored value is
            // compared without them.
            type(d, "edEmail", QStringLiteral("  anna@mail.ru "));
            auto *consent = d->findChild<QCheckBox *>(QStringLiteral("chbNotifyOk"));
            QVERIFY(consent);
            QCOMPARE(consent->text(), QStringLiteral("Согласен получать уведомления"));
            // A new customer has not agreed to anything yet, so the box starts unchecked and is
            // ticked on purpose.
            QVERIFY(!consent->isChecked());
            consent->click();
            click(d, "btnOk");
        });
        w->acAppend->trigger();
        QVERIFY(openAfterSlip);
        QCOMPARE(keptText, QStringLiteral("anna@mail"));
        // The wording comes from the same function the rule uses, so this checks that the right
        // address is named, and that it was refused once.
        QCOMPARE(m_rec.texts(), QStringList{EmailRefusal(QStringLiteral("anna@mail"))});
        // The appended record is current after saving, which gives its code without assuming a
        // number.
        const int id = w->cdsBook->fieldByName("ID").asInt();
        QCOMPARE(stored(id), QStringLiteral("anna@mail.ru|1"));
        // The column is found by its title, so adding or moving columns does not break the check.
        const int consentColumn = headers(w->DBG).indexOf(QStringLiteral("Уведомления"));
        QCOMPARE(w->DBG->model()->index(w->cdsBook->currentRow(), consentColumn).data().toString(),
                 QStringLiteral("да"));

        // A copy keeps the address but asks the new customer's own consent.
        QString copiedEmail;
        // Starts as true, so the test fails if the dialog never opens and the value is never read.
        bool copiedConsent = true;
        whenModal(QStringLiteral("frmNewZakazch"), [&](QWidget *d) {
            copiedEmail = edit(d, "edEmail")->text();
            copiedConsent = d->findChild<QCheckBox *>(QStringLiteral("chbNotifyOk"))->isChecked();
            click(d, "btnCancel");
        });
        w->acAppendCopy->trigger();
        QCOMPARE(copiedEmail, QStringLiteral("anna@mail.ru"));
        QVERIFY(!copiedConsent);
        // The cancelled copy is over; the original customer is selected again because the edit
        // below acts on the current record.
        QVERIFY(w->cdsBook->locate(QStringLiteral("ID"), id));

        // Taken back: no e-mail and no consent.
        m_rec.boxes.clear();
        whenModal(QStringLiteral("frmNewZakazch"), [&](QWidget *d) {
            auto *consent = d->findChild<QCheckBox *>(QStringLiteral("chbNotifyOk"));
            QVERIFY(consent->isChecked());
            QCOMPARE(edit(d, "edEmail")->text(), QStringLiteral("anna@mail.ru"));
            consent->click();
            // Blanks are accepted here, unlike a malformed address, and must be stored as null and
            // not as an empty string.
            type(d, "edEmail", QStringLiteral("   "));
            click(d, "btnOk");
        });
        w->acEdit->trigger();
        QCOMPARE(m_rec.texts(), QStringList());
        QCOMPARE(stored(id), QStringLiteral("<null>|0"));
    }

    // Both rows pick a customer; they differ in whether records may also be changed from the pick
    // window.
    void pickMode_data()
    {
        QTest::addColumn<bool>("dostupBook");
        QTest::newRow("with the right to the directories") << true;
        QTest::newRow("without it: pick only") << false;
    }
    void pickMode()
    {
        QFETCH(bool, dostupBook);
        Run &run = start(QStringLiteral("pick"),
                         {QStringLiteral("INSERT INTO ZAKAZCH (ID, NAME) VALUES (7, 'Петров')")});
        GL.DostupBook = dostupBook;
        TfrmBookSimple *w = run.zakazch.get();
        // A visible acEnter puts the window into pick mode. It is set before exec(), as the
        // callers of a pick would do.
        w->acEnter->setVisible(true);
        bool append = false, copy = false, edit = false, del = false, enter = false;
        int dialogs = 0;
        // Runs inside the event loop of exec() below. The action states are copied here, while the
        // window is open for picking, and compared afterwards.
        whenModal(QStringLiteral("frmBookZakazch"), [&](QWidget *) {
            append = w->acAppend->isEnabled();
            copy = w->acAppendCopy->isEnabled();
            edit = w->acEdit->isEnabled();
            del = w->acDelete->isEnabled();
            enter = w->acEnter->isEnabled();
            if (!dostupBook) {
                // Even a direct call changes nothing.
                QPointer<QTimer> watcher =
                    whenModal(QStringLiteral("frmNewZakazch"), [&](QWidget *d) {
                        ++dialogs;
                        click(d, "btnCancel");
                    });
                // The slots are called directly because a disabled action ignores trigger(). This
                // shows that the right is checked inside them as well.
                w->acAppendExecute();
                w->acEditExecute();
                w->acDeleteExecute();
                // Nothing should have opened, so the watcher is still waiting. It is removed
                // before the next one is armed for the same dialog.
                delete watcher.data();
            }
            w->cdsBook->locate("ID", 7);
            // A double click picks: no record dialog opens.
            QPointer<QTimer> editing = whenModal(QStringLiteral("frmNewZakazch"), [&](QWidget *d) {
                ++dialogs;
                click(d, "btnCancel");
            });
            // The signal is emitted for the current row. No button is clicked afterwards, so the
            // double click itself has to close the window and end exec().
            emit w->DBG->doubleClicked(w->DBG->model()->index(w->cdsBook->currentRow(), 1));
            delete editing.data();
        });
        QCOMPARE(w->exec(), int(QDialog::Accepted));
        QCOMPARE(w->SelectedId, 7);
        // Picking is allowed with or without the right to change the directory.
        QVERIFY(enter);
        QCOMPARE(append, dostupBook);
        QCOMPARE(copy, dostupBook);
        QCOMPARE(edit, dostupBook);
        QCOMPARE(del, dostupBook);
        QCOMPARE(dialogs, 0);
        // An empty list of texts means that the direct delete call did not even ask its question.
        QCOMPARE(m_rec.texts(), QStringList());
        QCOMPARE(columnValues(run.db.path, "ZAKAZCH", "ID"), (QStringList{"1", "7"}));
        w->acEnter->setVisible(false);
        // With acEnter hidden the window is back in maintenance mode, and append is enabled in
        // both rows, even where DostupBook is false.
        QVERIFY(w->acAppend->isEnabled());
    }

    /** The data module's lookup list sees a new record once the window closes. */
    void closingReopensTheLookupList()
    {
        Run &run = start(QStringLiteral("lookup"));
        TfrmBookSimple *w = run.material.get();
        show(w);
        whenModal(QStringLiteral("frmNewMaterial"), [&](QWidget *d) {
            type(d, "edName", QStringLiteral("Кожа"));
            click(d, "btnOk");
        });
        w->acAppend->trigger();
        // The lookup list is a separate copy of the table, so the new material is in the database
        // but not here while the window is open.
        QCOMPARE(run.db.dm->cdsMaterialLU->recordCount(), 0);
        w->close();
        // Closing the window closes its own list and reopens the lookup list, which then finds the
        // one material.
        QVERIFY(!w->cdsBook->isOpen());
        QCOMPARE(run.db.dm->cdsMaterialLU->recordCount(), 1);
    }

    void helpOpensTheDirectoryTopic()
    {
        Run &run = start(QStringLiteral("help"));
        QString topic;
        // HelpRoutine is static and this lambda refers to a local, so it must not stay set after
        // the test.
        TfrmBookSimple::HelpRoutine = [&topic](QWidget *, const QString &t) { topic = t; };
        show(run.comment.get());
        QTest::keyClick(run.comment.get(), Qt::Key_F1);
        // Cleared before the comparison, because a failing QCOMPARE returns at once and would
        // leave the reference to topic behind.
        TfrmBookSimple::HelpRoutine = nullptr;
        QCOMPARE(topic, QStringLiteral("_books_comment.htm"));
    }

    /** The main window's directory actions open the windows, as the rights allow. */
    void mainWindowActions_data()
    {
        // DostupBookUser governs the operator directory alone; the other four follow DostupBook.
        QTest::addColumn<bool>("dostupBook");
        QTest::addColumn<bool>("dostupBookUser");
        QTest::newRow("all directories") << true << true;
        QTest::newRow("no operator directory") << true << false;
        QTest::newRow("no directories") << false << false;
    }
    void mainWindowActions()
    {
        QFETCH(bool, dostupBook);
        QFETCH(bool, dostupBookUser);
        // The main window first, then the data module and the directories.
        auto main = std::make_unique<TfrmMain>(m_template.dirPath(QStringLiteral("main.ini")));
        Run &run = start(QStringLiteral("main"));
        main->CreateFields();
        WireFlatDirectories(*main);
        GL.Connected = true;
        GL.DostupBook = dostupBook;
        GL.DostupBookUser = dostupBookUser;
        // The session values take effect on the actions through this call, so it has to come after
        // they are set.
        main->UpdateActionsWorkingWithDB();
        QCOMPARE(main->acBookColor->isEnabled(), dostupBook);
        QCOMPARE(main->acBookZakazch->isEnabled(), dostupBook);
        QCOMPARE(main->acBookMaterial->isEnabled(), dostupBook);
        QCOMPARE(main->acBookComment->isEnabled(), dostupBook);
        QCOMPARE(main->acBookOperator->isEnabled(), dostupBookUser);

        // The customers open for maintenance even after a pick left acEnter shown.
        run.zakazch->acEnter->setVisible(true);
        QString opened;
        // Starts as true, so a window that never opened cannot look like one with the pick action
        // hidden.
        bool enterShown = true;
        // Accepts any modal window and rejects it at once, which lets the action return; the name
        // shows which window was opened.
        QPointer<QTimer> watcher = whenModal(QString(), [&](QWidget *w) {
            opened = w->objectName();
            enterShown = run.zakazch->acEnter->isVisible();
            static_cast<QDialog *>(w)->reject();
        });
        main->acBookZakazch->trigger();
        if (dostupBook) {
            QCOMPARE(opened, QStringLiteral("frmBookZakazch"));
            QVERIFY(!enterShown);
        } else {
            QCOMPARE(opened, QString());
            // The disabled action opened nothing, so the watcher is still armed. It refers to
            // locals of this test and would otherwise take hold of a later window.
            delete watcher.data();
        }
        // The main window was created before the Run and is destroyed before it too, since
        // cleanup() frees the Run later.
        main.reset();
        // The static routine would outlast this test, so it is cleared once the main window is
        // gone.
        TfrmBookSimple::HelpRoutine = nullptr;
    }
};

CORV_TEST_MAIN(TestBookSimple)

#include "tst_booksimple.moc"
