/*
 * Ties a table view to a cached list through a model that the binding creates and owns. A click
 * reaches viewRowChanged(), which moves the list; a move of the list reaches syncFromList(), which
 * selects the same row in the view, and m_syncing keeps that selection from being sent back to the
 * list. The list has the last word: after a move, refused or not, the view is set to the row the
 * list reports. Column widths are computed from the fields and carried over a model reset.
 */
#include "bindings/GridBinding.h"

#include "ui/Guarded.h"

#include <QDate>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>

namespace corv::data {

GridBinding *GridBinding::bind(QTableView *view, CachedList *list)
{
    // Collected before the new binding exists: the constructor makes it a child of the view too,
    // so a later search would find it and delete it with the old ones. The old ones go last, when
    // the view has already left their models.
    const auto old = view->findChildren<GridBinding *>(Qt::FindDirectChildrenOnly);
    auto *binding = new GridBinding(view, list);
    qDeleteAll(old);
    return binding;
}

GridBinding::GridBinding(QTableView *view, CachedList *list)
    : QObject(view), m_view(view), m_list(list), m_model(new CachedListModel(list, this))
{
    // setModel() gives the view a new selection model and leaves the old one alive, so it is
    // deleted here. The row connection below must come after setModel(), or it would watch the old
    // object.
    QItemSelectionModel *oldSelection = view->selectionModel();
    view->setModel(m_model);
    delete oldSelection;
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    applyWidths();

    // A refused post of the row being left is reported from here; the grid stays in step.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            corv::ui::guarded([this](const QModelIndex &current) { viewRowChanged(current); }));
    connect(list, &CachedList::currentRowChanged, this,
            corv::ui::guarded([this] { syncFromList(); }));
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            corv::ui::guarded([this] { saveWidths(); }));
    // The view connected to the model in setModel(), so its own reset runs before this one. That
    // reset clears the current index, hence the new sync.
    connect(m_model, &QAbstractItemModel::modelReset, this, corv::ui::guarded([this] {
                restoreWidths();
                syncFromList();
            }));
    // After the model rebuilt its columns (connected first): widths follow the fields.
    connect(list, &CachedList::fieldsChanged, this, corv::ui::guarded([this] { applyWidths(); }));
    syncFromList();
}

QTableView *GridBinding::view() const
{
    return m_view;
}

// Takes the first positive of display width, size and a default by type. An integer field with
// neither, at 7 pixels a character, needs 10 * 7 = 70; with a 90 pixel heading and a margin of 12
// the column gets 102.
int GridBinding::columnWidth(const Field &field) const
{
    int chars = field.displayWidth();
    if (chars <= 0)
        chars = field.size();
    if (chars <= 0) {
        switch (field.type()) {
        case FieldType::Integer:
            chars = 10;
            break;
        case FieldType::Boolean:
            chars = 5;
            break;
        case FieldType::Date:
            chars = 10;
            break;
        case FieldType::Time:
            chars = 8;
            break;
        case FieldType::DateTime:
            chars = 18;
            break;
        default:
            chars = 15;
            break;
        }
    }
    const QFontMetrics cell = m_view->fontMetrics();
    const QFontMetrics title = m_view->horizontalHeader()->fontMetrics();
    const int margin =
        2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 6;
    int text = chars * cell.averageCharWidth();
    // Digits are wider than the font's average character: a date is measured as it is shown.
    if (field.type() == FieldType::Date)
        text = std::max(text, cell.horizontalAdvance(
                                  QDate(2000, 12, 28).toString(corv::data::dateDisplayFormat())));
    return std::max(text, title.horizontalAdvance(field.label())) + margin;
}

void GridBinding::applyWidths()
{
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, columnWidth(*m_model->fieldAt(c)));
}

void GridBinding::saveWidths()
{
    m_savedWidths.clear();
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_savedWidths.insert(m_model->fieldAt(c), m_view->columnWidth(c));
}

void GridBinding::restoreWidths()
{
    // Rows replaced (a reload): the user's column widths stay.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // The field pointer is the key, so a width follows its field and not its position; a field
        // without a saved width gets the computed one.
        const Field *f = m_model->fieldAt(c);
        m_view->setColumnWidth(c, m_savedWidths.value(f, columnWidth(*f)));
    }
}

void GridBinding::viewRowChanged(const QModelIndex &current)
{
    // Passes on only a move made in the view itself: not one made by syncFromList(), not one
    // during the model's row changes, and not the loss of the current index.
    if (m_syncing || m_model->isChangingRows() || !m_list || !current.isValid() ||
        current.row() == m_list->currentRow())
        return;
    try {
        // Leaving a row posts its edit, which may be refused: the grid returns to the list.
        m_list->setCurrentRow(current.row());
    } catch (...) {
        syncFromList();
        throw;
    }
    // The list may have ended on another row than the one asked for; the view then follows it.
    syncFromList();
}

void GridBinding::syncFromList()
{
    if (!m_list || m_syncing)
        return;
    const int row = m_list->currentRow();
    QItemSelectionModel *selection = m_view->selectionModel();
    // An empty list, or a row the model does not have, leaves the selection as it is.
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex current = m_view->currentIndex();
    // Being current is not enough: a current row that is not selected still goes on to be
    // selected.
    if (current.isValid() && current.row() == row && selection->isRowSelected(row))
        return;
    // Keeps the user's column, so a row move does not scroll the grid sideways to the first one.
    const int column = current.isValid() ? current.column() : 0;
    m_syncing = true;
    selection->setCurrentIndex(m_model->index(row, std::max(0, column)),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

} // namespace corv::data
