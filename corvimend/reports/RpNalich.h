#pragma once

#include "RpBase.h"
#include "common/GlobalPointer.h"

class QDateEdit;
class QGroupBox;
class TFrameNomenk;

class TfrmRpNalich;
/** The one dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmRpNalich> frmRpNalich;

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

private:
    TGlobalPointer<TfrmRpNalich> m_global{frmRpNalich, this};
};
