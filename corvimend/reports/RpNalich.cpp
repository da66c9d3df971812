/*
 * Asks for one date and a goods filter and turns them into a request for the stock on hand.
 * FormShow resets the date and prepares the filter from the lists of DM, which must exist by then;
 * MakeRequest reads both controls back.
 */
#include "RpNalich.h"

#include "FrameNomenk.h"
#include "ReportQueries.h"
#include "SelGroup.h"
#include "SelTovar.h"
#include "common/MsgBox.h"
#include "session/DataModule.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

constinit TGlobalWindow<TfrmRpNalich> frmRpNalich;

TfrmRpNalich::TfrmRpNalich(QWidget *parent)
    : TfrmRpBase("frmRpNalich", QStringLiteral("Наличие на складе"),
                 QStringLiteral("_rep_nalich.htm"), parent)
{
    gbDate = new QGroupBox(QStringLiteral("На дату"), this);
    gbDate->setObjectName(QStringLiteral("gbDate"));
    dtpDate = datePicker("dtpDate", gbDate);
    dtpDate->setAccessibleName(QStringLiteral("На дату"));
    auto *dateRow = new QHBoxLayout(gbDate);
    dateRow->addWidget(dtpDate);
    dateRow->addStretch(1);
    frameNomenk = new TFrameNomenk(this);
    frameNomenk->setObjectName(QStringLiteral("frameNomenk"));
    Body->addWidget(gbDate);
    Body->addWidget(frameNomenk);
}

TfrmRpNalich::~TfrmRpNalich() = default;

void TfrmRpNalich::FormShow()
{
    // Each showing starts from today again; a date chosen earlier in the run is not kept.
    dtpDate->setDate(QDate::currentDate());
    frameNomenk->SetPickers(frmSelTovar, frmSelGroup);
    frameNomenk->PrepareNomenk(*DM->cdsTovarLU, *DM->cdsTovarGrLU);
}

bool TfrmRpNalich::MakeRequest(ReportRequest &request)
{
    // An unready filter is explained and refused before request is written, so the caller's object
    // stays as it was.
    if (!frameNomenk->NomenkReady()) {
        MsgBox(frameNomenk->NomenkProblem(), corv::ui::MB::IconWarning);
        return false;
    }
    request = NalichRequest(dtpDate->date(), NomenkFilter::fromFrame(*frameNomenk));
    return true;
}
