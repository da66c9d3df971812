/*
 * Tests how the period and goods filters turn the state of their widgets into dates, SQL
 * conditions and titles, and how the two picker dialogs hand a choice back. One database, one pair
 * of frames and one host dialog are built in initTestCase and shared by the tests, so each test
 * sets the mode and values it depends on. The goods conditions are compared as text and also run
 * against the database, which shows which goods they let through. Tests run in the order of their
 * declaration, and those that add rows or show the host put things back for the later ones.
 */
#include "bindings/DBTreeView.h"
#include "corvimend/stock/StockTestDb.h"
#include "data/CachedList.h"
#include "reports/FrameNomenk.h"
#include "reports/FramePeriod.h"
#include "reports/NomenkRules.h"
#include "reports/SelGroup.h"
#include "reports/SelTovar.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItem>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

using corv::data::CachedList;

namespace {

/**
 * Goods groups Товары(0) / Обувь(10) / Набойки(11) / Полиуретан(12), and Ключи(20) under the
 * root; goods in every level, names differing in case and in Cyrillic letters.
 */
const QStringList FixtureSql = {
    "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (10, 0, 'Обувь', 1)",
    "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (11, 10, 'Набойки', 2)",
    "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (12, 11, 'Полиуретан', 3)",
    "INSERT INTO TOVARGR (ID, PARENT_ID, NAME, LEVELI) VALUES (20, 0, 'Ключи', 1)",
    "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME) VALUES (1, 11, 'N-1', 'Набойка резиновая')",
    "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME) VALUES (2, 12, 'N-2', 'Набойка ПУ ёлочка')",
    "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME) VALUES (3, 10, 'K-1', 'Клей обувной')",
    "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME) VALUES (4, 20, 'D-1', 'Ключ домофонный')",
    "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME) VALUES (5, 20, 'K-2', 'КЛЕЙ Момент')",
    "INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME) VALUES (6, 0, 'X-1', 'Крем 50%_скидка')",
};

/** Selects a group in a tree as the user's click does. */
void choose(corv::data::TDBTreeView *tree, int id)
{
    // QVERIFY returns only from this helper: a missing node marks the test as failed and avoids
    // the null access below, but the caller carries on. Setting the current index makes the tree
    // report a change of selection, which the pickers react to.
    QStandardItem *node = tree->FindNode(id);
    QVERIFY(node);
    tree->setCurrentIndex(node->index());
}

} // namespace

/** The period and goods filters of the report dialogs and the two goods pickers. */
class TestReportFilters : public QObject
{
    Q_OBJECT

    TemplateDatabase m_db;
    // Holds the settings file of the run. It is declared before m_run and so outlives it during
    // destruction.
    QTemporaryDir m_dir;
    // Collects message boxes, so that a test can check that no error was reported.
    MessageBoxRecorder m_reports;
    // Gives access to the data module, the connection and the application's windows; created only
    // after the fixture rows are in the database.
    std::unique_ptr<StockRun> m_run;
    // Has no parent and is deleted by hand in cleanupTestCase. The two frames below become its
    // children through the layout and are deleted with it.
    QDialog *m_host = nullptr;
    TFramePeriod *m_period = nullptr;
    TFrameNomenk *m_nomenk = nullptr;

    /** Ids of the goods the frame's condition lets through, in id order. */
    QString filtered()
    {
        // The statement has to use the aliases T and TG, because the frame's condition names T.ID,
        // T.NAME, T.GR_ID and TG.ID. WHERE 1=1 lets a condition that starts with AND, or is blank,
        // be appended as it is.
        corv::db::Params params;
        // The parameter is bound only in word mode, as the other conditions contain no
        // :NOMENK_WORD.
        if (m_nomenk->UsesWord())
            params.append({QStringLiteral("NOMENK_WORD"), m_nomenk->NomenkWord()});
        // The inner join drops goods whose group has no row. Item 6 lies in group 0, so it is
        // found only because the database has a row for the root group.
        const corv::db::ResultSet rows = m_run->dm->xConnection.select(
            QStringLiteral("SELECT T.ID FROM TOVAR T JOIN TOVARGR TG ON TG.ID=T.GR_ID WHERE 1=1 ") +
                m_nomenk->NomenkCondition() + QStringLiteral(" ORDER BY T.ID"),
            params);
        // The IDs are joined into one string, such as "1,2,3", so a failed comparison shows the
        // whole result; no rows give an empty string.
        QStringList ids;
        for (int r = 0; r < rows.rows.size(); ++r)
            ids << QString::number(rows.value(r, "ID").toInt());
        return ids.join(QLatin1Char(','));
    }

    // Refills the frame from the shared lookup lists. Tests call it first because an earlier test
    // may have left other contents or choices in the frame.
    void prepare() { m_nomenk->PrepareNomenk(*m_run->dm->cdsTovarLU, *m_run->dm->cdsTovarGrLU); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_db.create());
        m_reports.install();
        // The tests work on a copy, so the rows they add never reach the template. The fixture is
        // run before StockRun is created, so that its lookup lists can find the rows.
        const QString path = m_db.copy(QStringLiteral("filters.fdb"));
        execSql(path, FixtureSql);
        m_run = std::make_unique<StockRun>(path, m_dir.filePath(QStringLiteral("filters.ini")));
        m_host = new QDialog;
        auto *layout = new QVBoxLayout(m_host);
        m_period = new TFramePeriod;
        m_nomenk = new TFrameNomenk;
        layout->addWidget(m_period);
        layout->addWidget(m_nomenk);
        // The pickers are windows of the application, not of the frame; the frame gets pointers to
        // them, so they have to live as long as it is used.
        m_nomenk->SetPickers(&m_run->app->window<TfrmSelTovar>(),
                             &m_run->app->window<TfrmSelGroup>());
        prepare();
    }

    void cleanupTestCase()
    {
        // The host goes first, because its goods frame was given pointers to windows obtained from
        // m_run.
        delete m_host;
        m_run.reset();
    }

    // Runs before each test and each data row, so the checks for empty errors see only messages of
    // the current test.
    void init() { m_reports.clear(); }

    void period_data()
    {
        // Columns a and b hold the working period in mode 1, the single day (a alone) in mode 2
        // and the range in mode 5. Modes 3 and 4 use n and year instead, and the columns a mode
        // does not use hold zeros or invalid dates.
        QTest::addColumn<int>("mode"); // radio button 1..5
        QTest::addColumn<QDate>("a");
        QTest::addColumn<QDate>("b");
        QTest::addColumn<int>("n"); // month 1..12 or quarter index 0..3
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        const QDate none;
        QTest::newRow("current period") << 1 << QDate(2024, 3, 1) << QDate(2024, 3, 31) << 0 << 0
                                        << QDate(2024, 3, 1) << QDate(2024, 3, 31);
        QTest::newRow("day") << 2 << QDate(2024, 5, 17) << none << 0 << 0 << QDate(2024, 5, 17)
                             << QDate(2024, 5, 17);
        QTest::newRow("February of a leap year")
            << 3 << none << none << 2 << 2024 << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("February") << 3 << none << none << 2 << 2023 << QDate(2023, 2, 1)
                                  << QDate(2023, 2, 28);
        QTest::newRow("December") << 3 << none << none << 12 << 2024 << QDate(2024, 12, 1)
                                  << QDate(2024, 12, 31);
        // Quarters are counted from 0, so a quarter starts in month 3 * n + 1: index 0 gives
        // January and index 3 gives October.
        QTest::newRow("first quarter")
            << 4 << none << none << 0 << 2025 << QDate(2025, 1, 1) << QDate(2025, 3, 31);
        QTest::newRow("fourth quarter")
            << 4 << none << none << 3 << 2024 << QDate(2024, 10, 1) << QDate(2024, 12, 31);
        QTest::newRow("range") << 5 << QDate(2024, 1, 15) << QDate(2024, 2, 10) << 0 << 0
                               << QDate(2024, 1, 15) << QDate(2024, 2, 10);
        // The frame neither swaps nor rejects reversed dates; a caller gets a start later than the
        // end.
        QTest::newRow("range ending before it starts")
            << 5 << QDate(2024, 2, 10) << QDate(2024, 1, 15) << 0 << 0 << QDate(2024, 2, 10)
            << QDate(2024, 1, 15);
    }

    void period()
    {
        QFETCH(int, mode);
        QFETCH(QDate, a);
        QFETCH(QDate, b);
        QFETCH(int, n);
        QFETCH(int, year);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        TFramePeriod &f = *m_period;
        // Outside mode 1 the working period lies in 2020 and today's date in 2026, years that no
        // row expects. A result taken from these defaults instead of the widgets would therefore
        // fail.
        f.PreparePeriod(mode == 1 ? a : QDate(2020, 1, 1), mode == 1 ? b : QDate(2020, 1, 31),
                        QDate(2026, 12, 15));
        QRadioButton *radios[] = {f.RadioButton1, f.RadioButton2, f.RadioButton3, f.RadioButton4,
                                  f.RadioButton5};
        // Modes count from 1 and the array from 0. A click, unlike setChecked, goes through the
        // same path as the user's action.
        radios[mode - 1]->click();
        QVERIFY(radios[mode - 1]->isChecked());
        // Mode 1 needs no case, as its dates were already passed to PreparePeriod.
        switch (mode) {
        case 2:
            f.dtpDay->setDate(a);
            break;
        case 3:
            // The month is stored as 1 to 12 but the combo box counts from 0, so December is index
            // 11. The quarter below is already an index and is used unchanged.
            f.cbMes->setCurrentIndex(n - 1);
            f.udMesGod->setValue(year);
            break;
        case 4:
            f.cbKva->setCurrentIndex(n);
            f.udKvaGod->setValue(year);
            break;
        case 5:
            f.dtpCustom1->setDate(a);
            f.dtpCustom2->setDate(b);
            break;
        }
        QCOMPARE(f.PeriodStart(), start);
        QCOMPARE(f.PeriodEnd(), end);
    }

    void periodPreparedAgain()
    {
        TFramePeriod &f = *m_period;
        // isVisible() is true only when the parents are shown too, so the panel checks need a
        // visible host.
        m_host->show();
        f.PreparePeriod(QDate(2024, 3, 1), QDate(2024, 3, 31), QDate(2024, 11, 20));
        // The chosen mode's panel alone shows.
        f.RadioButton4->click();
        QVERIFY(f.cbKva->isVisible());
        QVERIFY(!f.cbMes->isVisible() && !f.edTekRP1->isVisible() && !f.dtpDay->isVisible());
        // Today's date, 20 November 2024, preselects the fourth quarter and the year 2024,
        // although the working period is March.
        QCOMPARE(f.cbKva->currentText(), QStringLiteral("4 квартал"));
        QCOMPARE(f.udKvaGod->value(), 2024);
        QCOMPARE(f.edTekRP1->text(), QStringLiteral("01.03.2024"));
        QVERIFY(f.edTekRP1->isReadOnly());
        // Moves the quarter and year away from their defaults, so that the second preparation has
        // something to overwrite.
        f.cbKva->setCurrentIndex(0);
        f.udKvaGod->setValue(2019);

        // Preparing again keeps the chosen mode but sets the values anew from the new dates. May
        // 2025 lies in the second quarter, so the result is 1 April to 30 June; the end date tells
        // it from the working period, which starts on the same day but ends on 30 April.
        f.PreparePeriod(QDate(2025, 4, 1), QDate(2025, 4, 30), QDate(2025, 5, 6));
        QVERIFY(f.RadioButton4->isChecked());
        QVERIFY(f.cbKva->isVisible());
        QCOMPARE(f.PeriodStart(), QDate(2025, 4, 1));
        QCOMPARE(f.PeriodEnd(), QDate(2025, 6, 30));
        QCOMPARE(f.cbMes->currentText(), QStringLiteral("Май"));
        QCOMPARE(f.dtpDay->date(), QDate(2025, 5, 6));
        // The free range starts out as the whole calendar year of today's date.
        QCOMPARE(f.dtpCustom1->date(), QDate(2025, 1, 1));
        QCOMPARE(f.dtpCustom2->date(), QDate(2025, 12, 31));
        QCOMPARE(f.edTekRP2->text(), QStringLiteral("30.04.2025"));
        QCOMPARE(f.udMesGod->minimum(), 1900);
        QCOMPARE(f.udMesGod->maximum(), 2200);
    }

    void upperCase_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("upper");
        QTest::newRow("latin") << "abc Xy"
                               << "ABC XY";
        // In code page 1251 the letter ё lies outside the unbroken run from а to я, so shifting
        // that run alone would leave it small. The letters of the next row lie outside it as well.
        QTest::newRow("russian with yo") << "ёлка Щука"
                                         << "ЁЛКА ЩУКА";
        QTest::newRow("other letters of 1251") << "іїєґўђ"
                                               << "ІЇЄҐЎЂ";
        // Their capitals are missing from 1251: Windows leaves them.
        QTest::newRow("no capital in 1251") << "µß"
                                            << "µß";
        // The LIKE wildcards have no case and must come through unchanged, or a typed pattern
        // would stop working.
        QTest::newRow("wildcards") << "%_"
                                   << "%_";
    }

    void upperCase()
    {
        QFETCH(QString, text);
        QFETCH(QString, upper);
        // QString::toUpper() could not pass all the rows: it turns ß into SS, which changes the
        // length of the text.
        QCOMPARE(upperCp1251(text), upper);
    }

    void nomenk_data()
    {
        // The meaning of id and check depends on the mode: id is a goods item in mode 2 and a
        // group in mode 3, while check includes subgroups in mode 3 and respects case in mode 4.
        // The condition is compared exactly, including its trailing spaces.
        QTest::addColumn<int>("mode"); // radio button 1..4
        QTest::addColumn<int>("id");   // goods item or group
        QTest::addColumn<bool>("check");
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("ids");
        QTest::newRow("all") << 1 << 0 << false << ""
                             << " "
                             << "Вся номенклатура"
                             << "1,2,3,4,5,6";
        QTest::newRow("name") << 2 << 3 << false << ""
                              << "AND (T.ID=3)  "
                              << "Наименование Клей обувной"
                              << "3";
        // Without subgroups only goods directly in group 10 count, which is item 3; items 1 and 2
        // lie deeper.
        QTest::newRow("group") << 3 << 10 << false << ""
                               << "AND TG.ID=10  "
                               << "Группа Обувь"
                               << "3";
        // Descendants at any depth count: item 2 is in group 12, whose parent 11 is a child of 10.
        // The separate TG.ID=10 test covers goods of the group itself.
        QTest::newRow("group with subgroups")
            << 3 << 10 << true << ""
            << "AND (TG.ID=10 OR (SELECT RES FROM ISCHILDGR(10,T.GR_ID))=1)  "
            << "Группа Обувь (включая подгруппы)"
            << "1,2,3";
        // Goods of the parent group stay out: item 3 lies in group 10, above the chosen group 11.
        QTest::newRow("middle group with subgroups")
            << 3 << 11 << true << ""
            << "AND (TG.ID=11 OR (SELECT RES FROM ISCHILDGR(11,T.GR_ID))=1)  "
            << "Группа Набойки (включая подгруппы)"
            << "1,2";
        // Both sides are compared in capitals, so "клей" finds "Клей обувной" and "КЛЕЙ Момент";
        // the case-sensitive row after it finds only the first.
        QTest::newRow("word ignoring case") << 4 << 0 << false << "клей"
                                            << "AND (UPPER(T.NAME) LIKE :NOMENK_WORD)  "
                                            << "Наименования содержащие \"клей\""
                                            << "3,5";
        QTest::newRow("word with case") << 4 << 0 << true << "Клей"
                                        << "AND (T.NAME LIKE :NOMENK_WORD)  "
                                        << "Наименования содержащие \"Клей\""
                                        << "3";
        QTest::newRow("word with yo ignoring case") << 4 << 0 << false << "ЁЛОЧ"
                                                    << "AND (UPPER(T.NAME) LIKE :NOMENK_WORD)  "
                                                    << "Наименования содержащие \"ЁЛОЧ\""
                                                    << "2";
        // An empty word is allowed and becomes the pattern %%, which matches all six names.
        QTest::newRow("empty word") << 4 << 0 << false << ""
                                    << "AND (UPPER(T.NAME) LIKE :NOMENK_WORD)  "
                                    << "Наименования содержащие \"\""
                                    << "1,2,3,4,5,6";
        // A percent sign typed by the user is not escaped and works as a wildcard: the pattern
        // %Набойка%ёл% matches item 2 but not item 1, which has no "ёл".
        QTest::newRow("typed wildcard") << 4 << 0 << true << "Набойка%ёл"
                                        << "AND (T.NAME LIKE :NOMENK_WORD)  "
                                        << "Наименования содержащие \"Набойка%ёл\""
                                        << "2";
        // The word never reaches the SQL text.
        QTest::newRow("quote in the word") << 4 << 0 << false << "' OR 1=1 --"
                                           << "AND (UPPER(T.NAME) LIKE :NOMENK_WORD)  "
                                           << "Наименования содержащие \"' OR 1=1 --\""
                                           << "";
    }

    void nomenk()
    {
        QFETCH(int, mode);
        QFETCH(int, id);
        QFETCH(bool, check);
        QFETCH(QString, word);
        QFETCH(QString, condition);
        QFETCH(QString, title);
        QFETCH(QString, ids);
        TFrameNomenk &f = *m_nomenk;
        prepare();
        QRadioButton *radios[] = {f.RadioButton1, f.RadioButton2, f.RadioButton3, f.RadioButton4};
        radios[mode - 1]->setChecked(true);
        // Only the widgets of the tested mode are set. The combo boxes keep the database ID as
        // item data, so findData turns an ID into a position whatever the sort order.
        if (mode == 2)
            f.cbName->setCurrentIndex(f.cbName->findData(id));
        if (mode == 3) {
            f.cbGroup->setCurrentIndex(f.cbGroup->findData(id));
            f.chbIncludeSub->setChecked(check);
        }
        if (mode == 4) {
            f.edWord->setText(word);
            f.chbCaseSens->setChecked(check);
        }
        QVERIFY(f.NomenkReady());
        QCOMPARE(f.NomenkProblem(), QString());
        QCOMPARE(f.NomenkCondition(), condition);
        QCOMPARE(f.NomenkTitle(), title);
        QCOMPARE(f.UsesWord(), mode == 4);
        // Running the condition shows that it is valid SQL and selects the right goods, which
        // comparing its text cannot.
        QCOMPARE(filtered(), ids);
    }

    void wordPattern()
    {
        // The word is wrapped in % on both sides to match anywhere in a name. The second argument
        // keeps the case; when it is false the word is put in capitals to suit UPPER(T.NAME).
        QCOMPARE(nomenkWordPattern(QStringLiteral("Клей"), false), QStringLiteral("%КЛЕЙ%"));
        QCOMPARE(nomenkWordPattern(QStringLiteral("Клей"), true), QStringLiteral("%Клей%"));
        QCOMPARE(nomenkWordPattern(QString(), false), QStringLiteral("%%"));
    }

    void nameModeNeedsAGoodsItem()
    {
        TFrameNomenk &f = *m_nomenk;
        prepare();
        f.RadioButton2->setChecked(true);
        // A name typed in another case still names the goods item.
        f.cbName->setEditText(QStringLiteral("ключ домофонный"));
        QVERIFY(f.NomenkReady());
        QCOMPARE(f.NomenkCondition(), QStringLiteral("AND (T.ID=4)  "));
        // The beginning of a name is not enough: "Ключ" starts the name of item 4 but equals no
        // goods name, so nothing counts as chosen.
        f.cbName->setEditText(QStringLiteral("Ключ"));
        QVERIFY(!f.NomenkReady());
        QCOMPARE(f.NomenkProblem(), QStringLiteral("Выберите товар."));
        // Without a goods item the condition throws instead of coming back blank, since a blank
        // condition would let all goods through. Callers have to ask NomenkReady() first.
        QVERIFY_THROWS_EXCEPTION(corv::AppError, f.NomenkCondition());
        // The other modes do not read the goods item.
        f.RadioButton1->setChecked(true);
        QVERIFY(f.NomenkReady());
        QCOMPARE(f.NomenkCondition(), QStringLiteral(" "));
    }

    void nomenkPreparedAgain()
    {
        TFrameNomenk &f = *m_nomenk;
        m_host->show();
        prepare();
        QCOMPARE(f.cbName->count(), 6);
        QCOMPARE(f.cbName->currentText(), QStringLiteral("КЛЕЙ Момент")); // first by name
        QCOMPARE(f.cbGroup->itemText(0), QStringLiteral("Ключи"));
        // Values are set in the panels of other modes too, to show what a second preparation keeps
        // and what it resets. The list positions 3 and 2 are chosen because a reset to 0 can then
        // be seen.
        f.RadioButton4->setChecked(true);
        QVERIFY(f.edWord->isVisible() && !f.cbName->isVisible() && !f.cbGroup->isVisible());
        f.edWord->setText(QStringLiteral("Набойка"));
        f.chbCaseSens->setChecked(true);
        f.chbIncludeSub->setChecked(true);
        f.cbName->setCurrentIndex(3);
        f.cbGroup->setCurrentIndex(2);
        savePicture(m_host, QStringLiteral("frames.png"));

        // The new name starts with А, so it sorts first, and position 0 has to show it after the
        // refill.
        execSql(m_run->path, {"INSERT INTO TOVAR (ID, GR_ID, ARTIKUL, NAME) VALUES "
                              "(7, 20, 'A-1', 'Ампула')"});
        // The lookup list holds rows in memory, so it has to be reopened before prepare() can see
        // the new item.
        m_run->dm->cdsTovarLU->reopen();
        prepare();
        // The mode, the word and both check boxes survive the second preparation, while the goods
        // and group lists are refilled and go back to their first entry.
        QVERIFY(f.RadioButton4->isChecked());
        QVERIFY(f.edWord->isVisible());
        QCOMPARE(f.edWord->text(), QStringLiteral("Набойка"));
        QVERIFY(f.chbCaseSens->isChecked());
        QVERIFY(f.chbIncludeSub->isChecked());
        QCOMPARE(f.cbName->count(), 7);
        QCOMPARE(f.cbName->currentIndex(), 0);
        QCOMPARE(f.cbName->currentText(), QStringLiteral("Ампула"));
        QCOMPARE(f.cbGroup->currentIndex(), 0);
        // Removes the extra item and reloads the list, because later tests count on the original
        // six goods; goodsPicker expects exactly two in group 20.
        execSql(m_run->path, {"DELETE FROM TOVAR WHERE ID = 7"});
        m_run->dm->cdsTovarLU->reopen();
        f.chbCaseSens->setChecked(false);
        f.chbIncludeSub->setChecked(false);
        f.edWord->clear();
        m_host->hide();
    }

    void emptyGoodsDirectory()
    {
        CachedList goods;
        goods.setConnection(&m_run->dm->xConnection);
        // No ID is negative, so the list is open and has its columns but no rows.
        goods.setSql(QStringLiteral("SELECT * FROM TOVAR WHERE ID < 0 ORDER BY NAME"));
        goods.open();
        TFrameNomenk &f = *m_nomenk;
        f.PrepareNomenk(goods, *m_run->dm->cdsTovarGrLU);
        QCOMPARE(f.cbName->count(), 0);
        // An empty goods list blocks only the mode that needs a goods item; choosing by group
        // still works.
        f.RadioButton3->setChecked(true);
        QVERIFY(f.NomenkReady());
        f.RadioButton2->setChecked(true);
        QVERIFY(!f.NomenkReady());
        f.RadioButton1->setChecked(true);
    }

    void groupPicker()
    {
        TFrameNomenk &f = *m_nomenk;
        prepare();
        m_host->show();
        f.RadioButton3->setChecked(true);
        f.cbGroup->setCurrentIndex(f.cbGroup->findData(10));
        QString opened;
        // The handler is set up before the click, because the click opens a modal dialog and does
        // not return until that is closed. For the same reason the lambda may write to the local
        // variable opened.
        whenModal(QStringLiteral("frmSelGroup"), [&](QWidget *w) {
            auto *picker = static_cast<TfrmSelGroup *>(w);
            // Read before anything is chosen, so it records where the picker opened: at group 10,
            // the frame's current choice.
            opened = QString::number(corv::data::TDBTreeView::NodeId(picker->DBTV->Selected()));
            savePicture(picker, QStringLiteral("selgroup.png"));
            choose(picker->DBTV, 12);
            QTest::mouseClick(picker->btnOk, Qt::LeftButton);
        });
        QTest::mouseClick(f.btnSelGroup, Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("10"));
        QCOMPARE(f.cbGroup->currentData().toInt(), 12);
        QCOMPARE(f.cbGroup->currentText(), QStringLiteral("Полиуретан"));
        // The picker closes its group query once it is done, so no data set stays open behind a
        // hidden window.
        QVERIFY(!m_run->app->window<TfrmSelGroup>().cdsGroups->isOpen());

        // Cancel leaves the choice as it was.
        whenModal(QStringLiteral("frmSelGroup"), [&](QWidget *w) {
            auto *picker = static_cast<TfrmSelGroup *>(w);
            choose(picker->DBTV, 20);
            QTest::mouseClick(picker->btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(f.btnSelGroup, Qt::LeftButton);
        // Group 20 was selected in the tree, but only OK passes a selection on, so the frame still
        // holds 12 from the first round.
        QCOMPARE(f.cbGroup->currentData().toInt(), 12);
        QVERIFY(m_reports.errors.isEmpty());
        m_host->hide();
    }

    void goodsPicker()
    {
        TFrameNomenk &f = *m_nomenk;
        prepare();
        m_host->show();
        f.RadioButton2->setChecked(true);
        // Item 2 belongs to group 12, so the picker has to open at that group with the cursor on
        // that item.
        f.cbName->setCurrentIndex(f.cbName->findData(2));
        QString opened;
        whenModal(QStringLiteral("frmSelTovar"), [&](QWidget *w) {
            auto *picker = static_cast<TfrmSelTovar *>(w);
            opened = QStringLiteral("group %1 goods %2")
                         .arg(corv::data::TDBTreeView::NodeId(picker->DBTV->Selected()))
                         .arg(picker->cdsTovar->fieldByName("ID").asInt());
            savePicture(picker, QStringLiteral("seltovar.png"));
            // Another group shows its own goods; the chosen row is reported back.
            choose(picker->DBTV, 20);
            // Group 20 holds items 4 and 5. The count also shows that choosing a tree node has
            // already reloaded the goods list.
            QCOMPARE(picker->cdsTovar->recordCount(), 2);
            // Moves the cursor of the data set to item 4; OK then returns the row under the
            // cursor.
            QVERIFY(picker->cdsTovar->locate(QStringLiteral("ID"), 4));
            QTest::mouseClick(picker->btnOk, Qt::LeftButton);
        });
        QTest::mouseClick(f.btnSelTovar, Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("group 12 goods 2"));
        QCOMPARE(f.cbName->currentData().toInt(), 4);
        QCOMPARE(f.NomenkTitle(), QStringLiteral("Наименование Ключ домофонный"));

        // A goods item the list does not hold: the picker opens at the group it was last
        // started at (that of item 2), not at the one browsed to.
        f.cbName->setEditText(QStringLiteral("Нет такого"));
        whenModal(QStringLiteral("frmSelTovar"), [&](QWidget *w) {
            auto *picker = static_cast<TfrmSelTovar *>(w);
            opened = QString::number(corv::data::TDBTreeView::NodeId(picker->DBTV->Selected()));
            QTest::mouseClick(picker->btnCancel, Qt::LeftButton);
        });
        QTest::mouseClick(f.btnSelTovar, Qt::LeftButton);
        QCOMPARE(opened, QStringLiteral("12"));
        // Cancelling keeps even a typed text that names no goods item, and the frame stays not
        // ready.
        QCOMPARE(f.cbName->currentText(), QStringLiteral("Нет такого"));
        QVERIFY(!f.NomenkReady());

        // Double click on a goods row chooses it.
        f.cbName->setCurrentIndex(f.cbName->findData(1));
        whenModal(QStringLiteral("frmSelTovar"), [&](QWidget *w) {
            auto *picker = static_cast<TfrmSelTovar *>(w);
            QTableView *grid = picker->DBGrid;
            // This is row 0, column 1: the first goods row, touched in its second column.
            const QModelIndex second = grid->model()->index(0, 1);
            QVERIFY(second.isValid());
            // A user's double click begins with a click on the row.
            const QPoint at = grid->visualRect(second).center();
            // visualRect() gives viewport coordinates, so the mouse events have to go to the
            // viewport and not to the table itself.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        });
        QTest::mouseClick(f.btnSelTovar, Qt::LeftButton);
        QCOMPARE(f.cbName->currentData().toInt(), 1);
        // Choosing by double click closes the goods query too, just as leaving the picker by a
        // button does.
        QVERIFY(!m_run->app->window<TfrmSelTovar>().cdsTovar->isOpen());
        QVERIFY(m_reports.errors.isEmpty());
        m_host->hide();
    }
};

// The class uses Q_OBJECT inside a source file, so the generated moc code has to be included after
// its definition or the test will not link.
CORV_TEST_MAIN(TestReportFilters)
#include "tst_reportfilters.moc"
