/*
 * Supplies the period half of an order report. FormShow starts the frame from the period in GL,
 * and MakeRequest hands its two dates to RequestFor of the derived dialog, refusing nothing
 * itself.
 */
#include "RpOrderDays.h"

#include "FramePeriod.h"
#include "ReportQueries.h"
#include "session/Global.h"

#include <QVBoxLayout>

TfrmRpOrderDays::TfrmRpOrderDays(const char *objectName, const QString &repName, QWidget *parent)
    : TfrmRpBase(objectName, repName, QStringLiteral("_rep_kvit.htm"), parent)
{
    framePeriod = new TFramePeriod(this);
    framePeriod->setObjectName(QStringLiteral("framePeriod"));
    Body->addWidget(framePeriod);
}

void TfrmRpOrderDays::FormShow()
{
    framePeriod->PreparePeriod(GL.PeriodDate1, GL.PeriodDate2);
}

bool TfrmRpOrderDays::MakeRequest(ReportRequest &request)
{
    request = RequestFor(framePeriod->PeriodStart(), framePeriod->PeriodEnd());
    return true;
}
