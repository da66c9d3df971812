// Opens a 10 000-row cached list with lookup and calculated fields and reads every cell's
// display text, as a grid paint of the whole list would. Prints the times.
#include "core/Decimal.h"
#include "data/CachedList.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTextStream>

using namespace corv;
using namespace corv::data;

namespace {

// Describes one column as a query result would; the field name equals the column name, and scale
// and length stay 0 where the type needs neither.
db::ColumnInfo column(const QString &name, db::SqlType type, int scale = 0, int length = 0)
{
    db::ColumnInfo c;
    c.name = c.field = name;
    c.relation = QStringLiteral("DOCU");
    c.type = type;
    c.scale = scale;
    c.length = length;
    return c;
}

// Makes a lookup directory with the IDs 1 to rows without gaps; prefix "Вид" and 3 rows give the
// names "Вид 1" to "Вид 3".
db::ResultSet directory(int rows, const QString &prefix)
{
    db::ResultSet rs;
    rs.columns = {column("ID", db::SqlType::Integer), column("NAME", db::SqlType::VarChar, 0, 60)};
    for (int i = 1; i <= rows; ++i)
        rs.rows.append({i, QStringLiteral("%1 %2").arg(prefix).arg(i)});
    return rs;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = 10000;

    db::ResultSet docs;
    // The order of the columns must match the order of the values appended to each row below.
    docs.columns = {column("ID", db::SqlType::Integer),
                    column("NUMBER", db::SqlType::Integer),
                    column("SERIES", db::SqlType::VarChar, 0, 6),
                    column("KINDDOC_ID", db::SqlType::Integer),
                    column("ZAKAZCH_ID", db::SqlType::Integer),
                    column("DATEP", db::SqlType::Date),
                    column("TOTAL", db::SqlType::Decimal, 2),
                    column("COMMENT", db::SqlType::VarChar, 0, 100)};
    for (int i = 0; i < rows; ++i) {
        // The foreign keys stay within 1..3 and 1..2000, the IDs of the two directories, so every
        // lookup finds a name. For i = 300 the customer is 1 + 2100 % 2000 = 101. The dates run
        // through the 365 days of 2017 and start again.
        docs.rows.append({i + 1, i + 1, QStringLiteral("АБ"), 1 + i % 3, 1 + (i * 7) % 2000,
                          QDate(2017, 1, 1).addDays(i % 365),
                          QVariant::fromValue(Decimal(qint64(i) * 1234, 2)),
                          QStringLiteral("Особая отметка %1").arg(i)});
    }

    // Locals are destroyed in reverse order, so list goes before the two directories whose
    // addresses its lookup fields are given.
    CachedList kinds, customers, list;
    kinds.openFrom(directory(3, QStringLiteral("Вид")));
    customers.openFrom(directory(2000, QStringLiteral("Заказчик")));
    // The extra fields are defined before the timer starts, so the open time covers openFrom
    // alone.
    list.addLookupField("KINDDOC_NAME", FieldType::String, &kinds, "KINDDOC_ID", "ID", "NAME", 40);
    list.addLookupField("ZAKAZCH_NAME", FieldType::String, &customers, "ZAKAZCH_ID", "ID", "NAME",
                        60);
    // Joins series and number, padding the number with zeros to six digits: "АБ" and 42 give "АБ
    // 000042".
    list.addCalculatedField("SERNUM", FieldType::String, [](const CachedList &l, int row) {
        return QVariant(
            l.valueAt(row, "SERIES").toString() + QLatin1Char(' ') +
            QStringLiteral("%1").arg(l.valueAt(row, "NUMBER").toInt(), 6, 10, QLatin1Char('0')));
    });

    QTextStream out(stdout);
    QElapsedTimer timer;
    timer.start();
    list.openFrom(docs);
    const qint64 openMs = timer.elapsed();

    timer.restart();
    const QList<Field *> fields = list.visibleFields();
    // The total length is printed at the end, so the texts are really used and two runs can be
    // compared: the same data must give the same total.
    qint64 chars = 0;
    // Goes row by row and, inside a row, field by field, so stored, lookup and calculated fields
    // are read in turn as a grid would need them.
    for (int r = 0; r < list.recordCount(); ++r) {
        for (const Field *f : fields)
            chars += f->displayTextAt(r).size();
    }
    const qint64 paintMs = timer.elapsed();

    timer.restart();
    // The step of 97 spreads the searches from ID 1 to ID 9992; each ID exists, so no search is
    // for a missing row.
    for (int r = 0; r < rows; r += 97)
        list.locate("ID", r + 1);
    const qint64 locateMs = timer.elapsed();

    out << "rows: " << list.recordCount() << ", columns: " << fields.size() << "\n"
        << "open: " << openMs << " ms\n"
        << "display text of every cell: " << paintMs << " ms (" << chars << " characters)\n"
        << "103 locates by ID: " << locateMs << " ms\n";
    return 0;
}
