/*
 * Puts a period frame and a goods filter into the base dialog and turns both into a stock movement
 * request. The constructor builds the frames, FormShow prepares them at each showing and
 * MakeRequest reads them; m_kind, set at construction by the derived dialog, selects the
 * documents.
 */
#include "RpMoves.h"

#include "FrameNomenk.h"
#include "FramePeriod.h"
#include "ReportQueries.h"
#include "SelGroup.h"
#include "SelTovar.h"
#include "common/MsgBox.h"
#include "session/DataModule.h"
#include "session/Global.h"

#include <QVBoxLayout>

TfrmRpMoves::TfrmRpMoves(const char *objectName, int kind, const QString &repName,
                         const QString &helpTopic, QWidget *parent)
    : TfrmRpBase(objectName, repName, helpTopic, parent), m_kind(kind)
{
    framePeriod = new TFramePeriod(this);
    framePeriod->setObjectName(QStringLiteral("framePeriod"));
    frameNomenk = new TFrameNomenk(this);
    frameNomenk->setObjectName(QStringLiteral("frameNomenk"));
    Body->addWidget(framePeriod);
    Body->addWidget(frameNomenk);
}

void TfrmRpMoves::FormShow()
{
    framePeriod->PreparePeriod(GL.PeriodDate1, GL.PeriodDate2);
    // The pickers are read from their globals at showing time, so this dialog can be built before
    // them.
    frameNomenk->SetPickers(frmSelTovar, frmSelGroup);
    frameNomenk->PrepareNomenk(*DM->cdsTovarLU, *DM->cdsTovarGrLU);
}

bool TfrmRpMoves::MakeRequest(ReportRequest &request)
{
    if (!frameNomenk->NomenkReady()) {
        MsgBox(frameNomenk->NomenkProblem(), corv::ui::MB::IconWarning);
        return false;
    }
    request = StockMovesRequest(m_kind, framePeriod->PeriodStart(), framePeriod->PeriodEnd(),
                                NomenkFilter::fromFrame(*frameNomenk));
    return true;
}
