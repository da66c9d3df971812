/*
 * Turns rows of the AUDIT_LOG table into sentences for a reader. OrderHistory and Journal select
 * rows in ID order, recordFrom and ParseChanges turn each one into a Record, and CarryOrderState
 * then gives order records the kind of deviation they lack. Describe picks a wording by table and
 * action; the Columns table decides which columns are shown, under what label and in what format.
 * Names of directory entries come through a NameOf function, which may be empty; DatabaseNames
 * makes one that asks the database and remembers the answers. NameProgram and NameOperator work on
 * the other side: they put the program and the operator into the session of a connection.
 */
#include "AuditLog.h"

#include "common/OrderStatus.h"
#include "common/OtklType.h"
#include "common/RoutsFormat.h"
#include "common/RoutsString.h"
#include "core/Decimal.h"
#include "db/Connection.h"

#include <QHash>
#include <QLocale>

namespace audit {

namespace {

// The CHANGES text is a run of entries split by EntrySep; within an entry FieldSep divides the
// column name, the old value and the new value.
const QChar FieldSep(31);
const QChar EntrySep(30);

// How valueText formats a logged value. Logged values arrive as text, so the type has to come from
// here and not from the value itself.
enum class Type {
    Text,
    Money,
    Quantity,
    Date,
    Moment,
    Percent,
    Flag,
    OtklType,
    PeriodState,
    Status,
    Ref
};

// One shown column. Table and column names are compared as Latin-1, while the label holds Cyrillic
// and must be read as UTF-8. A row of type Ref needs `ref`, because valueText passes it on as the
// directory to look in.
struct Column
{
    const char *table;
    const char *column;
    const char *label;
    Type type;
    const char *ref = nullptr; // the directory a Ref names
};

// Columns a reader is shown; the rest (keys, ordering numbers) are internal.
const Column Columns[] = {
    {"DOCU", "KINDDOC_ID", "Вид квитанции", Type::Ref, "KINDDOC"},
    {"DOCU", "RPERIOD_ID", "Рабочий период", Type::Ref, "RPERIOD"},
    {"DOCU", "SERIES", "Серия", Type::Text},
    {"DOCU", "NUMBER", "Номер", Type::Text},
    {"DOCU", "DATEP", "Дата приёма", Type::Date},
    {"DOCU", "DATEV", "Срок", Type::Date},
    {"DOCU", "ZAKAZCH_ID", "Заказчик", Type::Ref, "ZAKAZCH"},
    {"DOCU", "PRIEMSCHIK_ID", "Приёмщик", Type::Ref, "PRIEMSCHIK"},
    {"DOCU", "COMMENT", "Примечание", Type::Text},
    {"DOCU", "TOTAL", "Сумма", Type::Money},
    {"DOCU", "OTKLTYPE", "Отклонение", Type::OtklType},
    {"DOCU", "OTKLPROC", "Скидка", Type::Percent},
    {"DOCU", "OTKLSUM", "Сумма отклонения", Type::Money},
    {"DOCU", "TOTAL_WOTKL", "Итого", Type::Money},
    {"DOCU", "RECEIVED", "Получено", Type::Money},
    {"DOCU", "DEBT", "Долг", Type::Money},
    {"DOCU", "GARANT", "Гарантия", Type::Ref, "GARANT"},
    {"DOCU", "DATEVYD", "Дата выдачи", Type::Date},
    {"DOCU", "VREMVYD", "Время выдачи", Type::Text},
    {"PMOVES", "PRODUCT_ID", "Изделие", Type::Ref, "PRODUCT"},
    {"PMOVES", "COLOR_ID", "Цвет", Type::Ref, "COLOR"},
    {"PMOVES", "MATERIAL_ID", "Материал", Type::Ref, "MATERIAL"},
    {"PMOVES", "PROCIZN", "Износ", Type::Percent},
    {"PMOVES", "PPARA", "Полупара", Type::Ref, "PPARA"},
    {"UMOVES", "USLUGA_ID", "Услуга", Type::Ref, "USLUGA"},
    {"UMOVES", "SUMMA", "Сумма", Type::Money},
    {"DOCS", "KINDDOC_ID", "Вид документа", Type::Ref, "KINDDOC"},
    {"DOCS", "RPERIOD_ID", "Рабочий период", Type::Ref, "RPERIOD"},
    {"DOCS", "DATEDOC", "Дата", Type::Date},
    {"DOCS", "NUMBER", "Номер", Type::Text},
    {"DOCS", "SUMMA", "Сумма", Type::Money},
    {"DOCS", "SUMMA_REALIZ", "Сумма реализации", Type::Money},
    {"DOCS", "COMMENT", "Примечание", Type::Text},
    {"DOCS", "DOCU_ID", "Квитанция", Type::Text},
    {"MOVES", "TOVAR_ID", "Товар", Type::Ref, "TOVAR"},
    {"MOVES", "KOLVO", "Количество", Type::Quantity},
    {"MOVES", "CENA", "Цена", Type::Money},
    {"MOVES", "SUMMA", "Сумма", Type::Money},
    {"MOVES", "CENA_REALIZ", "Цена реализации", Type::Money},
    {"MOVES", "SUMMA_REALIZ", "Сумма реализации", Type::Money},
    {"RPERIOD", "DATE_1", "Начало", Type::Date},
    {"RPERIOD", "DATE_2", "Конец", Type::Date},
    {"RPERIOD", "ACT", "Состояние", Type::PeriodState},
    {"PAYMENT", "MOMENT", "Время", Type::Moment},
    {"PAYMENT", "SUMMA", "Сумма", Type::Money},
    {"PAYMENT", "KIND", "Вид оплаты", Type::Text},
    {"PAYMENT", "PRIEMSCHIK_ID", "Приёмщик", Type::Ref, "PRIEMSCHIK"},
    {"PAYMENT", "RPERIOD_ID", "Рабочий период", Type::Ref, "RPERIOD"},
    {"PAYMENT", "REASON", "Причина", Type::Text},
    {"DOCU_STATUS", "STATUS", "Статус", Type::Status},
    {"DOCU_STATUS", "MOMENT", "Время", Type::Moment},
    {"DOCU_STATUS", "PRIEMSCHIK_ID", "Приёмщик", Type::Ref, "PRIEMSCHIK"},
    {"PRIEMSCHIK", "FIO", "ФИО", Type::Text},
    {"PRIEMSCHIK", "ROLE_ID", "Роль", Type::Ref, "ROLETAB"},
    {"PRIEMSCHIK", "ZAK_VIEW", "Просмотр квитанций", Type::Flag},
    {"PRIEMSCHIK", "ZAK_INSERT", "Создание квитанций", Type::Flag},
    {"PRIEMSCHIK", "ZAK_EDIT", "Изменение квитанций", Type::Flag},
    {"PRIEMSCHIK", "ZAK_DELETE", "Удаление квитанций", Type::Flag},
    {"PRIEMSCHIK", "SKL_VIEW", "Просмотр складских документов", Type::Flag},
    {"PRIEMSCHIK", "SKL_INSERT", "Создание складских документов", Type::Flag},
    {"PRIEMSCHIK", "SKL_EDIT", "Изменение складских документов", Type::Flag},
    {"PRIEMSCHIK", "SKL_DELETE", "Удаление складских документов", Type::Flag},
    {"PRIEMSCHIK", "DOSTUP_BOOK", "Справочники", Type::Flag},
    {"PRIEMSCHIK", "DOSTUP_BOOKUSER", "Справочник операторов", Type::Flag},
};

// Null means the column is not shown. changeTexts skips such columns, so a new database column
// stays out of the texts until it gets a row in Columns. The comparison is exact, which is why
// recordFrom trims the table name.
const Column *findColumn(const QString &table, const QString &column)
{
    for (const Column &c : Columns)
        if (table == QLatin1String(c.table) && column == QLatin1String(c.column))
            return &c;
    return nullptr;
}

// Null means the record says nothing of the column, which differs from a change whose value is
// null. The pointer leads into r.changes and holds only while that list is left alone.
const Change *findChange(const Record &r, const char *column)
{
    for (const Change &c : r.changes)
        if (c.column == QLatin1String(column))
            return &c;
    return nullptr;
}

/** The value a column had before a deletion, or has after an insert or a change. */
QVariant lastValue(const Record &r, const char *column)
{
    // A column missing from the record and a column logged as null both come back as a null
    // QVariant; a caller that must tell them apart uses findChange.
    const Change *c = findChange(r, column);
    if (!c)
        return {};
    return r.action == u'D' ? c->oldValue : c->newValue;
}

// Only the first ten characters are parsed, so a time after the date does no harm. Text that is no
// date is shown as it was logged.
QString dateText(const QString &iso)
{
    const QDate d = QDate::fromString(iso.left(10), Qt::ISODate);
    return d.isValid() ? QLocale().toString(d, QLocale::ShortFormat) : iso;
}

// The first 19 characters reach up to the seconds; the fraction after them would not match the
// format. Text that still does not parse is returned unchanged.
QString momentText(const QString &iso)
{
    // The server writes "2027-01-03 22:50:00.0000".
    const QDateTime t = QDateTime::fromString(iso.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return t.isValid() ? QLocale().toString(t, QLocale::ShortFormat) : iso;
}

// A value that is not a number, or a number without a status name, is shown as logged, so an
// unknown status stays visible.
QString statusText(const QString &s)
{
    bool ok = false;
    const QString name = orderday::StatusName(s.toInt(&ok));
    return ok && !name.isEmpty() ? name : s;
}

// Text that does not parse as a decimal is returned as it is. Two decimals mean money and stay in
// Decimal up to the formatting; other precisions go through double, so a quantity "1.5" with three
// decimals reads 1,500 in a Russian locale.
QString decimalText(const QString &text, int decimals)
{
    corv::Decimal d;
    if (!corv::Decimal::parse(text, &d))
        return text;
    if (decimals == 2)
        return FormatMoney(d.rescaled(2));
    return QLocale().toString(text.toDouble(), 'f', decimals);
}

/** The kind of deviation a logged OTKLTYPE value stands for; none for anything else. */
std::optional<OtklType> loggedOtklType(const QVariant &v)
{
    // A null value becomes an empty string here, fails toInt and gives no kind, without OtklTypeOf
    // being asked.
    bool ok = false;
    const int stored = v.toString().toInt(&ok);
    return ok ? OtklTypeOf(stored) : std::nullopt;
}

QString valueText(const Column &c, const QVariant &v, const NameOf &names)
{
    // Null is settled before the types are looked at; otherwise an empty percent would read " %"
    // and an empty reference "код " with nothing after it.
    if (v.isNull())
        return QStringLiteral("—");
    const QString s = v.toString();
    switch (c.type) {
    case Type::Text:
        return s;
    case Type::Money:
        return decimalText(s, 2);
    case Type::Quantity:
        return decimalText(s, 3);
    case Type::Date:
        return dateText(s);
    case Type::Moment:
        return momentText(s);
    case Type::Status:
        return statusText(s);
    case Type::Percent:
        return s + QStringLiteral(" %");
    case Type::Flag:
        return FlagIsTrue(v) ? QStringLiteral("да") : QStringLiteral("нет");
    case Type::OtklType: {
        // An empty optional equals neither kind, so a null-like, unreadable or unknown value ends
        // at "нет".
        const auto type = loggedOtklType(v);
        if (type == OtklType::Discount)
            return QStringLiteral("скидка");
        if (type == OtklType::Markup)
            return QStringLiteral("наценка");
        return QStringLiteral("нет");
    }
    case Type::PeriodState:
        // "#" in ACT marks a closed period; any other value reads as open.
        return s == u'#' ? QStringLiteral("закрыт") : QStringLiteral("открыт");
    case Type::Ref: {
        // Without a name function, or when it finds no name, the reader still gets the key, for
        // example "код 12".
        const QString name = names ? names(QLatin1String(c.ref), v) : QString();
        return name.isEmpty() ? QStringLiteral("код ") + s : name;
    }
    }
    // Every Type returns inside the switch; a type added without a case would be shown as raw
    // text.
    return s;
}

/** The label of a column; the percent of the deviation is named after its kind. */
QString labelOf(const Column &c, const Record &r, const NameOf &names)
{
    // Only these two labels depend on the kind of deviation; the others come straight from
    // Columns.
    if (QLatin1String(c.column) != QLatin1String("OTKLPROC") &&
        QLatin1String(c.column) != QLatin1String("OTKLSUM"))
        return QString::fromUtf8(c.label);
    // The kind is sought in three places, nearest to the record first: its own OTKLTYPE change,
    // then the state CarryOrderState brought from earlier records, then the order as it is now.
    // The database comes last because the kind may have changed since the record was written. With
    // a markup found, a percent going from 5 to 10 reads "Наценка: 5 % → 10 %".
    QVariant kind = lastValue(r, "OTKLTYPE");
    if (kind.isNull())
        kind = r.otklType;
    if (kind.isNull() && names)
        kind = names(QStringLiteral("DOCU.OTKLTYPE"), r.rowId);
    const bool sum = QLatin1String(c.column) == QLatin1String("OTKLSUM");
    const auto type = loggedOtklType(kind);
    if (type == OtklType::Markup)
        return sum ? QStringLiteral("Сумма наценки") : QStringLiteral("Наценка");
    if (type == OtklType::Discount)
        return sum ? QStringLiteral("Сумма скидки") : QStringLiteral("Скидка");
    return sum ? QStringLiteral("Сумма отклонения") : QStringLiteral("Отклонение, %");
}

/** "Скидка: 5 % → 10 %" for each shown column the record changed. */
QStringList changeTexts(const Record &r, const NameOf &names)
{
    // The list can be empty although the record has changes, when none of its columns is in
    // Columns. Callers need a text of their own for that case.
    QStringList out;
    for (const Change &ch : r.changes) {
        const Column *c = findColumn(r.table, ch.column);
        if (!c)
            continue;
        out << labelOf(*c, r, names) + QStringLiteral(": ") + valueText(*c, ch.oldValue, names) +
                   QStringLiteral(" → ") + valueText(*c, ch.newValue, names);
    }
    return out;
}

/** The name of the row's directory entry: from the record, else from the row as it is now. */
QString subjectName(const Record &r, const char *column, const char *ref, const NameOf &names)
{
    // An insert or deletion normally logs the reference, and so does an update that replaces it.
    // When an update leaves it alone, `id` is null and the name is asked by the row's own table
    // and key: for a PMOVES row that query joins to the product. If neither way gives a name, the
    // text falls back to "код 12" or "строка 15".
    const QVariant id = lastValue(r, column);
    QString name;
    if (names)
        name = id.isNull() ? names(r.table, r.rowId) : names(QLatin1String(ref), id);
    if (!name.isEmpty())
        return name;
    return id.isNull() ? QStringLiteral("строка %1").arg(r.rowId.toString())
                       : QStringLiteral("код ") + id.toString();
}

QString withChanges(const QString &subject, const Record &r, const NameOf &names)
{
    // An empty list means only columns that are not shown were changed, and the text then speaks
    // of a changed order of rows.
    const QStringList changes = changeTexts(r, names);
    return changes.isEmpty() ? subject + QStringLiteral(": изменён порядок строк")
                             : subject + QStringLiteral(": ") + changes.join(QStringLiteral("; "));
}

QString quoted(const QString &name)
{
    return QStringLiteral("«") + name + QStringLiteral("»");
}

/** "Оплата: 450,00 (Наличные)"; a refund "Возврат: 50,00 (Карта), причина: …". */
QString paymentText(const Record &r, const NameOf &names)
{
    // An update of a payment lists its changed columns; the wording with sum and kind below serves
    // inserts and deletions, where lastValue finds them in the record.
    if (r.action == u'U') {
        const QStringList changes = changeTexts(r, names);
        return QStringLiteral("Оплата изменена") +
               (changes.isEmpty() ? QString() : QStringLiteral(": ") + changes.join(u"; "));
    }
    QString sum = lastValue(r, "SUMMA").toString();
    // A refund is told by the minus sign of the logged sum. The sign is then cut off, since the
    // word "Возврат" already carries it: "-50.00" is shown as "Возврат: 50,00".
    const bool refund = sum.startsWith(u'-');
    if (refund)
        sum = sum.mid(1);
    QString s = sum.isEmpty() ? QString() : decimalText(sum, 2);
    const QString kind = lastValue(r, "KIND").toString();
    if (!kind.isEmpty())
        s += QStringLiteral(" (") + kind + u')';
    const QString what = refund ? QStringLiteral("Возврат") : QStringLiteral("Оплата");
    // A deletion returns before the reason is read, so it names only the sum and the kind of
    // payment. The two endings agree with the gender of "Возврат" and "Оплата".
    if (r.action == u'D')
        return what + u' ' + s + (refund ? QStringLiteral(" удалён") : QStringLiteral(" удалена"));
    const QString reason = lastValue(r, "REASON").toString().trimmed();
    if (!reason.isEmpty())
        s += QStringLiteral(", причина: ") + reason;
    return what + QStringLiteral(": ") + s;
}

/** "Статус: Принят → Готов"; an order's first status has nothing before it. */
QString statusChangeText(const Record &r, const NameOf &names)
{
    // May be null; the deletion branch checks for it, and the check after the update branch
    // protects the lines below, which read through the pointer.
    const Change *c = findChange(r, "STATUS");
    if (r.action == u'D')
        return QStringLiteral("Статус ") +
               quoted(c ? statusText(c->oldValue.toString()) : QStringLiteral("?")) +
               QStringLiteral(" удалён");
    // An update alters an existing status row, for example its time, and is not a step of the
    // order from one status to the next, so it is worded as a changed record.
    if (r.action == u'U')
        return withChanges(QStringLiteral("Запись статуса"), r, names);
    if (!c)
        return QStringLiteral("Статус записан ещё раз");
    const QString now = statusText(c->newValue.toString());
    // For an inserted row the old value is the status the order had before, not an earlier value
    // of the same row.
    return c->oldValue.isNull() ? QStringLiteral("Статус: ") + now
                                : QStringLiteral("Статус: ") + statusText(c->oldValue.toString()) +
                                      QStringLiteral(" → ") + now;
}

} // namespace

// The value is set on the connection passed in, so another connection needs a call of its own.
void NameProgram(corv::db::Connection &db)
{
    db.setSessionContext(ProgramVariable, QStringLiteral("Corvimend"));
}

// The id is sent as text and the name is cut to its first 60 characters; the id stays whole, so it
// still identifies an operator whose name was shortened.
void NameOperator(corv::db::Connection &db, int id, const QString &name)
{
    db.setSessionContext(OperatorIdVariable, QString::number(id));
    db.setSessionContext(OperatorVariable, name.left(60));
}

// Reads the CHANGES text of a log row. An entry without exactly three fields, or without a column
// name, is skipped and the rest are still read, so one damaged entry does not hide the others.
QList<Change> ParseChanges(const QString &text)
{
    QList<Change> out;
    for (const QString &entry : text.split(EntrySep, Qt::SkipEmptyParts)) {
        const QStringList f = entry.split(FieldSep);
        if (f.size() != 3 || f[0].isEmpty())
            continue;
        // A leading "=" marks a value that is present, which keeps an empty string apart from
        // null: "=" gives an empty string, "=5" gives "5", and a field without the sign gives a
        // null QVariant. An entry of OTKLPROC, "=5" and "=10" is thus a change from 5 to 10.
        auto value = [](const QString &s) {
            return s.startsWith(u'=') ? QVariant(s.mid(1)) : QVariant();
        };
        out << Change{f[0], value(f[1]), value(f[2])};
    }
    return out;
}

namespace {

// Reads by position, so the indexes must follow the order of RecordColumns; a column added or
// moved there has to be added or moved here too.
Record recordFrom(const QVariantList &row)
{
    Record r;
    r.id = row.value(0).toLongLong();
    r.moment = row.value(1).toDateTime();
    // Padding blanks are dropped because later comparisons with table names are exact.
    r.table = row.value(2).toString().trimmed();
    r.rowId = row.value(3);
    r.docId = row.value(4);
    // at(0) needs a character to read, so an empty action becomes a null QChar, which matches none
    // of the letters I, U and D.
    const QString action = row.value(5).toString();
    r.action = action.isEmpty() ? QChar() : action.at(0);
    r.changes = ParseChanges(row.value(6).toString());
    r.operatorId = row.value(7);
    r.operatorName = row.value(8).toString();
    r.program = row.value(9).toString().startsWith(u'T');
    r.dbUser = row.value(10).toString().trimmed();
    r.process = row.value(11).toString();
    return r;
}

} // namespace

// The tables whose records belong to an order (DOC_ID is its key): its history and the
// report's "Квитанции".
const QStringList OrderTables = {QStringLiteral("DOCU"), QStringLiteral("PMOVES"),
                                 QStringLiteral("UMOVES"), QStringLiteral("PAYMENT"),
                                 QStringLiteral("DOCU_STATUS")};
// Gives ('DOCU', 'PMOVES', 'UMOVES', 'PAYMENT', 'DOCU_STATUS'). It must stay below OrderTables:
// globals of one source file are initialised from top to bottom, and above it the list would still
// be empty.
const QString OrderTablesSql =
    QStringLiteral("('") + OrderTables.join(QStringLiteral("', '")) + QStringLiteral("')");

// The select list shared by OrderHistory and Journal. Its order is the contract with recordFrom,
// which counts ID as 0 and CLIENT_PROCESS as 11.
const QString RecordColumns =
    QStringLiteral("ID, MOMENT, TABLE_NAME, ROW_ID, DOC_ID, ACTION, CHANGES, PRIEMSCHIK_ID, "
                   "OPERATOR, PROGRAM, DB_USER, CLIENT_PROCESS");

// The table filter goes with DOC_ID because only for these tables is it the key of an order.
// Sorting by ID matters beyond display: CarryOrderState relies on earlier records coming first.
QList<Record> OrderHistory(corv::db::Connection &db, int docuId)
{
    const corv::db::ResultSet rs =
        db.select(QStringLiteral("SELECT %1 FROM AUDIT_LOG WHERE DOC_ID = :ID "
                                 "AND TABLE_NAME IN %2 ORDER BY ID")
                      .arg(RecordColumns, OrderTablesSql),
                  {{QStringLiteral("ID"), docuId}});
    QList<Record> out;
    for (const QVariantList &row : rs.rows)
        out << recordFrom(row);
    CarryOrderState(out);
    return out;
}

// The names stand in the same order as the cases of the switch in Journal; a new kind needs a name
// here and a case there.
QStringList KindNames()
{
    return {QStringLiteral("Все изменения"), QStringLiteral("Квитанции"),
            QStringLiteral("Складские документы"), QStringLiteral("Рабочие периоды"),
            QStringLiteral("Операторы и права")};
}

// Groups tables under the same areas as the filters of Journal: a payment or a status reads as
// "Квитанция", a goods row as "Склад". A table outside the groups is shown by its own name.
QString TableText(const QString &table)
{
    if (OrderTables.contains(table))
        return QStringLiteral("Квитанция");
    if (table == u"DOCS" || table == u"MOVES")
        return QStringLiteral("Склад");
    if (table == u"RPERIOD")
        return QStringLiteral("Период");
    if (table == u"PRIEMSCHIK")
        return QStringLiteral("Оператор");
    return table;
}

QList<Record> Journal(corv::db::Connection &db, const QDate &from, const QDate &to, Kind kind,
                      const Who &who)
{
    // Fixed texts only; the dates and the operator are bound.
    QString sql = QStringLiteral("SELECT %1 FROM AUDIT_LOG WHERE MOMENT >= :D1 AND MOMENT < :D2")
                      .arg(RecordColumns);
    // Each case narrows the selection by table; All adds no condition, so tables unknown to this
    // code are listed too.
    switch (kind) {
    case Kind::All:
        break;
    case Kind::Orders:
        sql += QStringLiteral(" AND TABLE_NAME IN ") + OrderTablesSql;
        break;
    case Kind::Stock:
        sql += QStringLiteral(" AND TABLE_NAME IN ('DOCS', 'MOVES')");
        break;
    case Kind::Periods:
        sql += QStringLiteral(" AND TABLE_NAME = 'RPERIOD'");
        break;
    case Kind::Operators:
        sql += QStringLiteral(" AND TABLE_NAME = 'PRIEMSCHIK'");
        break;
    }
    // The range is half open: for a last day of 3 January the bound is 4 January 00:00, exclusive,
    // so records from the final fraction of a second of the 3rd are still included. When `to` lies
    // a day or more before `from`, nothing matches.
    corv::db::Params params{{QStringLiteral("D1"), QDateTime(from, QTime(0, 0))},
                            {QStringLiteral("D2"), QDateTime(to.addDays(1), QTime(0, 0))}};
    // An operator's key counts only in records marked as written by the program, hence the PROGRAM
    // condition beside it. Any other value of `which` leaves records of every origin in.
    if (who.which == Who::Operator) {
        sql += QStringLiteral(" AND PROGRAM = 'T' AND PRIEMSCHIK_ID = :OP");
        params.append({QStringLiteral("OP"), who.operatorId});
    } else if (who.which == Who::OtherClients) {
        sql += QStringLiteral(" AND PROGRAM = 'F'");
    }
    sql += QStringLiteral(" ORDER BY ID");
    QList<Record> out;
    for (const QVariantList &row : db.select(sql, params).rows)
        out << recordFrom(row);
    // Only records in this selection are seen. If an order got its kind of deviation before
    // `from`, its later records keep a null otklType, and labelOf asks the name function instead.
    CarryOrderState(out);
    return out;
}

// The returned function keeps a reference to `db`, so the connection must outlive it and its
// copies. Besides directories it answers for rows of PMOVES, UMOVES and MOVES with the name of the
// entry they point at, and for "DOCU.OTKLTYPE" with a value instead of a name. A table without a
// query gives an empty string.
NameOf DatabaseNames(corv::db::Connection &db)
{
    // The queries are our own constants; the key is a bound value.
    static const QHash<QString, QString> sql = {
        {QStringLiteral("KINDDOC"), QStringLiteral("SELECT NAME FROM KINDDOC WHERE ID = :ID")},
        {QStringLiteral("ZAKAZCH"), QStringLiteral("SELECT NAME FROM ZAKAZCH WHERE ID = :ID")},
        {QStringLiteral("PRIEMSCHIK"), QStringLiteral("SELECT FIO FROM PRIEMSCHIK WHERE ID = :ID")},
        {QStringLiteral("GARANT"), QStringLiteral("SELECT NAME FROM GARANT WHERE ID = :ID")},
        {QStringLiteral("PRODUCT"), QStringLiteral("SELECT NAME FROM PRODUCT WHERE ID = :ID")},
        {QStringLiteral("COLOR"), QStringLiteral("SELECT NAME FROM COLOR WHERE ID = :ID")},
        {QStringLiteral("MATERIAL"), QStringLiteral("SELECT NAME FROM MATERIAL WHERE ID = :ID")},
        {QStringLiteral("PPARA"), QStringLiteral("SELECT NAME FROM PPARA WHERE ID = :ID")},
        {QStringLiteral("USLUGA"), QStringLiteral("SELECT NAME FROM USLUGA WHERE ID = :ID")},
        {QStringLiteral("TOVAR"), QStringLiteral("SELECT NAME FROM TOVAR WHERE ID = :ID")},
        {QStringLiteral("ROLETAB"), QStringLiteral("SELECT NAME FROM ROLETAB WHERE ID = :ID")},
        {QStringLiteral("RPERIOD"),
         QStringLiteral("SELECT LPAD(EXTRACT(DAY FROM DATE_1), 2, '0') || '.' || "
                        "LPAD(EXTRACT(MONTH FROM DATE_1), 2, '0') || '.' || "
                        "EXTRACT(YEAR FROM DATE_1) || ' – ' || "
                        "LPAD(EXTRACT(DAY FROM DATE_2), 2, '0') || '.' || "
                        "LPAD(EXTRACT(MONTH FROM DATE_2), 2, '0') || '.' || "
                        "EXTRACT(YEAR FROM DATE_2) FROM RPERIOD WHERE ID = :ID")},
        {QStringLiteral("PMOVES"), QStringLiteral("SELECT P.NAME FROM PMOVES M JOIN PRODUCT P "
                                                  "ON P.ID = M.PRODUCT_ID WHERE M.ID = :ID")},
        {QStringLiteral("UMOVES"), QStringLiteral("SELECT U.NAME FROM UMOVES M JOIN USLUGA U "
                                                  "ON U.ID = M.USLUGA_ID WHERE M.ID = :ID")},
        {QStringLiteral("MOVES"), QStringLiteral("SELECT T.NAME FROM MOVES M JOIN TOVAR T "
                                                 "ON T.ID = M.TOVAR_ID WHERE M.ID = :ID")},
        {QStringLiteral("DOCS"), QStringLiteral("SELECT NUMBER FROM DOCS WHERE ID = :ID")},
        {QStringLiteral("DOCU.OTKLTYPE"),
         QStringLiteral("SELECT OTKLTYPE FROM DOCU WHERE ID = :ID")},
    };
    // Held through a shared pointer so that copies of the function use one cache, and so that the
    // lambda, whose captures are const, can still add to it.
    auto cache = std::make_shared<QHash<QString, QString>>();
    return [&db, cache](const QString &table, const QVariant &id) -> QString {
        const auto q = sql.constFind(table);
        if (q == sql.cend() || id.isNull())
            return {};
        // The table is part of the key, since the same id occurs in several directories:
        // "PRODUCT:12" and "COLOR:12" are separate entries.
        const QString key = table + u':' + id.toString();
        const auto hit = cache->constFind(key);
        if (hit != cache->cend())
            return *hit;
        const corv::db::ResultSet rs = db.select(*q, {{QStringLiteral("ID"), id}});
        const QString name = rs.rows.isEmpty() ? QString() : rs.rows.first().value(0).toString();
        // An empty answer is stored as well, so a missing row is asked for once. A name changed in
        // the database later is not noticed by this function; a fresh one from DatabaseNames
        // starts with an empty cache.
        cache->insert(key, name.trimmed());
        return name.trimmed();
    };
}

// Each table has its own branch, and `names` may be empty: names then give way to codes, row keys
// or blanks. Inserts and deletions mostly name the subject alone, while updates list the changed
// columns.
QString Describe(const Record &r, const NameOf &names)
{
    const bool ins = r.action == u'I';
    const bool del = r.action == u'D';
    const QString t = r.table;
    if (t == u"DOCU") {
        // The number as the journal and the receipt print it.
        const QVariant n = lastValue(r, "NUMBER");
        // Trimming removes the joining space when the series or the number is missing, so with
        // both missing the subject is the bare word "Квитанция".
        const QString number = (lastValue(r, "SERIES").toString() + u' ' +
                                (n.isNull() ? QString() : IntToStrZ(n.toString().toLongLong(), 6)))
                                   .trimmed();
        const QString subject =
            number.isEmpty() ? QStringLiteral("Квитанция") : QStringLiteral("Квитанция ") + number;
        if (ins)
            return subject + QStringLiteral(" создана");
        if (del)
            return subject + QStringLiteral(" удалена");
        // An update leads with its changes and leaves the order's number out; the general wording
        // stands in when no shown column changed.
        const QStringList changes = changeTexts(r, names);
        return changes.isEmpty() ? QStringLiteral("Квитанция изменена")
                                 : changes.join(QStringLiteral("; "));
    }
    if (t == u"PMOVES") {
        const QString s =
            QStringLiteral("Изделие ") + quoted(subjectName(r, "PRODUCT_ID", "PRODUCT", names));
        if (ins || del)
            return s + (ins ? QStringLiteral(" добавлено") : QStringLiteral(" удалено"));
        return withChanges(s, r, names);
    }
    if (t == u"UMOVES") {
        const QString s =
            QStringLiteral("Услуга ") + quoted(subjectName(r, "USLUGA_ID", "USLUGA", names));
        if (ins || del)
            return s + (ins ? QStringLiteral(" добавлена") : QStringLiteral(" удалена"));
        return withChanges(s, r, names);
    }
    if (t == u"PAYMENT")
        return paymentText(r, names);
    if (t == u"DOCU_STATUS")
        return statusChangeText(r, names);
    if (t == u"MOVES") {
        const QString s =
            QStringLiteral("Товар ") + quoted(subjectName(r, "TOVAR_ID", "TOVAR", names));
        if (ins || del)
            return s + (ins ? QStringLiteral(" добавлен") : QStringLiteral(" удалён"));
        return withChanges(s, r, names);
    }
    if (t == u"DOCS") {
        QString number = lastValue(r, "NUMBER").toString();
        // An update that did not touch the number does not carry it, so it is read from the
        // document as it is now.
        if (number.isEmpty() && names)
            number = names(t, r.rowId);
        const QString s = QStringLiteral("Складской документ № ") + number;
        if (ins || del)
            return s + (ins ? QStringLiteral(" создан") : QStringLiteral(" удалён"));
        return withChanges(s, r, names);
    }
    if (t == u"RPERIOD") {
        QString dates;
        const QVariant d1 = lastValue(r, "DATE_1"), d2 = lastValue(r, "DATE_2");
        // Both dates are needed for a range. A record that changed only the end date has no
        // DATE_1, so the whole range is taken from the period's present row instead.
        if (!d1.isNull() && !d2.isNull())
            dates = dateText(d1.toString()) + QStringLiteral(" – ") + dateText(d2.toString());
        else if (names)
            dates = names(t, r.rowId);
        const QString s = QStringLiteral("Рабочий период ") + dates;
        if (ins || del)
            return s + (ins ? QStringLiteral(" создан") : QStringLiteral(" удалён"));
        // A change without ACT leaves the state as it was and is worded like any other update.
        const Change *act = findChange(r, "ACT");
        if (!act)
            return withChanges(s, r, names);
        // Closing may move the end date as well; the state leads.
        Record rest = r;
        // ACT is removed from a copy so that it is not told twice, once as the state and once in
        // the list. `act` points into `r`, not into the copy, and so stays valid for the return
        // below.
        rest.changes.removeIf([](const Change &c) { return c.column == u"ACT"; });
        const QStringList others = changeTexts(rest, names);
        return s +
               (act->newValue.toString() == u'#' ? QStringLiteral(" закрыт")
                                                 : QStringLiteral(" открыт")) +
               (others.isEmpty() ? QString() : QStringLiteral(": ") + others.join(u"; "));
    }
    if (t == u"PRIEMSCHIK") {
        // A change of rights alone does not carry FIO, so the name is then asked by key. A renamed
        // operator appears under the new name, a deleted one under the old.
        QString fio = lastValue(r, "FIO").toString();
        if (fio.isEmpty() && names)
            fio = names(t, r.rowId);
        const QString s = QStringLiteral("Оператор ") + quoted(fio);
        if (ins || del)
            return s + (ins ? QStringLiteral(" добавлен") : QStringLiteral(" удалён"));
        return withChanges(s, r, names);
    }
    // A table added later that this version does not know yet.
    return QStringLiteral("%1 %2: %3").arg(t, r.rowId.toString(), changeTexts(r, names).join(u';'));
}

// Needs the records in ascending order of ID. It remembers the latest kind of deviation for each
// order: if one record of order 7 sets OTKLTYPE and a later one changes only OTKLPROC, the later
// one gets that kind in otklType, and labelOf can call the percent a discount or a markup.
void CarryOrderState(QList<Record> &records)
{
    QHash<QString, QVariant> kinds;
    for (Record &r : records) {
        if (r.table != u"DOCU")
            continue;
        const QString key = r.rowId.toString();
        // A record that changes the kind itself needs no otklType, as labelOf finds the change in
        // it first. Records before the first known kind get a null value.
        if (const Change *c = findChange(r, "OTKLTYPE"))
            kinds[key] = r.action == u'D' ? c->oldValue : c->newValue;
        else
            r.otklType = kinds.value(key);
    }
}

// Records marked as the program's show the operator, or the program's name when none was logged.
// For other clients the database user and the process are given as far as they are known.
QString WhoText(const Record &r)
{
    if (r.program)
        return r.operatorName.isEmpty() ? QStringLiteral("Корвименд") : r.operatorName;
    QStringList known;
    if (!r.dbUser.isEmpty())
        known << r.dbUser;
    if (!r.process.isEmpty())
        known << r.process.section(u'/', -1).section(u'\\', -1);
    return known.isEmpty()
               ? QStringLiteral("другая программа")
               : QStringLiteral("другая программа (%1)").arg(known.join(QStringLiteral(", ")));
}

} // namespace audit
