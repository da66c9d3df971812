#include "bindings/GridBinding.h"

#include "ui/Guarded.h"

#include <QApplication>
#include <QDate>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLayout>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>
#include <QTableView>
#include <numeric>

namespace corv::data {

namespace {
/** Content is measured over the first rows: a long list costs no more than a short one. */
constexpr int FittedRows = 200;
/** No column grows beyond this many average characters for its content. */
constexpr int CapChars = 45;
} // namespace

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
    QItemSelectionModel *oldSelection = view->selectionModel();
    view->setModel(m_model);
    delete oldSelection;
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->setStretchLastSection(true);
    applyWidths();
    view->viewport()->installEventFilter(this);
    // A column the user drags is the user's (the stretched last one follows the others).
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int logical) {
        if (!m_fitting && QApplication::mouseButtons() != Qt::NoButton &&
            logical != m_model->columnCount() - 1)
            m_userWidths = true;
    });
    connect(m_model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int first) {
                if (first < FittedRows)
                    fitWidths();
            });

    // A refused post of the row being left is reported from here; the grid stays in step.
    connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            corv::ui::guarded([this](const QModelIndex &current) { viewRowChanged(current); }));
    connect(list, &CachedList::currentRowChanged, this,
            corv::ui::guarded([this] { syncFromList(); }));
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this,
            corv::ui::guarded([this] { saveWidths(); }));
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
    // The styles may draw a header's label bold: it is measured so.
    QFont bold = m_view->horizontalHeader()->font();
    bold.setBold(true);
    const QFontMetrics title(bold);
    const int margin =
        2 * m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 6;
    const int titleMargin =
        2 * m_view->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, m_view) + 2;
    int text = chars * cell.averageCharWidth();
    // Digits are wider than the font's average character: a date is measured as it is shown.
    if (field.type() == FieldType::Date)
        text = std::max(text, cell.horizontalAdvance(
                                  QDate(2000, 12, 28).toString(corv::data::dateDisplayFormat())));
    return std::max(text + margin, title.horizontalAdvance(field.label()) + titleMargin);
}

void GridBinding::applyWidths()
{
    m_fitting = true;
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_view->setColumnWidth(c, columnWidth(*m_model->fieldAt(c)));
    m_fitting = false;
    // The fields' widths anew: what the content wants comes on top of them again.
    m_userWidths = false;
    fitWidths();
}

int GridBinding::totalWidth() const
{
    int total = 0;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        if (!m_view->isColumnHidden(c))
            total += columnWidth(*m_model->fieldAt(c));
    }
    return total;
}

void GridBinding::measure(QList<int> &base, QList<int> &wanted) const
{
    const int columns = m_model->columnCount();
    const int rows = std::min(m_model->rowCount(), FittedRows);
    const int cap = CapChars * m_view->fontMetrics().averageCharWidth();
    // The cells measured as the view paints them: its delegate's own size of each text.
    QStyleOptionViewItem option;
    option.initFrom(m_view);
    option.font = m_view->font();
    option.fontMetrics = m_view->fontMetrics();
    option.features = QStyleOptionViewItem::HasDisplay;
    option.decorationSize = m_view->iconSize();
    const int grid = m_view->showGrid() ? 1 : 0;
    base = QList<int>(columns);
    wanted = QList<int>(columns);
    for (int c = 0; c < columns; ++c) {
        base[c] = m_view->isColumnHidden(c) ? 0 : columnWidth(*m_model->fieldAt(c));
        int content = 0;
        for (int r = 0; r < rows && base[c] > 0; ++r) {
            const QModelIndex index = m_model->index(r, c);
            content = std::max(
                content, m_view->itemDelegateForIndex(index)->sizeHint(option, index).width());
        }
        wanted[c] =
            base[c] > 0 ? std::max(base[c], std::min(content + grid, std::max(base[c], cap))) : 0;
    }
}

int GridBinding::wantedWidth() const
{
    QList<int> base, wanted;
    measure(base, wanted);
    return std::accumulate(wanted.cbegin(), wanted.cend(), 0);
}

void GridBinding::fitWidths()
{
    const int columns = m_model->columnCount();
    if (m_userWidths || columns == 0)
        return;
    QList<int> base, wanted;
    measure(base, wanted);
    const qint64 sumBase = std::accumulate(base.cbegin(), base.cend(), qint64(0));
    const qint64 sumWanted = std::accumulate(wanted.cbegin(), wanted.cend(), qint64(0));
    // Within the grid's room: every column in sight comes before any column's full content.
    const qint64 room = std::max(0, m_view->viewport()->width()) - sumBase;
    const qint64 extra = sumWanted - sumBase;
    m_fitting = true;
    for (int c = 0; c < columns; ++c) {
        if (m_view->isColumnHidden(c))
            continue;
        int width = wanted[c];
        if (extra > room)
            width = base[c] + int(room <= 0 ? 0 : (wanted[c] - base[c]) * room / extra);
        m_view->setColumnWidth(c, width);
    }
    m_fitting = false;
}

void widenForColumns(QWidget *window, QTableView *grid)
{
    auto *binding = grid->findChild<GridBinding *>(QString(), Qt::FindDirectChildrenOnly);
    if (!binding)
        return;
    if (window->layout())
        window->layout()->activate();
    const int room = grid->width() - 2 * grid->frameWidth() -
                     grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
    const int lacking = binding->wantedWidth() - room;
    QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    int width = window->width() + std::max(0, lacking);
    if (screen) {
        // The frame is the window system's: a little is kept for it.
        const QRect area = screen->availableGeometry();
        width = std::min(width, area.width() - 16);
    }
    if (width > window->width()) {
        window->resize(width, window->height());
        if (window->layout())
            window->layout()->activate();
    }
    // The columns fitted to the grid as it is now, also when it was wide enough already.
    binding->fitWidths();
}

bool GridBinding::eventFilter(QObject *watched, QEvent *event)
{
    // A maximised window gives the columns the room their content wants.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize)
        fitWidths();
    return QObject::eventFilter(watched, event);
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
    m_fitting = true;
    for (int c = 0; c < m_model->columnCount(); ++c) {
        const Field *f = m_model->fieldAt(c);
        m_view->setColumnWidth(c, m_savedWidths.value(f, columnWidth(*f)));
    }
    m_fitting = false;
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
