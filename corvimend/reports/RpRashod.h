#pragma once

#include "RpMoves.h"
#include "common/GlobalPointer.h"

class TfrmRpRashod;
/** The one dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmRpRashod> frmRpRashod;

/** "Расход со склада": Goods issued over a period, by goods. */
class TfrmRpRashod : public TfrmRpMoves
{
    Q_OBJECT
public:
    explicit TfrmRpRashod(QWidget *parent = nullptr);
    ~TfrmRpRashod() override;

private:
    TGlobalPointer<TfrmRpRashod> m_global{frmRpRashod, this};
};
