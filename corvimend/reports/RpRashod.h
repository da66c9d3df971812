#pragma once

#include "RpMoves.h"

/** "Расход со склада": Goods issued over a period, by goods. */
class TfrmRpRashod : public TfrmRpMoves
{
    Q_OBJECT
public:
    explicit TfrmRpRashod(QWidget *parent = nullptr);
    ~TfrmRpRashod() override;
};

/** The one dialog of the run (set by its constructor). */
extern TfrmRpRashod *frmRpRashod;
