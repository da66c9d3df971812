/*
 * Checks how a cached list shows itself through its table model and through a QTableView bound to
 * it. The lists are filled from fixture result sets by openFrom, so no database is involved.
 * Changes in a list travel by signals to the model and on to the view, while a move of the view's
 * current index travels back and moves the list's current row. Each test builds its own lists, so
 * edits do not carry over; the default locale and the application's error handler are shared by
 * the whole process.
 */
#include "bindings/GridBinding.h"
#include "data/DataError.h"
#include "lib/data/ListFixtures.h"
#include "support/TestSupport.h"
#include "ui/Application.h"

#include <QHeaderView>
#include <QLocale>
#include <QSignalSpy>
#include <QTableView>
#include <QtTest>

using namespace corv;
using namespace corv::data;
using namespace fixtures;

class TestCachedListModel : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts depend on this locale: a price of 320.5 is shown with a decimal comma as
    // "320,50".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void headersAndDisplayTexts();
    void followsRowsWithoutResets();
    void lookupListChangesRepaint();
    void gridSetupAndWidths();
    void gridColumnsFollowContent();
    void gridAndListRowsStayInStep();
    void gridBoundBeforeFirstOpen();
    void refusedPostKeepsGridOnRow();
};

namespace {

/** Goods with a hidden ID, a labelled lookup of the group and a calculated column. */
struct Goods
{
    // Declared before the list that looks names up in it, and so destroyed after it.
    CachedList groups;
    CachedList list;
    Goods()
    {
        // Needs the namespace, because inside this struct the member of the same name hides the
        // fixture function.
        groups.openFrom(fixtures::groups());
        list.openFrom(goods());
        list.fieldByName("ID").setVisible(false);
        list.fieldByName("NAME").setLabel("Наименование").setDisplayWidth(30);
        list.fieldByName("PRICE").setLabel("Цена");
        list.fieldByName("GR_ID").setVisible(false);
        list.addLookupField("GR_NAME", FieldType::String, &groups, "GR_ID", "ID", "NAME", 30)
            .setLabel("Группа");
        // Reads the row it is given and not the current one, since the model asks for the texts of
        // any row.
        list.addCalculatedField("CODE", FieldType::String, [](const CachedList &l, int row) {
            return QVariant(QStringLiteral("№") + l.valueAt(row, "ID").toString());
        });
    }
};

// Collects the titles in model column order; fields that are not visible have no column and do not
// appear.
QStringList headers(const QAbstractItemModel &m)
{
    QStringList result;
    for (int c = 0; c < m.columnCount(); ++c)
        result.append(m.headerData(c, Qt::Horizontal).toString());
    return result;
}

} // namespace

void TestCachedListModel::headersAndDisplayTexts()
{
    Goods g;
    CachedListModel model(&g.list);
    // Six fields give four columns, as ID and GR_ID are hidden. Column 1 is therefore the price
    // and column 2 the looked-up group, whatever their places among the fields.
    QCOMPARE(headers(model), QStringList({"Наименование", "Цена", "Группа", "CODE"}));
    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("Молния"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("320,50"));
    // This row has no price, and a null is shown as an empty text, not as zero.
    QCOMPARE(model.data(model.index(2, 1)).toString(), QString());
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("Одежда"));
    QCOMPARE(model.data(model.index(3, 3)).toString(), QStringLiteral("№4"));
    const auto alignment = [&](int c) {
        return model.data(model.index(0, c), Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    QCOMPARE(alignment(0), Qt::AlignLeft | Qt::AlignVCenter);
    QCOMPARE(alignment(1), Qt::AlignRight | Qt::AlignVCenter);

    // A GetText handler decides the shown text.
    g.list.fieldByName("PRICE").setOnGetText([](const Field &f, int row) {
        return f.valueAt(row).isValid() ? QStringLiteral("есть") : QStringLiteral("-");
    });
    QCOMPARE(model.data(model.index(2, 1)).toString(), QStringLiteral("-"));

    // Visibility changes rebuild the columns.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    g.list.fieldByName("ID").setVisible(true);
    // Showing a field shifts the columns after it, so the model resets once. Column numbers taken
    // earlier no longer hold; fieldAt() and columnOf() give the new mapping, with -1 for a hidden
    // field.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(headers(model).first(), QStringLiteral("ID"));
    QCOMPARE(model.fieldAt(0), &g.list.fieldByName("ID"));
    QCOMPARE(model.columnOf(&g.list.fieldByName("GR_ID")), -1);
}

void TestCachedListModel::followsRowsWithoutResets()
{
    Goods g;
    CachedListModel model(&g.list);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    g.list.setCurrentRow(1);
    g.list.edit();
    g.list.fieldByName("GR_ID").setValue(30); // a hidden field: the lookup column follows
    // One signal has to cover both the edited field and the columns derived from it.
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>().row(), 1);
    QCOMPARE(model.data(model.index(1, 2)).toString(), QStringLiteral("Ключи"));
    g.list.post();

    g.list.insert();
    QCOMPARE(inserted.count(), 1);
    // The new row takes the place of the current one, row 1, and pushes "Молния" from row 1 to row
    // 2.
    QCOMPARE(inserted.at(0).at(1).toInt(), 1);
    QCOMPARE(model.rowCount(), 5);
    QCOMPARE(model.data(model.index(2, 0)).toString(), QStringLiteral("Молния"));
    g.list.cancel();
    g.list.deleteRecord();
    // One removal comes from the cancelled insert and one from the deleted record, which takes the
    // count from 5 to 3.
    QCOMPARE(removed.count(), 2);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(resets.count(), 0);

    g.list.setFilter([](const CachedList &l, int row) { return l.valueAt(row, "ID").toInt() > 2; });
    // Filtering may drop rows anywhere, so here, unlike in the edits above, a reset is expected.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(model.rowCount(), 2);
    g.list.close();
    QCOMPARE(model.rowCount(), 0);
}

void TestCachedListModel::lookupListChangesRepaint()
{
    Goods g;
    CachedListModel model(&g.list);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    g.groups.edit();
    g.groups.fieldByName("NAME").setValue("Обувь и кожа");
    QCOMPARE(changed.count(), 1);
    // Argument 1 is the bottom right corner. Row 3 is the last of the four goods, so the repaint
    // reaches the end of the list. The change shows before it is posted in the groups.
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>().row(), 3);
    QCOMPARE(model.data(model.index(0, 2)).toString(), QStringLiteral("Обувь и кожа"));
}

void TestCachedListModel::gridSetupAndWidths()
{
    Goods g;
    QTableView view;
    view.resize(800, 300);
    GridBinding *binding = bindGrid(&view, &g.list);
    // The view owns the binding, so the caller has nothing to delete.
    QCOMPARE(binding->parent(), &view);
    QCOMPARE(view.model(), binding->model());
    QVERIFY(view.verticalHeader()->isHidden());
    QCOMPARE(view.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(view.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(view.editTriggers(), QAbstractItemView::NoEditTriggers);

    const int avg = view.fontMetrics().averageCharWidth();
    QVERIFY(view.columnWidth(0) >= 30 * avg); // displayWidth
    // The width is the field's display width in average characters plus some room for margins,
    // which must stay under 40 pixels.
    QVERIFY(view.columnWidth(0) < 30 * avg + 40);
    QVERIFY(view.columnWidth(2) >= 30 * avg); // size of the lookup text
    QVERIFY(view.columnWidth(1) >= view.fontMetrics().horizontalAdvance("Цена"));

    // A reload keeps the user's widths; a field change applies the fields' ones.
    view.setColumnWidth(1, 333);
    g.list.openFrom(goods());
    // 333 stands for a width the user dragged. Reloading the rows must leave it alone, and only a
    // change to the field itself may override it.
    QCOMPARE(view.columnWidth(1), 333);
    g.list.fieldByName("PRICE").setDisplayWidth(5);
    QVERIFY(view.columnWidth(1) < 333);

    // Binding the grid to another list replaces the binding.
    CachedList other;
    other.openFrom(groups());
    GridBinding *second = bindGrid(&view, &other);
    // Binding again must not leave two bindings on one view, both moving its current row.
    QCOMPARE(view.findChildren<GridBinding *>().size(), 1);
    QCOMPARE(view.model()->rowCount(), 3);
    QCOMPARE(second->model()->list(), &other);
}

/** Columns widen to their content up to a cap while every column stays in sight; the last
    one reaches the grid's edge. */
void TestCachedListModel::gridColumnsFollowContent()
{
    CachedList list;
    db::ResultSet rs = goods();
    const QString longName = QStringLiteral("Смирнов Алексей Викторович, набойка");
    rs.rows[1][1] = longName;
    rs.rows[2][1] = QString(200, QLatin1Char('Ж'));
    // The column's length is raised along with the texts, so that the 200 letters fit the declared
    // size.
    rs.columns[1].length = 200;
    list.openFrom(rs);
    list.fieldByName("NAME").setDisplayWidth(10);
    list.fieldByName("GR_ID").setVisible(false);
    QTableView view;
    view.resize(1400, 300);
    bindGrid(&view, &list);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    const QFontMetrics fm = view.fontMetrics();
    const int avg = fm.averageCharWidth();
    // Not cut at 10 characters; a text of 200 stops at the cap.
    QTRY_VERIFY(view.columnWidth(1) > 10 * avg + 20);
    QVERIFY(view.columnWidth(1) < 50 * avg);
    const QHeaderView *header = view.horizontalHeader();
    // The section is looked up by its visual place, since the rule about the grid's edge concerns
    // what is seen last.
    const int last = header->logicalIndex(header->count() - 1);
    QCOMPARE(header->sectionViewportPosition(last) + header->sectionSize(last),
             view.viewport()->width());

    // Little room: the content gives way, every column in sight.
    view.resize(fm.horizontalAdvance(longName), 300);
    QTRY_VERIFY(header->sectionViewportPosition(last) + header->sectionSize(last) <=
                view.viewport()->width() + 1);
    QVERIFY(view.columnWidth(1) < fm.horizontalAdvance(longName));
}

void TestCachedListModel::gridAndListRowsStayInStep()
{
    Goods g;
    QTableView view;
    bindGrid(&view, &g.list);
    view.show();
    QCOMPARE(view.currentIndex().row(), 0);

    g.list.setCurrentRow(2);
    QCOMPARE(view.currentIndex().row(), 2);
    QVERIFY(view.selectionModel()->isRowSelected(2, QModelIndex()));

    view.setCurrentIndex(view.model()->index(3, 1));
    // The other direction: moving the grid moves the list, whichever column was clicked.
    QCOMPARE(g.list.currentRow(), 3);

    g.list.append();
    QCOMPARE(view.currentIndex().row(), 4);
    g.list.cancel();
    // Cancelling the append returns to the row that was current before it, not to the first one.
    QCOMPARE(view.currentIndex().row(), 3);
    g.list.first();
    g.list.deleteRecord();
    // The row number stays 0 but the record under it is a different one, so the text is checked as
    // well.
    QCOMPARE(view.currentIndex().row(), 0);
    QCOMPARE(view.model()->data(view.currentIndex().siblingAtColumn(0)).toString(),
             QStringLiteral("Молния"));

    g.list.openFrom(goods());
    g.list.last();
    QCOMPARE(view.currentIndex().row(), 3);
}

void TestCachedListModel::gridBoundBeforeFirstOpen()
{
    // Windows are built before the connection: the columns come with the first open.
    CachedList list;
    QTableView view;
    bindGrid(&view, &list);
    // Binding to a list that was never opened is allowed and gives an empty grid.
    QCOMPARE(view.model()->columnCount(), 0);
    list.openFrom(goods());
    QCOMPARE(headers(*view.model()), QStringList({"ID", "NAME", "PRICE", "GR_ID"}));
    QCOMPARE(view.model()->rowCount(), 4);
    // Widths, too, have to be applied on the first open, without a second bindGrid call.
    QVERIFY(view.columnWidth(1) >= 20 * view.fontMetrics().averageCharWidth());
    QCOMPARE(view.currentIndex().row(), 0);
}

void TestCachedListModel::refusedPostKeepsGridOnRow()
{
    Goods g;
    QTableView view;
    bindGrid(&view, &g.list);
    view.show();
    g.list.setCurrentRow(1);
    g.list.edit();
    g.list.fieldByName("NAME").clear(); // NAME is required
    // The refusal reaches the application's error handling, not the code that moved the grid.
    QString reported;
    // The handler refers to a local variable, so it must not outlive this function.
    corv::ui::Application::instance()->setErrorHandler(
        [&](const std::exception_ptr &e) { reported = corv::ui::Application::errorText(e); });
    // Leaving the row makes the list post the open edit, which is refused. The error goes to the
    // handler and this call returns normally.
    view.setCurrentIndex(view.model()->index(3, 0));
    // Removed before the checks below, because a failing check returns from the function at once
    // and would leave the handler in place.
    corv::ui::Application::instance()->setErrorHandler({});
    QVERIFY2(reported.contains("must have a value"), qPrintable(reported));
    QCOMPARE(g.list.currentRow(), 1);
    // The grid must come back from row 3 to the row being edited, and the edit stays open so that
    // the value can be corrected.
    QCOMPARE(view.currentIndex().row(), 1);
    QCOMPARE(g.list.state(), CachedList::State::Edit);
}

// The program's application object: errors of slots reach its handler.
CORV_TEST_MAIN(TestCachedListModel)
#include "tst_cachedlistmodel.moc"
