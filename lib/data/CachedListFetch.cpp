// Opening a cached list: the rows read from a cursor straight into their compact form, all at
// once or, for an incremental open, in steps from the event loop.
#include "data/CachedList.h"
#include "data/CachedListImpl.h"
#include "data/DataError.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QTimer>

namespace corv::data {

using detail::convertValue;
using Reader = CachedList::Impl::Reader;

namespace {

/** Rows of one step of an incremental open, and the time a turn of the event loop gives. */
constexpr int StepRows = 2000;
constexpr int TurnMs = 8;
/** The longest the rows wait for the windows on screen to be painted first. */
constexpr int PaintWaitMs = 50;

/** Creates the fields of a list without declared ones from the query's columns. */
Field &autoField(CachedList &list, const db::ColumnInfo &c)
{
    const FieldType type = detail::fieldTypeOf(c.type);
    Field &f = list.addDataField(c.name, type);
    f.setRequired(!c.nullable);
    if (type == FieldType::Decimal)
        f.setScale(c.scale);
    return f;
}

bool isWhole(db::SqlType t)
{
    return t == db::SqlType::SmallInt || t == db::SqlType::Integer || t == db::SqlType::BigInt;
}

/** '' read into a text field: an empty text, kept as one (convertValue() makes it null). */
bool emptyText(const QVariant &v, FieldType type)
{
    return (type == FieldType::String || type == FieldType::FixedChar) &&
           v.typeId() == QMetaType::QString && v.toString().isEmpty();
}

/** The reader that keeps what convertValue() would make of the column's values. */
Reader::Kind readerKind(const Field &f, const db::ColumnInfo &c)
{
    using K = Reader::Kind;
    switch (f.type()) {
    case FieldType::Integer:
        return c.type == db::SqlType::SmallInt || c.type == db::SqlType::Integer ? K::Integer
                                                                                 : K::Value;
    case FieldType::BigInt:
        return isWhole(c.type) ? K::Integer : K::Value;
    case FieldType::Decimal:
        return c.type == db::SqlType::Decimal && c.scale == f.scale() ? K::Decimal : K::Value;
    case FieldType::Date:
        return c.type == db::SqlType::Date ? K::Date : K::Value;
    case FieldType::String:
    case FieldType::FixedChar:
        return (c.type == db::SqlType::Char || c.type == db::SqlType::VarChar) && !c.octets
                   ? K::Text
                   : K::Value;
    default:
        return K::Value;
    }
}

/**
 * Runs the incremental opens' steps from the event loop, one list after another in the order
 * they were opened, a few milliseconds a turn so that the windows stay responsive. The first
 * turn waits until a window has been painted (at most PaintWaitMs): a dialog shown just after
 * the lists were opened, the sign-in, appears before the rows begin to come.
 */
class Fetcher : public QObject
{
public:
    static void add(CachedList *list)
    {
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return; // without an event loop the rows come when they are needed
        if (!instance())
            instance() = new Fetcher(app);
        Fetcher &f = *instance();
        f.m_queue.append(list);
        if (!f.m_timer.isActive()) {
            f.m_waitingForPaint = true;
            f.m_waiting.start();
            app->installEventFilter(&f);
            f.m_timer.setInterval(1);
            f.m_timer.start();
        }
    }

    static bool pending()
    {
        if (!instance())
            return false;
        for (const QPointer<CachedList> &list : std::as_const(instance()->m_queue)) {
            if (list && list->isFetching())
                return true;
        }
        return false;
    }

private:
    explicit Fetcher(QObject *parent) : QObject(parent)
    {
        m_timer.setInterval(0);
        connect(&m_timer, &QTimer::timeout, this, [this] { turn(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            stopWaiting();
        return QObject::eventFilter(watched, event);
    }

    void stopWaiting()
    {
        if (!m_waitingForPaint)
            return;
        m_waitingForPaint = false;
        QCoreApplication::instance()->removeEventFilter(this);
        m_timer.setInterval(0);
    }

    void turn()
    {
        if (m_waitingForPaint) {
            if (m_waiting.elapsed() < PaintWaitMs)
                return;
            stopWaiting();
        }
        QElapsedTimer t;
        t.start();
        while (!m_queue.isEmpty() && t.elapsed() < TurnMs) {
            const QPointer<CachedList> list = m_queue.constFirst();
            if (!list || !list->isFetching() || !list->fetchMore(StepRows))
                m_queue.removeFirst();
        }
        if (m_queue.isEmpty()) {
            m_timer.stop();
            stopWaiting();
        }
    }

    static QPointer<Fetcher> &instance()
    {
        static QPointer<Fetcher> fetcher;
        return fetcher;
    }

    QTimer m_timer;
    QList<QPointer<CachedList>> m_queue;
    bool m_waitingForPaint = false;
    QElapsedTimer m_waiting;
};

} // namespace

// ---- Impl ---------------------------------------------------------------------------------

std::vector<int> CachedList::Impl::bindColumns(CachedList &q, const QList<db::ColumnInfo> &columns)
{
    QHash<QString, int> columnOf;
    for (int c = 0; c < columns.size(); ++c) {
        const QString key = columns[c].name.toUpper();
        if (!columnOf.contains(key))
            columnOf.insert(key, c);
    }
    // A list without declared fields takes every column; later opens add new ones.
    bool autoList = true;
    for (const auto &f : fields)
        autoList = autoList && (f->kind() != FieldKind::Data || f->m_autoCreated);
    if (autoList) {
        for (const db::ColumnInfo &c : columns) {
            if (!q.findField(c.name))
                autoField(q, c).m_autoCreated = true;
        }
    }

    std::vector<int> source(size_t(dataCount), -1);
    for (const auto &f : fields) {
        if (f->kind() != FieldKind::Data)
            continue;
        const int c = columnOf.value(f->name().toUpper(), -1);
        if (c < 0 && !f->m_autoCreated)
            throw DataError(QStringLiteral("В запросе списка нет поля «%1»").arg(f->name()));
        source[size_t(f->m_column)] = c;
        if (c < 0)
            continue;
        const db::ColumnInfo &info = columns[c];
        f->m_columnName = info.field.isEmpty() ? info.name : info.field;
        f->m_relation = info.relation;
        if (f->m_scale < 0 && f->type() == FieldType::Decimal)
            f->m_scale = info.scale;
        if (f->m_size == 0 && (f->type() == FieldType::String || f->type() == FieldType::FixedChar))
            f->m_size = info.length;
    }
    q.setUpdateTable(updateTable);
    layoutStores();
    return source;
}

bool CachedList::Impl::fetchRows(CachedList &q, int max)
{
    db::Cursor &cursor = *fetch->cursor;
    std::vector<Field *> byColumn(size_t(dataCount), nullptr);
    for (const auto &f : fields) {
        if (f->kind() == FieldKind::Data)
            byColumn[size_t(f->m_column)] = f.get();
    }
    const int firstShown = int(view.size());
    // Shows the rows this step appended, those before a row that failed too: the models
    // follow the view by rowsFetched alone.
    const auto publish = [&] {
        if (!open || int(view.size()) <= firstShown)
            return;
        indexes.clear();
        if (current < 0) {
            current = 0;
            eof = false;
        }
        emit q.rowsFetched(firstShown, int(view.size()) - 1);
        if (current == 0 && firstShown == 0)
            emit q.currentRowChanged(0);
    };
    QString why;
    int done = 0;
    bool more = true;
    try {
        while (max < 0 || done < max) {
            if (!cursor.next()) {
                more = false;
                break;
            }
            auto row = std::allocate_shared<Row>(detail::SlabAllocator<Row>());
            row->serial = nextSerial++;
            row->values = newCells();
            detail::Cells &cells = row->values;
            for (int i = 0; i < dataCount; ++i) {
                Reader &r = fetch->readers[size_t(i)];
                if (r.kind == Reader::Kind::Skip || r.raw->isNull())
                    continue;
                switch (r.kind) {
                case Reader::Kind::Integer:
                case Reader::Kind::Decimal:
                    cells.set(i, quint64(r.raw->integer()));
                    break;
                case Reader::Kind::Date:
                    cells.set(i, quint64(r.raw->julianDay()));
                    break;
                case Reader::Kind::Text: {
                    const QByteArrayView bytes = r.raw->text();
                    // An empty text stays one: written back, found again by the WHERE of an
                    // update, exported as "".
                    if (!r.sharing || bytes.isEmpty()) {
                        setBytes(cells, i, bytes);
                        break;
                    }
                    // Most columns repeat a few texts (series, times, kinds): one string each.
                    const QByteArray key = QByteArray::fromRawData(bytes.data(), bytes.size());
                    const auto it = r.texts.constFind(key);
                    if (it != r.texts.cend()) {
                        cells.set(i, *it);
                    } else {
                        strings.push_back(db::Cursor::decode(bytes));
                        cells.set(i, strings.size() - 1);
                        r.texts.insert(bytes.toByteArray(), quint32(strings.size() - 1));
                    }
                    if (++r.read == 512 && r.texts.size() > r.read / 2) {
                        r.sharing = false;
                        r.texts = {};
                    }
                    break;
                }
                case Reader::Kind::Value: {
                    const Field &f = *byColumn[size_t(i)];
                    // Texts are not cut at open: what the database holds is shown as it is.
                    const QVariant read = cursor.value(r.source);
                    if (emptyText(read, f.type())) {
                        set(cells, i, QVariant(QStringLiteral("")));
                        break;
                    }
                    const auto v = convertValue(read, f.type(), f.scale(), 0, &why);
                    if (!v)
                        throw DataError(QStringLiteral("Поле «%1»: %2.").arg(f.label(), why));
                    set(cells, i, *v);
                    break;
                }
                case Reader::Kind::Skip:
                    break;
                }
            }
            row->original = row->values;
            if (open && accepts(q, row.get()))
                view.append(row.get());
            rows.append(std::move(row));
            ++done;
        }
    } catch (...) {
        publish();
        throw;
    }
    if (!more)
        fetch.reset();
    publish();
    return more;
}

void CachedList::Impl::finishOpen(CachedList &q)
{
    // A search made while the list was closed (a view reacting to the close) indexed no rows.
    indexes.clear();
    open = true;
    state = State::Browse;
    view.reserve(rows.size());
    for (const RowPtr &r : std::as_const(rows)) {
        if (accepts(q, r.get()))
            view.append(r.get());
    }
    current = view.isEmpty() ? -1 : 0;
    eof = view.isEmpty();
    emit q.reset();
    emit q.opened();
    emit q.stateChanged(state);
    emit q.currentRowChanged(current);
}

void CachedList::Impl::fetchAll(CachedList &q)
{
    if (fetching)
        return; // asked from inside a step: the step goes on
    if (fetchError)
        std::rethrow_exception(fetchError);
    while (fetch)
        q.fetchMore(StepRows * 10);
    if (fetchError)
        std::rethrow_exception(fetchError);
}

// ---- CachedList ---------------------------------------------------------------------------

void CachedList::open()
{
    if (d->open)
        return;
    if (!d->connection)
        throw DataError(QStringLiteral("Список не связан с базой данных"));
    auto fetch = std::make_unique<Impl::Fetch>();
    fetch->cursor = std::make_unique<db::Cursor>(*d->connection, d->sql, d->params);
    const QList<db::ColumnInfo> &columns = fetch->cursor->columns();
    const std::vector<int> source = d->bindColumns(*this, columns);
    fetch->readers.resize(size_t(d->dataCount));
    for (const auto &f : d->fields) {
        if (f->kind() != FieldKind::Data || source[size_t(f->m_column)] < 0)
            continue;
        Reader &r = fetch->readers[size_t(f->m_column)];
        r.source = source[size_t(f->m_column)];
        r.raw = &fetch->cursor->raw()[size_t(r.source)];
        r.kind = readerKind(*f, columns[r.source]);
    }
    d->fetch = std::move(fetch);
    d->fetchError = nullptr;
    d->fetching = true;
    try {
        if (!d->incremental)
            d->fetchRows(*this, -1);
    } catch (...) {
        d->fetching = false;
        d->fetch.reset();
        d->rows.clear();
        d->clearValues();
        throw;
    }
    d->fetching = false;
    d->finishOpen(*this);
    if (d->fetch)
        Fetcher::add(this);
}

void CachedList::openFrom(const db::ResultSet &result)
{
    close();
    const std::vector<int> source = d->bindColumns(*this, result.columns);
    std::vector<Field *> byColumn(size_t(d->dataCount), nullptr);
    for (const auto &f : d->fields) {
        if (f->kind() == FieldKind::Data)
            byColumn[size_t(f->m_column)] = f.get();
    }
    d->rows.reserve(result.rows.size());
    QString why;
    for (const QVariantList &in : result.rows) {
        auto row = std::allocate_shared<Row>(detail::SlabAllocator<Row>());
        row->serial = d->nextSerial++;
        row->values = d->newCells();
        for (int i = 0; i < d->dataCount; ++i) {
            const int c = source[size_t(i)];
            if (c < 0 || c >= in.size())
                continue;
            const Field &f = *byColumn[size_t(i)];
            // Texts are not cut at open: what the database holds is shown as it is.
            if (emptyText(in.at(c), f.type())) {
                d->set(row->values, i, QVariant(QStringLiteral("")));
                continue;
            }
            const auto v = convertValue(in.at(c), f.type(), f.scale(), 0, &why);
            if (!v) {
                d->rows.clear();
                d->clearValues();
                throw DataError(QStringLiteral("Поле «%1»: %2.").arg(f.label(), why));
            }
            d->set(row->values, i, *v);
        }
        row->original = row->values;
        d->rows.append(std::move(row));
    }
    d->finishOpen(*this);
}

void CachedList::setIncrementalFetch(bool on)
{
    d->incremental = on;
}

bool CachedList::isFetching() const
{
    return d->fetch != nullptr;
}

bool CachedList::isComplete() const
{
    return d->open && !d->fetch && !d->fetchError;
}

int CachedList::fetchedCount() const
{
    return int(d->view.size());
}

bool CachedList::fetchMore(int rows)
{
    if (!d->fetch || d->fetching)
        return d->fetch != nullptr;
    d->fetching = true;
    bool more = false;
    try {
        more = d->fetchRows(*this, qMax(1, rows));
    } catch (...) {
        // The rows stay as they came; whatever needs them all gets this error.
        d->fetching = false;
        d->fetch.reset();
        d->fetchError = std::current_exception();
        emit fetchFinished();
        return false;
    }
    d->fetching = false;
    if (!more)
        emit fetchFinished();
    return more;
}

void CachedList::fetchAll()
{
    d->fetchAll(*this);
}

bool CachedList::fetchesPending()
{
    return Fetcher::pending();
}

bool CachedList::isEmpty() const
{
    if (!d->view.isEmpty())
        return false;
    d->complete(*this);
    return d->view.isEmpty();
}

} // namespace corv::data
