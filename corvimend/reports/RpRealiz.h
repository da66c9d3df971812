#pragma once

#include "RpMoves.h"
#include "common/GlobalPointer.h"

class TfrmRpRealiz;
/** The one dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmRpRealiz> frmRpRealiz;

/** "Реализация со склада": Goods sold over a period, by goods. */
class TfrmRpRealiz : public TfrmRpMoves
{
    Q_OBJECT
public:
    explicit TfrmRpRealiz(QWidget *parent = nullptr);
    ~TfrmRpRealiz() override;

private:
    TGlobalPointer<TfrmRpRealiz> m_global{frmRpRealiz, this};
};
