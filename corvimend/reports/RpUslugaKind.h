#pragma once

#include "RpOrderDays.h"

/** "Предоставленные услуги по видам": the services rendered on the orders accepted in a range, per
 * service. */
class TfrmRpUslugaKind : public TfrmRpOrderDays
{
    Q_OBJECT
public:
    explicit TfrmRpUslugaKind(QWidget *parent = nullptr);
    ~TfrmRpUslugaKind() override;

protected:
    ReportRequest RequestFor(const QDate &date1, const QDate &date2) const override;
};

/** The one dialog of the run (set by its constructor). */
extern TfrmRpUslugaKind *frmRpUslugaKind;
