#pragma once

#include "RpOrderDays.h"
#include "common/GlobalPointer.h"

/** "Предоставленные услуги по видам": the services rendered on the orders accepted in a range, per
 * service. */
class TfrmRpUslugaKind;
/** The one dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmRpUslugaKind> frmRpUslugaKind;

class TfrmRpUslugaKind : public TfrmRpOrderDays
{
    Q_OBJECT
public:
    explicit TfrmRpUslugaKind(QWidget *parent = nullptr);
    ~TfrmRpUslugaKind() override;

protected:
    ReportRequest RequestFor(const QDate &date1, const QDate &date2) const override;

private:
    TGlobalPointer<TfrmRpUslugaKind> m_global{frmRpUslugaKind, this};
};
