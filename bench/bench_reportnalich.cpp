// The stock-on-hand report on the big workshop database (bench/gen_bigdb.sh): its query as the
// dialog builds it, opened in the shared report list and prepared into pages with the template
// RepNalich (the dialog's own RunReport, the preview left out), against the same query fetched
// by the connection layer alone. Medians of 7 runs, then the peak memory after each.
// One line per figure: name, program, reference, ratio.
//   CORV_BENCH_DB=BIGDB bench_reportnalich     (or bench_reportnalich BIGDB)
// The templates are read from Reports beside the program, as the program reads them.
#include "BenchTable.h"
#include "data/CachedList.h"
#include "db/Connection.h"
#include "platform/Process.h"
#include "report/ReportPages.h"
#include "reports/ReportObjects.h"
#include "reports/ReportQueries.h"
#include "session/Global.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTextStream>
#include <algorithm>
#include <functional>

using bench::line;
using bench::medianMs;
using bench::Runs;

namespace {

QTextStream out(stdout);

double peakRssMb()
{
    return double(corv::platform::peakMemoryKilobytes()) / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : qEnvironmentVariable("CORV_BENCH_DB");
    if (path.isEmpty()) {
        out << "usage: CORV_BENCH_DB=BIGDB bench_reportnalich, or bench_reportnalich BIGDB\n";
        return 2;
    }
    corv::db::ConnectParams params;
    params.database = path;
    corv::db::Connection db;
    db.open(params);

    // The last day of the open period: every goods line of the year counts.
    QDate date = db.select(QStringLiteral("SELECT MAX(DATE_2) FROM RPERIOD WHERE ACT = '*'"))
                     .rows.value(0)
                     .value(0)
                     .toDate();
    if (!date.isValid())
        date = QDate::currentDate();
    MyUchetOptions.NameOrg = QStringLiteral("Мастерская");
    MyUchetOptions.Dened = QStringLiteral("руб.");
    const ReportRequest request = NalichRequest(date, NomenkFilter());
    corv::db::Params queryParams;
    for (const auto &[name, value] : request.params)
        queryParams.append({name, value});

    qsizetype rows = 0;
    const double fetch = medianMs([&] { rows = db.select(request.sql, queryParams).rows.size(); });
    const double fetchRss = peakRssMb();

    corv::data::CachedList query;
    query.setConnection(&db);
    TReportObjects report;
    qsizetype pages = 0;
    QStringList warnings;
    TReportObjects::PreviewHook = [&](const corv::report::PreparedReport &r) {
        pages = r.pages.size();
        warnings = r.warnings;
    };
    const double program = medianMs([&] { RunReport(query, report, request, nullptr); });
    const double programRss = peakRssMb();
    // Where the time goes: the same list opened and closed, nothing prepared.
    const double opened = medianMs([&] {
        query.close();
        query.clearQueryFields();
        query.setSql(request.sql);
        for (const auto &[name, value] : request.params)
            query.setParam(name, value);
        query.open();
        query.close();
    });

    line(QStringLiteral("stock-on-hand report, %1 goods, %2 pages, ms").arg(rows).arg(pages),
         program, fetch);
    line(QStringLiteral("  (its query opened in the list alone, ms)"), opened, fetch);
    line(QStringLiteral("peak memory, report vs fetch alone, MB"), programRss, fetchRss);
    for (const QString &w : warnings)
        out << "warning: " << w << '\n';
    db.close();
    return warnings.isEmpty() ? 0 : 1;
}
