/*
 * Gives the order report dialog its title and builds its request with UslugaKindRequest from the
 * two dates the base passes in.
 */
#include "RpUslugaKind.h"

#include "ReportQueries.h"

constinit TGlobalWindow<TfrmRpUslugaKind> frmRpUslugaKind;

TfrmRpUslugaKind::TfrmRpUslugaKind(QWidget *parent)
    : TfrmRpOrderDays("frmRpUslugaKind", QStringLiteral("Предоставленные услуги по видам"), parent)
{
}

TfrmRpUslugaKind::~TfrmRpUslugaKind() = default;

ReportRequest TfrmRpUslugaKind::RequestFor(const QDate &date1, const QDate &date2) const
{
    return UslugaKindRequest(date1, date2);
}
