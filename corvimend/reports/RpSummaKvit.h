#pragma once

#include "RpOrderDays.h"
#include "common/GlobalPointer.h"

class TfrmRpSummaKvit;
/** The one dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmRpSummaKvit> frmRpSummaKvit;

/** "Сумма заказов по дням": the number and total of repair orders per day of acceptance. */
class TfrmRpSummaKvit : public TfrmRpOrderDays
{
    Q_OBJECT
public:
    explicit TfrmRpSummaKvit(QWidget *parent = nullptr);
    ~TfrmRpSummaKvit() override;

protected:
    ReportRequest RequestFor(const QDate &date1, const QDate &date2) const override;

private:
    TGlobalPointer<TfrmRpSummaKvit> m_global{frmRpSummaKvit, this};
};
