/*
 * Answers the base dialog's RequestFor by passing the chosen range straight to SummaKvitRequest;
 * the period itself is handled in the base.
 */
#include "RpSummaKvit.h"

#include "ReportQueries.h"

constinit TGlobalWindow<TfrmRpSummaKvit> frmRpSummaKvit;

TfrmRpSummaKvit::TfrmRpSummaKvit(QWidget *parent)
    : TfrmRpOrderDays("frmRpSummaKvit", QStringLiteral("Сумма заказов по дням"), parent)
{
}

TfrmRpSummaKvit::~TfrmRpSummaKvit() = default;

ReportRequest TfrmRpSummaKvit::RequestFor(const QDate &date1, const QDate &date2) const
{
    return SummaKvitRequest(date1, date2);
}
