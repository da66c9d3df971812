/*
 * Runs the stock movement dialog for DocKind::Sale, adding only a name, title and help topic.
 */
#include "RpRealiz.h"

#include "common/DocKind.h"

constinit TGlobalWindow<TfrmRpRealiz> frmRpRealiz;

TfrmRpRealiz::TfrmRpRealiz(QWidget *parent)
    : TfrmRpMoves("frmRpRealiz", DocKind::Sale, QStringLiteral("Реализация со склада"),
                  QStringLiteral("_rep_realiz.htm"), parent)
{
}

TfrmRpRealiz::~TfrmRpRealiz() = default;
