#pragma once

#include "RpMoves.h"

/** "Реализация со склада": Goods sold over a period, by goods. */
class TfrmRpRealiz : public TfrmRpMoves
{
    Q_OBJECT
public:
    explicit TfrmRpRealiz(QWidget *parent = nullptr);
    ~TfrmRpRealiz() override;
};

/** The one dialog of the run (set by its constructor). */
extern TfrmRpRealiz *frmRpRealiz;
