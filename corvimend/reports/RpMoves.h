#pragma once

#include "RpBase.h"

class TFrameNomenk;
class TFramePeriod;

/**
 * The stock reports over a period (received, issued, sold): the period and the goods filter;
 * the rows are the goods moved by the stock documents of one kind.
 */
class TfrmRpMoves : public TfrmRpBase
{
    Q_OBJECT
public:
    TfrmRpMoves(const char *objectName, int kind, const QString &repName, const QString &helpTopic,
                QWidget *parent = nullptr);

    int Kind() const { return m_kind; }

    TFramePeriod *framePeriod;
    TFrameNomenk *frameNomenk;

protected:
    void FormShow() override;
    bool MakeRequest(ReportRequest &request) override;

private:
    int m_kind;
};
