// Prepares a list report of 100 000 rows from a cached list (page header; page footer with page
// numbers and a page total; master header, data band with four texts, master footer with a
// total) and prints the time taken and the peak memory of the process.
#include "core/Decimal.h"
#include "data/CachedList.h"
#include "platform/Process.h"
#include "report/ReportEngine.h"
#include "reportsource/CachedListDataSource.h"

#include <QDate>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextStream>

using namespace corv;
using namespace corv::report;

namespace {

// The same text serves as the column's name and its field, so an expression such as
// [frdsReport.CENA] has one spelling to match. The scale has to agree with that of the Decimal
// values put in the rows below.
db::ColumnInfo column(const QString &name, db::SqlType type, int scale = 0, int length = 0)
{
    db::ColumnInfo c;
    c.name = c.field = name;
    c.relation = QStringLiteral("TOVAR");
    c.type = type;
    c.scale = scale;
    c.length = length;
    return c;
}

// Each memo starts at the top of its band and is 5 high, so a band needs a height of at least 5 to
// hold it. The expression is decoded as UTF-8 because the texts are Cyrillic; the name must stay
// within Latin-1.
ReportObject memo(const char *name, double x, double w, const char *expr)
{
    ReportObject o;
    o.name = QString::fromLatin1(name);
    o.geometry = QRectF(x, 0, w, 5);
    o.text = QString::fromUtf8(expr);
    o.frame = FrameAll;
    o.font.pointSize = 8;
    return o;
}

// A high-water mark never falls, so a later reading includes all earlier peaks, and only the
// growth between two readings tells anything.
long peakRssKb()
{
    return long(corv::platform::peakMemoryKilobytes());
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const int rows = 100000;
    QTextStream out(stdout);
    const long rssStart = peakRssKb();

    db::ResultSet rs;
    rs.columns = {column("ID", db::SqlType::Integer), column("NAME", db::SqlType::VarChar, 0, 80),
                  column("KOLVO", db::SqlType::Decimal, 3),
                  column("CENA", db::SqlType::Decimal, 2)};
    // Quantities run from 1.000 to 7.999. As 13 and 100000 share no factor, each price from 0.00
    // to 999.99 occurs exactly once, so the total in the master footer should be 49 999 500.00.
    for (int i = 0; i < rows; ++i)
        rs.rows.append({i + 1, QStringLiteral("Набойка резиновая, размер %1").arg(i % 40),
                        QVariant::fromValue(Decimal(1000 + i % 7000, 3)),
                        QVariant::fromValue(Decimal(qint64(i) * 13 % 100000, 2))});
    data::CachedList list;
    list.openFrom(rs);
    // The source is given the list's address and the report data the source's, so both objects
    // must stay alive until the report is prepared.
    CachedListDataSource source(&list);
    ReportData reportData;
    reportData.setSource(QStringLiteral("frdsReport"), &source);
    const long rssData = peakRssKb();

    ReportTemplate t;
    t.bands << Band{BandKind::PageHeader,
                    QStringLiteral("PageHeader1"),
                    8,
                    {},
                    false,
                    {memo("Memo1", 0, 190, "Остатки товаров на [DATE]")}};
    t.bands << Band{BandKind::MasterHeader,
                    QStringLiteral("MasterHeader1"),
                    5,
                    {},
                    true,
                    {memo("Memo2", 0, 20, "№"), memo("Memo3", 20, 110, "Товар"),
                     memo("Memo4", 130, 30, "Кол-во"), memo("Memo5", 160, 30, "Цена")}};
    // The data set name here and in the expressions must match the one passed to setSource.
    t.bands << Band{BandKind::MasterData,
                    QStringLiteral("MasterData1"),
                    5,
                    QStringLiteral("frdsReport"),
                    false,
                    {memo("Memo6", 0, 20, "[frdsReport.ID]"),
                     memo("Memo7", 20, 110, "[frdsReport.NAME]"),
                     memo("Memo8", 130, 30, "[frdsReport.KOLVO]"),
                     memo("Memo9", 160, 30, "[frdsReport.CENA]")}};
    t.bands << Band{BandKind::MasterFooter,
                    QStringLiteral("MasterFooter1"),
                    5,
                    {},
                    false,
                    {memo("Memo10", 0, 190, "Итого: [SUM(frdsReport.CENA)]")}};
    // The page total is known only once the last page is laid out, while the page sum covers just
    // the rows of its own page.
    t.bands << Band{BandKind::PageFooter,
                    QStringLiteral("PageFooter1"),
                    6,
                    {},
                    false,
                    {memo("Memo11", 0, 120, "Страница [PAGE#] из [TOTALPAGES]"),
                     memo("Memo12", 120, 70, "По странице: [PAGESUM(frdsReport.CENA)]")}};

    // Started after the rows and the template are built, so only the preparation is timed.
    QElapsedTimer timer;
    timer.start();
    const PreparedReport r = ReportEngine().prepare(t, reportData);
    const qint64 ms = timer.elapsed();
    qint64 items = 0;
    for (const Page &p : r.pages)
        items += p.items.size();

    out << "rows: " << rows << ", pages: " << r.pages.size() << ", primitives: " << items << '\n';
    out << "prepare: " << ms << " ms\n";
    // Whole megabytes, rounded down by the integer division.
    out << "peak RSS: start " << rssStart / 1024 << " MB, with data " << rssData / 1024
        << " MB, after prepare " << peakRssKb() / 1024 << " MB\n";
    // A report with warnings ends with status 1, so a script can notice it.
    return r.warnings.isEmpty() ? 0 : 1;
}
