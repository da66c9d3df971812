#pragma once

#include "RpBase.h"

#include <QDate>

class TFramePeriod;

/**
 * The order reports over a range of acceptance dates, chosen in the period frame that every
 * report of a period has; like them they stay open for another report after the preview.
 */
class TfrmRpOrderDays : public TfrmRpBase
{
    Q_OBJECT
public:
    TfrmRpOrderDays(const char *objectName, const QString &repName, QWidget *parent = nullptr);

    TFramePeriod *framePeriod;

protected:
    void FormShow() override;
    /** The request for the chosen range. */
    virtual ReportRequest RequestFor(const QDate &date1, const QDate &date2) const = 0;
    bool MakeRequest(ReportRequest &request) override;
};
