#include "data/CachedListModel.h"

#include "core/AppError.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>
#include <QTableView>
#include <QtDebug>

namespace corv::data {

CachedListModel::CachedListModel(CachedList *list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list)
{
    rebuild();
    m_rows = list->recordCount();
    // A list without declared fields gets its columns at the first open: rebuild on reset.
    connect(list, &CachedList::reset, this, [this] {
        beginResetModel();
        rebuild();
        m_rows = m_list->recordCount();
        endResetModel();
    });
    connect(list, &CachedList::rowInserted, this, [this](int row) {
        m_changingRows = true;
        beginInsertRows(QModelIndex(), row, row);
        ++m_rows;
        endInsertRows();
        m_changingRows = false;
    });
    connect(list, &CachedList::rowRemoved, this, [this](int row) {
        m_changingRows = true;
        beginRemoveRows(QModelIndex(), row, row);
        --m_rows;
        endRemoveRows();
        m_changingRows = false;
    });
    connect(list, &CachedList::rowChanged, this, [this](int row, int) {
        // Lookup and calculated columns of the row may follow any field: the whole row.
        if (row >= 0 && row < m_rows && !m_columns.isEmpty())
            emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    });
    connect(list, &CachedList::fieldsChanged, this, [this] {
        beginResetModel();
        rebuild();
        m_rows = m_list->recordCount();
        endResetModel();
    });
}

void CachedListModel::rebuild()
{
    for (const auto &c : std::as_const(m_lookupConnections))
        disconnect(c);
    m_lookupConnections.clear();
    m_columns = m_list ? m_list->visibleFields() : QList<Field *>();
    // Looked-up texts change with the lookup list (a directory reopened it, say).
    QList<CachedList *> lookups;
    for (Field *f : std::as_const(m_columns)) {
        if (f->kind() == FieldKind::Lookup && f->lookupList() && f->lookupList() != m_list &&
            !lookups.contains(f->lookupList()))
            lookups.append(f->lookupList());
    }
    for (CachedList *l : std::as_const(lookups)) {
        m_lookupConnections.append(connect(l, &CachedList::reset, this, [this] { allChanged(); }));
        m_lookupConnections.append(
            connect(l, &CachedList::rowChanged, this, [this] { allChanged(); }));
        m_lookupConnections.append(
            connect(l, &CachedList::rowInserted, this, [this] { allChanged(); }));
        m_lookupConnections.append(
            connect(l, &CachedList::rowRemoved, this, [this] { allChanged(); }));
    }
}

void CachedListModel::allChanged()
{
    if (m_rows > 0 && !m_columns.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows - 1, int(m_columns.size()) - 1));
}

Field *CachedListModel::fieldAt(int column) const
{
    return column >= 0 && column < m_columns.size() ? m_columns[column] : nullptr;
}

int CachedListModel::columnOf(const Field *field) const
{
    return int(m_columns.indexOf(const_cast<Field *>(field)));
}

int CachedListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int CachedListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant CachedListModel::data(const QModelIndex &index, int role) const
{
    Field *f = fieldAt(index.column());
    if (!f || !m_list || index.row() >= m_rows)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        try {
            return f->displayTextAt(index.row());
        } catch (const std::exception &e) {
            // A paint must not raise: an error box per painted cell would never end.
            qWarning() << "display text of" << f->name() << "failed:" << e.what();
            return QVariant();
        }
    case Qt::TextAlignmentRole: {
        Qt::Alignment a = f->alignment();
        if (!(a & Qt::AlignVertical_Mask))
            a |= Qt::AlignVCenter;
        return QVariant::fromValue(a);
    }
    default:
        return QVariant();
    }
}

QVariant CachedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    const Field *f = fieldAt(section);
    return f ? QVariant(f->label()) : QVariant();
}

// ---- GridBinding --------------------------------------------------------------------------

GridBinding *GridBinding::bind(QTableView *view, CachedList *list)
{
    const auto old = view->findChildren<GridBinding *>(Qt::FindDirectChildrenOnly);
    auto *binding = new GridBinding(view, list);
    qDeleteAll(old);
    return binding;
}

GridBinding::GridBinding(QTableView *view, CachedList *list)
    : QObject(view), m_view(view), m_list(list), m_model(new CachedListModel(list, this))
{
    QItemSelectionModel *oldSelection = view->selectionModel();
    view->setModel(m_model);
    delete oldSelection;
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    applyWidths();

    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) { viewRowChanged(current); });
    connect(list, &CachedList::currentRowChanged, this, [this] { syncFromList(); });
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { saveWidths(); });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        restoreWidths();
        syncFromList();
    });
    // After the model rebuilt its columns (connected first): widths follow the fields.
    connect(list, &CachedList::fieldsChanged, this, [this] { applyWidths(); });
    syncFromList();
}

QTableView *GridBinding::view() const
{
    return m_view;
}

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
    return std::max(chars * cell.averageCharWidth(), title.horizontalAdvance(field.label())) +
           margin;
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
        const Field *f = m_model->fieldAt(c);
        m_view->setColumnWidth(c, m_savedWidths.value(f, columnWidth(*f)));
    }
}

void GridBinding::viewRowChanged(const QModelIndex &current)
{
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
    syncFromList();
}

void GridBinding::syncFromList()
{
    if (!m_list || m_syncing)
        return;
    const int row = m_list->currentRow();
    QItemSelectionModel *selection = m_view->selectionModel();
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid() && current.row() == row && selection->isRowSelected(row))
        return;
    const int column = current.isValid() ? current.column() : 0;
    m_syncing = true;
    selection->setCurrentIndex(m_model->index(row, std::max(0, column)),
                               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

} // namespace corv::data
