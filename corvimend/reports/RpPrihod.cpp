/*
 * Fixes the shared stock movement dialog to DocKind::StockIn, with its own title and help topic.
 */
#include "RpPrihod.h"

#include "common/DocKind.h"

constinit TGlobalWindow<TfrmRpPrihod> frmRpPrihod;

TfrmRpPrihod::TfrmRpPrihod(QWidget *parent)
    : TfrmRpMoves("frmRpPrihod", DocKind::StockIn, QStringLiteral("Приход на склад"),
                  QStringLiteral("_rep_prihod.htm"), parent)
{
}

TfrmRpPrihod::~TfrmRpPrihod() = default;
