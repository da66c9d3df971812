#pragma once

#include "BookTT.h"

/** The products directory (PRODUCT, groups PRODUCTGR). */
class TfrmBookProduct : public TfrmBookTT
{
    Q_OBJECT
public:
    explicit TfrmBookProduct(QWidget *parent = nullptr);

protected:
    QString MoveRefusal(int group) override;
};

/** The one instance of the run (set by its constructor). */
extern TfrmBookProduct *frmBookProduct;
