#pragma once

#include "db/Connection.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <optional>

class QWidget;
class TReportObjects;
class TFrameNomenk;

namespace corv::data {
class CachedList;
}

/** The goods filter as a report query takes it: condition, word pattern and title. */
struct NomenkFilter
{
    /** Appended after the query's WHERE clause: blank or beginning with "AND ". */
    QString condition = QStringLiteral(" ");
    /** Set: the condition refers to :NOMENK_WORD, bound to `word`. */
    bool usesWord = false;
    QString word;
    /** The report variable NOMENK_TEXT. */
    QString title = QStringLiteral("Вся номенклатура");

    /** What the frame's controls say now. */
    static NomenkFilter fromFrame(const TFrameNomenk &frame);
};

/** One report run: the query, its parameters, the template and the report variables. */
struct ReportRequest
{
    QString sql;
    QList<QPair<QString, QVariant>> params;
    /** As the program names templates: "Reports\\RepPrihod" (".frf" appended on load). */
    QString templateName;
    /** Besides NameOrg and Dened, which every report gets. */
    QList<QPair<QString, QVariant>> variables;
    /** When set, the rows to print, made by the program; the query is not run. */
    std::optional<corv::db::ResultSet> rows;
};

/** Text of the report queries; the goods condition is the frame's (blank or "AND ..."). */
namespace ReportSql {
/** Goods moved by the stock documents of one kind (101, 102 or 103), outgoing ones positive. */
QString StockMoves(int kind, const QString &nomenkCondition);
/** Goods on hand on :DATENAL. */
QString Nalich(const QString &nomenkCondition);
QString KartaZak();
QString SummaKvit();
QString UslugaKind();
} // namespace ReportSql

/** The dates the reports print: the short date format with a four-digit year. */
QString ReportDateText(const QDate &date);

/** Goods received (101), issued (102) or sold (103) from `date1` to `date2`. */
ReportRequest StockMovesRequest(int kind, const QDate &date1, const QDate &date2,
                                const NomenkFilter &filter);
/** Goods on hand on `date`. */
ReportRequest NalichRequest(const QDate &date, const NomenkFilter &filter);
/** One customer's orders of kinds 1, 2 and 3 accepted from `date1` to `date2`. */
ReportRequest KartaZakRequest(const QDate &date1, const QDate &date2, int zakazchId,
                              const QString &zakazchName);
/** Number and total of orders per day. */
ReportRequest SummaKvitRequest(const QDate &date1, const QDate &date2);
/** Services rendered per service. */
ReportRequest UslugaKindRequest(const QDate &date1, const QDate &date2);

/**
 * Variables a report template gets when it runs ("Reports\\RepPrihod"): NameOrg, Dened and
 * its request's, taken from the requests themselves; empty for a template no report uses.
 */
QStringList ReportVariableNames(const QString &templateName);
/** The request of a report's template, made for today (its query shows the report's fields). */
std::optional<ReportRequest> ReportRequestFor(const QString &templateName);

/**
 * Runs a report: gives the query and its parameters to `query` and opens it, loads the
 * template, binds its band "MasterData1" to "frdsReport" and that source to `query`, sets
 * the variables (NameOrg and Dened from the accounting settings, then the request's), shows
 * the report over `parent` and closes the query. A database error or a template that cannot
 * be loaded throws; the query is closed then too.
 */
void RunReport(corv::data::CachedList &query, TReportObjects &report, const ReportRequest &request,
               QWidget *parent);
