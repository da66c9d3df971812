#pragma once

#include "RpBase.h"

#include <QDate>

class QDateEdit;
class QLabel;

/**
 * The order reports over a range of acceptance dates ("За период с" … "по"); they close with
 * OK once the report was shown.
 */
class TfrmRpOrderDays : public TfrmRpBase
{
    Q_OBJECT
public:
    TfrmRpOrderDays(const char *objectName, const QString &repName, QWidget *parent = nullptr);

    QLabel *lblDate1;
    QDateEdit *dtpDate1;
    QLabel *lblDate2;
    QDateEdit *dtpDate2;

protected:
    void FormShow() override;
    bool CloseAfterReport() const override { return true; }
    /** The request for the chosen range. */
    virtual ReportRequest RequestFor(const QDate &date1, const QDate &date2) const = 0;
    bool MakeRequest(ReportRequest &request) override;
};
