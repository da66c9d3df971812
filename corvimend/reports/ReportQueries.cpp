/*
 * Builds the SQL, parameters, template name and printed variables of the stock, order and service
 * reports, and runs any such request. A dialog gets a ReportRequest from one of the request
 * functions and hands it to RunReport, which fills the shared list, ties it to the template's band
 * and shows the preview. The query texts and the requests are bound by name: each ":NAME" in a
 * text needs a parameter of the same name, without the colon, in the request built around it.
 */
#include "ReportQueries.h"

#include "FrameNomenk.h"
#include "common/DocKind.h"
#include "data/CachedList.h"
#include "reports/ReportObjects.h"
#include "session/Global.h"

#include <QLocale>

// Takes a snapshot of the frame's state, so later changes to its controls do not alter a request
// already built. The word is read only when the condition refers to it; otherwise it stays empty
// and is never bound.
NomenkFilter NomenkFilter::fromFrame(const TFrameNomenk &frame)
{
    NomenkFilter f;
    f.condition = frame.NomenkCondition();
    f.usesWord = frame.UsesWord();
    if (f.usesWord)
        f.word = frame.NomenkWord();
    f.title = frame.NomenkTitle();
    return f;
}

namespace ReportSql {

// The goods condition is joined on after arg() has run, so a percent sign in it cannot be taken
// for a place marker. "GROUP BY" follows it directly, so a condition must end with a space, as the
// default " " does. Both period bounds are inclusive. The kind is written into the text as a
// number and is not a parameter.
QString StockMoves(int kind, const QString &nomenkCondition)
{
    // Outgoing kinds have OPER -1: the extra sign makes their quantities positive.
    const QString sign = kind == DocKind::StockIn ? QString() : QStringLiteral("*-1");
    // For an outgoing document of 5 pieces, OPER is -1 and the sum takes 5*-1*-1 = 5; for a
    // receipt the extra factor is left out. %1 occurs twice, and one arg() call fills both places.
    return QStringLiteral("SELECT T.GR_ID, TG.NAME AS TOVARGR_NAME, "
                          "(SELECT FP FROM P_FULLPATH(T.GR_ID)) AS FULLPATH, "
                          "T.ARTIKUL AS TOVAR_ARTIKUL, T.NAME AS TOVAR_NAME, "
                          "T.EDIZM AS TOVAR_EDIZM, SUM(M.KOLVO*K.OPER%1) AS KOLVO, "
                          "SUM(M.SUMMA*K.OPER%1) AS SUMMA FROM MOVES M "
                          "JOIN DOCS D ON M.DOC_ID=D.ID JOIN TOVAR T ON M.TOVAR_ID=T.ID "
                          "JOIN TOVARGR TG ON T.GR_ID=TG.ID JOIN KINDDOC K ON D.KINDDOC_ID=K.ID "
                          "WHERE D.KINDDOC_ID IN (%2) AND D.DATEDOC>=:DATE1 AND "
                          "D.DATEDOC<=:DATE2 ")
               .arg(sign, QString::number(kind)) +
           nomenkCondition +
           QStringLiteral("GROUP BY T.GR_ID, TG.NAME, T.ARTIKUL, T.NAME, T.EDIZM "
                          "ORDER BY TOVARGR_NAME, TOVAR_NAME");
}

// As in StockMoves, the condition is followed directly by "GROUP BY" and must end with a space.
// TOVAR is joined though no column of it is selected, which makes the alias T available to the
// condition, as it is in StockMoves.
QString Nalich(const QString &nomenkCondition)
{
    // The always-true condition lets the goods condition start with "AND ".
    return QStringLiteral("SELECT N.TOVARGR_ID, TG.NAME AS TOVARGR_NAME, "
                          "(SELECT FP FROM P_FULLPATH(N.TOVARGR_ID)) AS FULLPATH, "
                          "N.TOVAR_ARTIKUL, N.TOVAR_NAME, N.TOVAR_EDIZM, SUM(N.KOLVO) AS KOLVO, "
                          "SUM(N.SUMMA) AS SUMMA FROM P_NALICHD(:DATENAL) N "
                          "JOIN TOVARGR TG ON N.TOVARGR_ID=TG.ID "
                          "JOIN TOVAR T ON N.TOVAR_ID=T.ID WHERE N.TOVAR_ID=N.TOVAR_ID ") +
           nomenkCondition +
           QStringLiteral("GROUP BY N.TOVARGR_ID, TG.NAME, "
                          "N.TOVAR_ARTIKUL, N.TOVAR_NAME, N.TOVAR_EDIZM "
                          // A group's quantities are added per unit: pieces and pairs apart.
                          "ORDER BY FULLPATH, TOVAR_EDIZM, TOVAR_NAME");
}

// Lists single documents without grouping, for one customer, with both ends of the DATEP range
// included. The numbers 1, 2 and 3 are fixed in the text, so a new order kind would not show up
// until it is added here.
QString KartaZak()
{
    return QStringLiteral(
        "SELECT DU.DATEP, DU.DATEV, DU.SERIES, DU.NUMBER, DU.KINDDOC_ID, "
        "K.NAME AS KINDDOC_NAME, DU.TOTAL, DU.TOTAL_WOTKL, DU.RECEIVED, DU.DEBT, DU.COMMENT "
        "FROM DOCU DU JOIN KINDDOC K ON DU.KINDDOC_ID=K.ID WHERE DU.KINDDOC_ID IN (1,2,3) "
        "AND DU.DATEP>=:DATE1 AND DU.DATEP<=:DATE2 AND DU.ZAKAZCH_ID=:ZAKAZCH_ID "
        "ORDER BY DATEP, SERIES, NUMBER");
}

// Days without orders give no row at all, not a row of zeros. The parameters here and in
// UslugaKind are DATE_1 and DATE_2, with an underscore, unlike DATE1 and DATE2 of the queries
// above; orderDaysRequest binds exactly these names.
QString SummaKvit()
{
    return QStringLiteral("SELECT DATEP, COUNT(*) AS KOLVO, SUM(TOTAL_WOTKL) AS SUMMA_WOTKL "
                          "FROM DOCU WHERE DATEP>=:DATE_1 AND DATEP<=:DATE_2 "
                          "GROUP BY DATEP ORDER BY DATEP");
}

// Counts service lines, not orders: an order with two lines of the same service adds 2 to KOLVO.
// The joins are inner, so a service not rendered in the period is left out.
QString UslugaKind()
{
    return QStringLiteral("SELECT UM.USLUGA_ID, U.NAME AS USLUGA_NAME, U.NUMPR AS USLUGA_NUMPR, "
                          "COUNT(UM.ID) AS KOLVO, SUM(UM.SUMMA) AS SUMMA FROM UMOVES UM "
                          "JOIN DOCU D ON D.ID=UM.DOC_ID JOIN USLUGA U ON U.ID=UM.USLUGA_ID "
                          "WHERE D.DATEP>=:DATE_1 AND D.DATEP<=:DATE_2 "
                          "GROUP BY USLUGA_ID, USLUGA_NAME, USLUGA_NUMPR ORDER BY USLUGA_NUMPR");
}

} // namespace ReportSql

// An invalid date prints as empty text. The result is meant for report variables only; query
// parameters go through dateValue and stay dates.
QString ReportDateText(const QDate &date)
{
    return date.isValid() ? QLocale().toString(date, corv::data::dateDisplayFormat()) : QString();
}

namespace {

// The sales template is the default, so it serves kind 103 and also any other kind that is neither
// StockIn nor StockOut.
QString stockTemplate(int kind)
{
    switch (kind) {
    case DocKind::StockIn:
        return QStringLiteral("Reports\\RepPrihod");
    case DocKind::StockOut:
        return QStringLiteral("Reports\\RepRashod");
    default:
        return QStringLiteral("Reports\\RepRealiz");
    }
}

// An invalid date becomes a null variant instead of a variant holding an invalid QDate, so the
// parameter carries no value. In SQL, comparing with NULL is never true, so such a bound selects
// no rows.
QVariant dateValue(const QDate &date)
{
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

// The kind picks both the sign inside the query and the template. The dates are passed twice in
// different forms: as typed values for the query and as text for the report's heading.
ReportRequest StockMovesRequest(int kind, const QDate &date1, const QDate &date2,
                                const NomenkFilter &filter)
{
    ReportRequest r;
    r.sql = ReportSql::StockMoves(kind, filter.condition);
    r.params = {{QStringLiteral("DATE1"), dateValue(date1)},
                {QStringLiteral("DATE2"), dateValue(date2)}};
    // The condition names :NOMENK_WORD only when usesWord is set, so the parameter is added under
    // the same test; otherwise it would have no place in the text.
    if (filter.usesWord)
        r.params.append({QStringLiteral("NOMENK_WORD"), filter.word});
    r.templateName = stockTemplate(kind);
    r.variables = {{QStringLiteral("Date_1"), ReportDateText(date1)},
                   {QStringLiteral("Date_2"), ReportDateText(date2)},
                   {QStringLiteral("NOMENK_TEXT"), filter.title}};
    return r;
}

// Goods on hand are taken for a single date, which the template receives as Date_1; there is no
// Date_2 here, unlike in the period reports.
ReportRequest NalichRequest(const QDate &date, const NomenkFilter &filter)
{
    ReportRequest r;
    r.sql = ReportSql::Nalich(filter.condition);
    r.params = {{QStringLiteral("DATENAL"), dateValue(date)}};
    if (filter.usesWord)
        r.params.append({QStringLiteral("NOMENK_WORD"), filter.word});
    r.templateName = QStringLiteral("Reports\\RepNalich");
    r.variables = {{QStringLiteral("Date_1"), ReportDateText(date)},
                   {QStringLiteral("NOMENK_TEXT"), filter.title}};
    return r;
}

// The id selects the rows, while the name is only printed; the query does not check that they
// belong to the same customer, so the caller must pass a matching pair.
ReportRequest KartaZakRequest(const QDate &date1, const QDate &date2, int zakazchId,
                              const QString &zakazchName)
{
    ReportRequest r;
    r.sql = ReportSql::KartaZak();
    r.params = {{QStringLiteral("DATE1"), dateValue(date1)},
                {QStringLiteral("DATE2"), dateValue(date2)},
                {QStringLiteral("ZAKAZCH_ID"), zakazchId}};
    r.templateName = QStringLiteral("Reports\\RepKartaZak");
    r.variables = {{QStringLiteral("Date_1"), ReportDateText(date1)},
                   {QStringLiteral("Date_2"), ReportDateText(date2)},
                   {QStringLiteral("ZakazchName"), zakazchName}};
    return r;
}

namespace {

// Dates go to the server as dates: a text in the workstation's format is read by the
// server's rules, not the workstation's, and gives wrong days or an error.
ReportRequest orderDaysRequest(const QString &sql, const QString &templateName, const QDate &date1,
                               const QDate &date2)
{
    ReportRequest r;
    r.sql = sql;
    r.params = {{QStringLiteral("DATE_1"), dateValue(date1)},
                {QStringLiteral("DATE_2"), dateValue(date2)}};
    r.templateName = templateName;
    r.variables = {{QStringLiteral("Date_1"), ReportDateText(date1)},
                   {QStringLiteral("Date_2"), ReportDateText(date2)}};
    return r;
}

} // namespace

ReportRequest SummaKvitRequest(const QDate &date1, const QDate &date2)
{
    return orderDaysRequest(ReportSql::SummaKvit(), QStringLiteral("Reports\\Rep_SummaKvit"), date1,
                            date2);
}

ReportRequest UslugaKindRequest(const QDate &date1, const QDate &date2)
{
    return orderDaysRequest(ReportSql::UslugaKind(), QStringLiteral("Reports\\Rep_UslugaKind"),
                            date1, date2);
}

// Builds every request listed below for today with neutral filters and customer id 0, then returns
// the first whose template name matches. Nothing is run, so no database is needed. A template
// outside the list gives nullopt; a report added to the list becomes known to ReportVariableNames
// as well.
std::optional<ReportRequest> ReportRequestFor(const QString &templateName)
{
    const QDate day = QDate::currentDate();
    const QList<ReportRequest> requests = {
        StockMovesRequest(101, day, day, {}), StockMovesRequest(102, day, day, {}),
        StockMovesRequest(103, day, day, {}), NalichRequest(day, {}),
        KartaZakRequest(day, day, 0, {}),     SummaKvitRequest(day, day),
        UslugaKindRequest(day, day)};
    // The arguments are taken by value because both are rewritten before comparing. With slashes
    // unified and letter case ignored, "reports/repnalich" matches "Reports\\RepNalich".
    const auto same = [](QString a, QString b) {
        a.replace(QLatin1Char('/'), QLatin1Char('\\'));
        b.replace(QLatin1Char('/'), QLatin1Char('\\'));
        return a.compare(b, Qt::CaseInsensitive) == 0;
    };
    for (const ReportRequest &r : requests)
        if (same(r.templateName, templateName))
            return r;
    return std::nullopt;
}

QStringList ReportVariableNames(const QString &templateName)
{
    const std::optional<ReportRequest> r = ReportRequestFor(templateName);
    if (!r)
        return {};
    // These two names are set by RunReport itself and are in no request, so the two places must be
    // kept in step.
    QStringList names{QStringLiteral("NameOrg"), QStringLiteral("Dened")};
    for (const auto &v : r->variables)
        names << v.first;
    return names;
}

// The list must stay open until ShowReport returns, because the report reads its rows through the
// bound source. ShowReport is modal, so closing at the end of this function comes after the
// preview is done.
void RunReport(corv::data::CachedList &query, TReportObjects &report, const ReportRequest &request,
               QWidget *parent)
{
    const QString source = QStringLiteral("frdsReport");
    // The list is shared by every report: none may see the text, parameters or column
    // types of the one before.
    query.close();
    query.clearQueryFields();
    query.clearParams();
    query.setSql(request.sql);
    for (const auto &[name, value] : request.params)
        query.setParam(name, value);
    // Declared before the list is opened, so its destructor closes the list on every way out,
    // including an exception from opening, from loading the template or from binding the band.
    struct CloseAfter
    {
        corv::data::CachedList &list;
        ~CloseAfter() { list.close(); }
    } closeAfter{query};
    // Rows made by the program go through the same list, so everything below works the same for
    // both kinds of request.
    if (request.rows)
        query.openFrom(*request.rows);
    else
        query.open();

    // The template must be loaded before BindBand, which looks the band up in it. Clearing the
    // handler and the variables keeps anything set for an earlier report out of this one.
    report.LoadTemplate(request.templateName);
    report.SetVariableHandler({});
    report.BindSource(source, &query);
    report.BindBand(QStringLiteral("MasterData1"), source);
    report.ClearVariables();
    report.SetVariable(QStringLiteral("NameOrg"), MyUchetOptions.NameOrg);
    report.SetVariable(QStringLiteral("Dened"), MyUchetOptions.Dened);
    for (const auto &[name, value] : request.variables)
        report.SetVariable(name, value);
    report.ShowReport(parent);
}
