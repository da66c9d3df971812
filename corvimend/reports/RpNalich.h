#pragma once

#include "RpBase.h"

class QDateEdit;
class QGroupBox;
class TFrameNomenk;

/** "Наличие на складе": the goods on hand on a date, with the goods filter. */
class TfrmRpNalich : public TfrmRpBase
{
    Q_OBJECT
public:
    explicit TfrmRpNalich(QWidget *parent = nullptr);
    ~TfrmRpNalich() override;

    QGroupBox *gbDate;
    QDateEdit *dtpDate;
    TFrameNomenk *frameNomenk;

protected:
    void FormShow() override;
    bool MakeRequest(ReportRequest &request) override;
};

/** The one dialog of the run (set by its constructor). */
extern TfrmRpNalich *frmRpNalich;
