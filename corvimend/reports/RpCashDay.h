#pragma once

#include "RpOrderDays.h"
#include "common/GlobalPointer.h"

namespace corv::db {
class Connection;
}

class TfrmRpCashDay;
/** The one dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmRpCashDay> frmRpCashDay;

/**
 * "Касса за день": the payments of a day or a range by kind and operator, with the totals of
 * cash, card and both, and the orders issued in the range.
 */
class TfrmRpCashDay : public TfrmRpOrderDays
{
    Q_OBJECT
public:
    explicit TfrmRpCashDay(QWidget *parent = nullptr);
    ~TfrmRpCashDay() override;

protected:
    void FormShow() override;
    ReportRequest RequestFor(const QDate &date1, const QDate &date2) const override;

private:
    TGlobalPointer<TfrmRpCashDay> m_global{frmRpCashDay, this};
};

/** The report's query and variables for the range, the totals read from `db`. */
ReportRequest CashDayRequest(corv::db::Connection &db, const QDate &date1, const QDate &date2);
