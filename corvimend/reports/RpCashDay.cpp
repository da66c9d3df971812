/*
 * Reports the money taken and the orders issued over a day or a range of days. The dialog only
 * chooses the dates; CashDayRequest builds the report from two sources, a query giving payments
 * grouped by kind and operator for the band, and ReadCashReport giving the totals and issued
 * orders that are printed as variables.
 */
#include "RpCashDay.h"

#include "FramePeriod.h"
#include "ReportQueries.h"
#include "common/RoutsFormat.h"
#include "orders/OrderDay.h"
#include "session/DataModule.h"

#include <QDateEdit>
#include <QLocale>
#include <QRadioButton>

constinit TGlobalWindow<TfrmRpCashDay> frmRpCashDay;

TfrmRpCashDay::TfrmRpCashDay(QWidget *parent)
    : TfrmRpOrderDays("frmRpCashDay", QStringLiteral("Касса за день"), parent)
{
}

TfrmRpCashDay::~TfrmRpCashDay() = default;

// The inherited reset has to run first, or it could overwrite the choice made here.
void TfrmRpCashDay::FormShow()
{
    // The cash of today; any other day or range is one choice of the frame away.
    TfrmRpOrderDays::FormShow();
    framePeriod->RadioButton2->setChecked(true);
    framePeriod->dtpDay->setDate(QDate::currentDate());
}

// DM is used without a test because btnOkClick has already refused to go on when it is null.
ReportRequest TfrmRpCashDay::RequestFor(const QDate &date1, const QDate &date2) const
{
    return CashDayRequest(DM->xConnection, date1, date2);
}

// The query is only described here and runs later in RunReport, while the totals are read at once
// through `db`. The left join keeps payments whose operator is not found, under an empty name.
ReportRequest CashDayRequest(corv::db::Connection &db, const QDate &date1, const QDate &date2)
{
    ReportRequest r;
    // Payments by their moment, whatever the period of the order.
    r.sql = QStringLiteral(
        "SELECT P.KIND, COALESCE(O.FIO, '') AS FIO, COUNT(*) AS KOLVO, SUM(P.SUMMA) AS SUMMA "
        "FROM PAYMENT P LEFT JOIN PRIEMSCHIK O ON O.ID = P.PRIEMSCHIK_ID "
        "WHERE P.MOMENT >= :MOMENT_1 AND P.MOMENT < :MOMENT_2 "
        "GROUP BY P.KIND, O.FIO ORDER BY 1 DESC, 2");
    // The upper bound is midnight after the last day and is excluded. For 5 March alone the bounds
    // are 5 March 00:00 and 6 March 00:00, so a payment at 23:59:59 still counts.
    r.params = {{QStringLiteral("MOMENT_1"), QDateTime(date1, QTime(0, 0))},
                {QStringLiteral("MOMENT_2"), QDateTime(date2.addDays(1), QTime(0, 0))}};
    r.templateName = QStringLiteral("Reports\\Rep_CashDay");

    const orderday::CashReport cash = orderday::ReadCashReport(db, date1, date2);
    QStringList issued;
    const QLocale locale;
    for (const orderday::IssuedOrder &o : cash.issued) {
        QString line = o.number + QStringLiteral(", ") + o.customer + QStringLiteral(", ") +
                       locale.toString(o.moment.time(), QStringLiteral("HH:mm"));
        // The date follows the time only when the period covers several days, where the time alone
        // would be ambiguous. The debt is added only when it is above zero.
        if (date1 != date2)
            line += u' ' + ReportDateText(o.moment.date());
        if (o.debt > corv::Decimal())
            line += QStringLiteral(", долг ") + FormatMoney(o.debt);
        issued << line;
    }
    // The issued orders go to the template as one text with a line per order, since the band is
    // taken by the payments.
    r.variables = {{QStringLiteral("Date_1"), ReportDateText(date1)},
                   {QStringLiteral("Date_2"), ReportDateText(date2)},
                   {QStringLiteral("CashTotal"), FormatMoney(cash.cash)},
                   {QStringLiteral("CardTotal"), FormatMoney(cash.card)},
                   {QStringLiteral("Total"), FormatMoney(cash.total)},
                   {QStringLiteral("IssuedCount"), QString::number(cash.issued.size())},
                   {QStringLiteral("IssuedText"),
                    issued.isEmpty() ? QStringLiteral("нет") : issued.join(u'\n')}};
    return r;
}
