#include "RpUslugaKind.h"

#include "ReportQueries.h"

TfrmRpUslugaKind *frmRpUslugaKind = nullptr;

TfrmRpUslugaKind::TfrmRpUslugaKind(QWidget *parent)
    : TfrmRpOrderDays("frmRpUslugaKind", QStringLiteral("Предоставленные услуги по видам"), parent)
{
    if (!frmRpUslugaKind)
        frmRpUslugaKind = this;
}

TfrmRpUslugaKind::~TfrmRpUslugaKind()
{
    if (frmRpUslugaKind == this)
        frmRpUslugaKind = nullptr;
}

ReportRequest TfrmRpUslugaKind::RequestFor(const QDate &date1, const QDate &date2) const
{
    return UslugaKindRequest(date1, date2);
}
