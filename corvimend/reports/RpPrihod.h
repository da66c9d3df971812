#pragma once

#include "RpMoves.h"
#include "common/GlobalPointer.h"

class TfrmRpPrihod;
/** The one dialog of the run (held while it exists: TGlobalPointer). */
extern TGlobalWindow<TfrmRpPrihod> frmRpPrihod;

/** "Приход на склад": Goods received over a period, by goods. */
class TfrmRpPrihod : public TfrmRpMoves
{
    Q_OBJECT
public:
    explicit TfrmRpPrihod(QWidget *parent = nullptr);
    ~TfrmRpPrihod() override;

private:
    TGlobalPointer<TfrmRpPrihod> m_global{frmRpPrihod, this};
};
