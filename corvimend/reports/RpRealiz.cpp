#include "RpRealiz.h"

#include "common/DocKind.h"

TfrmRpRealiz *frmRpRealiz = nullptr;

TfrmRpRealiz::TfrmRpRealiz(QWidget *parent)
    : TfrmRpMoves("frmRpRealiz", DocKind::Sale, QStringLiteral("Реализация со склада"),
                  QStringLiteral("_rep_realiz.htm"), parent)
{
    if (!frmRpRealiz)
        frmRpRealiz = this;
}

TfrmRpRealiz::~TfrmRpRealiz()
{
    if (frmRpRealiz == this)
        frmRpRealiz = nullptr;
}
