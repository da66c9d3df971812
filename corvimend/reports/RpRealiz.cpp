#include "RpRealiz.h"

#include "common/DocKind.h"

TfrmRpRealiz *frmRpRealiz = nullptr;

TfrmRpRealiz::TfrmRpRealiz(QWidget *parent)
    : TfrmRpMoves("frmRpRealiz", DocKind::Sale, QStringLiteral("Реализация со склада"),
                  QStringLiteral("_rep_realiz.htm"), parent)
{
}

TfrmRpRealiz::~TfrmRpRealiz() = default;
