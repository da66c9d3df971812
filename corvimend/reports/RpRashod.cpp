/*
 * Binds the stock movement dialog to DocKind::StockOut; choosing and checking input stay in the
 * base.
 */
#include "RpRashod.h"

#include "common/DocKind.h"

constinit TGlobalWindow<TfrmRpRashod> frmRpRashod;

TfrmRpRashod::TfrmRpRashod(QWidget *parent)
    : TfrmRpMoves("frmRpRashod", DocKind::StockOut, QStringLiteral("Расход со склада"),
                  QStringLiteral("_rep_rashod.htm"), parent)
{
}

TfrmRpRashod::~TfrmRpRashod() = default;
